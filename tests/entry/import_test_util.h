// The import assistant over the real main window: statement files written
// to the test's folder or read from the shared fixtures, page navigation as
// the assistant's buttons do it, and readers of the current account page.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/account.h"
#include "core/import.h"
#include "entry/entry-services.h"
#include "entry/ui-import.h"
#include "shell/mainwin_test_util.h"
#include "widgets/ui-widgets.h"

// Dates from libofx are local days.
inline void import_test_tz_utc() {
  g_setenv("TZ", "UTC", TRUE);
  tzset();
}

// A small bank statement of one account.
struct OfxLine {
  const char *date, *amount, *fitid, *name;
};
inline std::string ofx_statement(const char *acctid, const std::vector<OfxLine> &lines) {
  std::string s =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240110120000"
      "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
      "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>BANK<ACCTID>";
  s += acctid;
  s += "<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20240101<DTEND>20240110\n";
  for (const OfxLine &l : lines)
    s += std::string("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>") + l.date + "<TRNAMT>" + l.amount + "<FITID>" + l.fitid +
         "<NAME>" + l.name + "</STMTTRN>\n";
  s += "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240110</LEDGERBAL>\n"
       "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  return s;
}

class ImportAssistantTest : public MainWinTest {
 protected:
  void SetUp() override {
    import_test_tz_utc();
    MainWinTest::SetUp();
    PREFS->ExDateFmt = JV_DATE_YMD;
    PREFS->DayGap = 0;
    PREFS->DoIntro = true;
    PREFS->CsvSep = 2;
  }

  void TearDown() override {
    if (assistant) gtk_widget_destroy(assistant);
    MainWinTest::TearDown();
  }

  std::string write(const std::string &name, const std::string &bytes) {
    const std::string path = work + "/" + name;
    EXPECT_TRUE(g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    return path;
  }

  // Opens the assistant over these files.
  ImportAssistant *open(const std::vector<std::string> &paths) {
    gchar **files = nullptr;
    if (!paths.empty()) {
      files = g_new0(gchar *, paths.size() + 1);
      for (size_t i = 0; i < paths.size(); ++i) files[i] = g_strdup(paths[i].c_str());
    }
    assistant = ui_import_assistant_new(files);
    EXPECT_NE(assistant, nullptr);
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer *>(&assistant));
    settle();
    return ui_import_assistant_get(assistant);
  }

  GtkAssistant *as() const { return GTK_ASSISTANT(assistant); }
  int current() const { return gtk_assistant_get_current_page(as()); }
  int pages() const { return gtk_assistant_get_n_pages(as()); }
  GtkWidget *page(int i) const { return gtk_assistant_get_nth_page(as(), i); }
  std::string page_title(int i) const { return gtk_assistant_get_page_title(as(), page(i)); }
  bool complete(int i) const { return gtk_assistant_get_page_complete(as(), page(i)); }
  // Forward as the button does it (only when the page allows it); onto the
  // import page, until the read of the statements is done.
  bool forward() {
    if (!complete(current())) return false;
    gtk_assistant_next_page(as());
    settle();
    wait_read();
    return true;
  }
  // Runs the main loop until the statements are read: the read runs on a
  // thread and hands its results to the main loop.
  void wait_read() {
    while (assistant && ui_import_assistant_loading(ui_import_assistant_get(assistant)))
      g_main_context_iteration(nullptr, TRUE);
    settle();
  }
  // From the file page to the first account page (or the confirmation).
  void load() {
    ASSERT_EQ(current(), IMPORT_PAGE_FILES);
    ASSERT_TRUE(forward());
  }
  // "Apply" on the confirmation page: the assistant applies, then closes.
  void apply() {
    ASSERT_EQ(current(), pages() - 1);
    g_signal_emit_by_name(assistant, "apply");
    g_signal_emit_by_name(assistant, "close");
    settle();
  }

  ImportAccountPage *account_page(ImportAssistant *d) {
    ImportAccountPage *p = nullptr;
    ui_import_page_account_current(d, &p);
    return p;
  }
  static std::string text_of(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }
  static bool shown(GtkWidget *w) { return gtk_widget_get_visible(w); }

  // The staged transactions listed on a page, in list order.
  static std::vector<ImportTxn *> rows(ImportAccountPage *p) {
    std::vector<ImportTxn *> out;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_staged));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer t = nullptr;
      gtk_tree_model_get(model, &iter, LST_IMPTXN_DATAS, &t, -1);
      out.push_back(static_cast<ImportTxn *>(t));
    }
    return out;
  }
  static std::vector<bool> ticks(ImportAccountPage *p) {
    std::vector<bool> out;
    for (const ImportTxn *t : rows(p)) out.push_back(t->selected);
    return out;
  }
  static int duplicates_listed(ImportAccountPage *p) {
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_duplicates)), nullptr);
  }
  // A click on one of the select links.
  static gboolean click_link(GtkWidget *link, const char *uri) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(link, "activate-link", uri, &handled);
    return handled;
  }

  static size_t txn_count(const Account *acc) { return acc->txn_queue.size(); }

  GtkWidget *assistant = nullptr;
};
