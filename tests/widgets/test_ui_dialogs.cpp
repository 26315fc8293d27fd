// The common dialogs, answered through the scripted-answer queue: texts,
// buttons, defaults and the values handed back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/prefs.h"
#include "core/wallet_builders.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"

namespace {

// A test queues its answers in script first and then calls the dialog function. The function
// returns the queued response, after the callback given with it, if there is one, has inspected or
// filled in the open dialog. What each dialog showed is read from seen() afterwards.
class DialogsTest : public WalletTest {
 protected:
  static void SetUpTestSuite() {
    // Has to come before the first settings object is made, because GSettings picks its backend
    // then.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);  // the file choosers store their state
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  // A member, so each test starts with an empty queue and an empty record of dialogs.
  UiDialogScript script;
};

// Also false when the dialog has no button for the response, so a missing button fails the check
// instead of crashing it.
bool has_default(GtkDialog *dialog, int response) {
  GtkWidget *b = dialog_button(dialog, response);
  return b && gtk_widget_has_default(b);
}

// ---------------------------------------------------------------- the seam

TEST_F(DialogsTest, MissingAnswerFailsInsteadOfBlocking) {
  LogCapture log;
  // Nothing is queued, so the dialog ends as if its window had been closed. The quotes in the
  // logged message are empty because this dialog has no title.
  EXPECT_EQ(ui_dialog_confirm_action(nullptr, "Delete?", nullptr, "_Delete", true), GTK_RESPONSE_DELETE_EVENT);
  EXPECT_TRUE(log.has("no scripted answer for the dialog ''")) << (log.messages.empty() ? "" : log.messages[0]);
  ASSERT_EQ(script.seen().size(), 1u);
  // A dialog is recorded even if no answer was there for it.
  EXPECT_EQ(script.seen()[0].primary, "Delete?");
}

TEST_F(DialogsTest, NestedDialogsTakeTheAnswersInOrder) {
  std::vector<int> inner;
  // This callback runs while the outer dialog is open, and the dialog it opens takes the next
  // answer in the queue. That works only because the outer answer has left the queue by then.
  script.answer(GTK_RESPONSE_OK, [&](GtkDialog *) {
    inner.push_back(ui_dialog_question_yesno(nullptr, "Inner?", nullptr));
  });
  script.answer(GTK_RESPONSE_YES);
  EXPECT_EQ(ui_dialog_confirm_action(nullptr, "Outer?", nullptr, "_Go", false), GTK_RESPONSE_OK);
  EXPECT_EQ(inner, std::vector<int>{GTK_RESPONSE_YES});
  EXPECT_EQ(script.pending(), 0u);
  // Dialogs are recorded in the order of opening: the outer one is first, although the inner one
  // is answered and closed before it.
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].primary, "Inner?");
}

// ---------------------------------------------------------------- messages and questions

// A name with printf directives reaches the dialogs character for character.
constexpr const char *kPercentName = "100% %s %d %n <b>x</b>";

TEST_F(DialogsTest, MessageShowsPlainTextsAndOneOkButton) {
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    EXPECT_EQ(dialog_responses(d), std::vector<int>{GTK_RESPONSE_OK});
    GtkMessageType type;
    // Both start as TRUE so that the expected FALSE must come from the dialog's properties.
    gboolean markup = TRUE, secondary_markup = TRUE;
    g_object_get(d, "message-type", &type, "use-markup", &markup, "secondary-use-markup", &secondary_markup, nullptr);
    EXPECT_EQ(type, GTK_MESSAGE_ERROR);
    EXPECT_FALSE(markup);
    EXPECT_FALSE(secondary_markup);
    EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(d)));
    gui_shot_screen(GTK_WIDGET(d), "dialog-message-error");
  });
  // The primary text is taken literally, while the secondary one is a printf format. A name with
  // percent signs may therefore stand in the first as it is, but has to reach the second as an
  // argument.
  ui_dialog_message(nullptr, GTK_MESSAGE_ERROR, kPercentName, "Failed to write '%s' (%d).", kPercentName, 7);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, kPercentName);
  EXPECT_EQ(script.seen()[0].secondary, std::string("Failed to write '") + kPercentName + "' (7).");
}

TEST_F(DialogsTest, MessageWithoutSecondaryText) {
  script.answer(GTK_RESPONSE_OK);
  ui_dialog_message(nullptr, GTK_MESSAGE_INFO, "Done", nullptr);
  ASSERT_EQ(script.seen().size(), 1u);
  // A null format is recorded as an empty text.
  EXPECT_EQ(script.seen()[0].secondary, "");
}

TEST_F(DialogsTest, ConfirmActionButtonsClassesAndDefault) {
  // The last case closes the window without a button; that response is handed back as it is and
  // not turned into a cancel.
  struct Case {
    bool destructive;
    int answer;
    const char *style;
  } cases[] = {{true, GTK_RESPONSE_OK, "destructive-action"},
               {false, GTK_RESPONSE_CANCEL, "suggested-action"},
               {false, GTK_RESPONSE_DELETE_EVENT, "suggested-action"}};
  for (const Case &c : cases) {
    script.answer(c.answer, [&](GtkDialog *d) {
      EXPECT_EQ(dialog_responses(d), (std::vector<int>{GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK}));
      EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_CANCEL), "_Cancel");
      EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "_Delete");
      EXPECT_TRUE(dialog_button_has_class(d, GTK_RESPONSE_OK, c.style));
      // Cancel is the default for harmless actions as well, so pressing Enter at once never
      // confirms.
      EXPECT_TRUE(has_default(d, GTK_RESPONSE_CANCEL));
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
      if (c.destructive) gui_shot_screen(GTK_WIDGET(d), "dialog-confirm-destructive");
    });
    // Unlike in ui_dialog_message, the secondary text is no format here: "<i>%s</i>" has no
    // argument and has to come out unchanged, tags included.
    EXPECT_EQ(ui_dialog_confirm_action(nullptr, kPercentName, "<i>%s</i>", "_Delete", c.destructive), c.answer);
  }
  ASSERT_EQ(script.seen().size(), 3u);
  EXPECT_EQ(script.seen()[0].primary, kPercentName);
  EXPECT_EQ(script.seen()[0].secondary, "<i>%s</i>");
}

TEST_F(DialogsTest, QuestionYesNo) {
  script.answer(GTK_RESPONSE_YES, [](GtkDialog *d) {
    EXPECT_EQ(dialog_responses(d).size(), 2u);
    EXPECT_NE(dialog_button(d, GTK_RESPONSE_YES), nullptr);
    // No is the default, so Enter alone does not agree to the question.
    EXPECT_TRUE(has_default(d, GTK_RESPONSE_NO));
    gui_shot_screen(GTK_WIDGET(d), "dialog-question-yesno");
  });
  // The format is expanded once only: the "%s" inside the argument "a%sb" has to survive.
  EXPECT_EQ(ui_dialog_question_yesno(nullptr, kPercentName, "%d rows of %s", 3, "a%sb"), GTK_RESPONSE_YES);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, kPercentName);
  EXPECT_EQ(script.seen()[0].secondary, "3 rows of a%sb");
}

TEST_F(DialogsTest, InputText) {
  // Queues one answer and then opens the dialog. The callback first checks the untouched state,
  // then types the text, and only after that does the response take effect.
  auto ask = [&](int response, const char *typed) {
    script.answer(response, [typed](GtkDialog *d) {
      auto entries = widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY);
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(entries[0]))), "start");
      EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(entries[0])), 24);
      EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(entries[0])));
      EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), entries[0]);
      EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_REJECT), "_Cancel");
      EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_OK");
      EXPECT_TRUE(has_default(d, GTK_RESPONSE_ACCEPT));
      gtk_entry_set_text(GTK_ENTRY(entries[0]), typed);
    });
    return ui_dialog_input_text("Rename", "start", nullptr);
  };
  EXPECT_EQ(ask(GTK_RESPONSE_ACCEPT, "New name"), std::optional<std::string>("New name"));
  // Blanks count as a text and are not trimmed, whereas an accepted but empty entry gives no
  // value, just like a cancel.
  EXPECT_EQ(ask(GTK_RESPONSE_ACCEPT, "   "), std::optional<std::string>("   "));
  EXPECT_EQ(ask(GTK_RESPONSE_ACCEPT, ""), std::nullopt);
  EXPECT_EQ(ask(GTK_RESPONSE_REJECT, "typed"), std::nullopt);
  EXPECT_EQ(ask(GTK_RESPONSE_DELETE_EVENT, "typed"), std::nullopt);
  EXPECT_EQ(script.seen()[0].title, "Rename");
}

// ---------------------------------------------------------------- file statistics

TEST_F(DialogsTest, FileStatisticsOfAnEmptyWallet) {
  add_account("Bank");
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_EQ(dialog_responses(d), std::vector<int>{GTK_RESPONSE_ACCEPT});
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_Close");
    auto grids = widgets_of_type(gtk_dialog_get_content_area(d), GTK_TYPE_GRID);
    ASSERT_EQ(grids.size(), 2u);
    // Finds a number by the caption beside it, with captions in column 1 and values in column 2 of
    // rows 1 to 5 of either grid. A caption that is not found gives "<missing>", which then shows
    // in the failed comparison.
    auto value_of = [&](const char *caption) -> std::string {
      for (GtkWidget *g : grids)
        for (int row = 1; row <= 5; ++row) {
          GtkWidget *cap = gtk_grid_get_child_at(GTK_GRID(g), 1, row);
          GtkWidget *val = gtk_grid_get_child_at(GTK_GRID(g), 2, row);
          if (cap && val && std::string(gtk_label_get_text(GTK_LABEL(cap))) == caption)
            return gtk_label_get_text(GTK_LABEL(val));
        }
      return "<missing>";
    };
    EXPECT_EQ(value_of("Account"), "1");
    EXPECT_EQ(value_of("Transaction"), "0");
    EXPECT_EQ(value_of("Scheduled"), "0");
    EXPECT_EQ(value_of("Template"), "0");
    EXPECT_EQ(value_of("Assignment"), "0");
    // The test adds nothing but an account, yet payee, category, tag and currency each count 1,
    // because one entry of each is there from the start.
    EXPECT_EQ(value_of("Payee"), "1");
    EXPECT_EQ(value_of("Category"), "1");
    EXPECT_EQ(value_of("Tag"), "1");
    EXPECT_EQ(value_of("Currency"), "1");
    gui_shot_screen(GTK_WIDGET(d), "dialog-file-statistics");
  });
  ui_dialog_file_statistics();
  EXPECT_EQ(script.seen().at(0).title, "File statistics");
}

// ---------------------------------------------------------------- file choosers

class ChooserTest : public DialogsTest {
 protected:
  // Each test has a folder of its own, so files written by one cannot trigger the replace question
  // in another.
  TempDir dir;
  void SetUp() override {
    PREFS->ExportPath = dir.path;
    PREFS->ImportPath = dir.path;
  }
  // An answer that types the name into the chooser's folder and accepts.
  void accept_name(const std::string &name, const char *shot = nullptr) {
    // The callback runs later, after accept_name has returned, so name and shot are captured by
    // value.
    script.answer(GTK_RESPONSE_ACCEPT, [this, name, shot](GtkDialog *d) {
      GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
      // Only a save chooser is asked for its own overwrite question; when opening, an existing
      // file is what is wanted.
      if (gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(fc));
      }
      filechooser_choose(d, dir.path, name);
      if (shot) gui_shot_screen(GTK_WIDGET(d), shot);
    });
  }
};

std::vector<std::string> filter_names(GtkFileChooser *fc) {
  std::vector<std::string> out;
  GSList *filters = gtk_file_chooser_list_filters(fc);
  for (GSList *l = filters; l; l = l->next) out.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
  // The list belongs to the caller but the filters in it to the chooser, so only the list cells
  // are freed.
  g_slist_free(filters);
  return out;
}

TEST_F(ChooserTest, CsvSaveReplacesTheExtension) {
  // The ".txt" gives way to ".csv" and is not kept in front of it: "report.txt" becomes
  // "report.csv", not "report.txt.csv". The typed name also wins over the suggested one.
  accept_name("report.txt", "dialog-filechooser-csv-save");
  std::string out = "untouched";
  EXPECT_TRUE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_SAVE, &out, "suggested.csv"));
  EXPECT_EQ(out, dir.file("report.csv"));
  EXPECT_EQ(script.seen().at(0).title, "Export as CSV");
}

TEST_F(ChooserTest, CsvSaveOffersTheSuggestedNameAndFilters) {
  script.answer(GTK_RESPONSE_CANCEL, [](GtkDialog *d) {
    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    g_autofree gchar *name = gtk_file_chooser_get_current_name(fc);
    EXPECT_STREQ(name, "suggested.csv");
    EXPECT_EQ(filter_names(fc), (std::vector<std::string>{"CSV files", "All files"}));
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_Save");
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_CANCEL), "_Cancel");
  });
  std::string out = "untouched";
  EXPECT_FALSE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_SAVE, &out, "suggested.csv"));
  // On cancel the output string keeps its old value, so a caller must go by the returned bool and
  // not by the string.
  EXPECT_EQ(out, "untouched");
}

TEST_F(ChooserTest, CsvOpenHandsOutTheNameUnchanged) {
  // The file has to exist before the chooser can open it. Its ".txt" stays, since only saving
  // changes the extension.
  dir.write("statement.txt", "x");
  accept_name("statement.txt");
  std::string out;
  EXPECT_TRUE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_OPEN, &out, nullptr));
  EXPECT_EQ(out, dir.file("statement.txt"));
  EXPECT_EQ(script.seen().at(0).title, "Import from CSV");
}

TEST_F(ChooserTest, QifAddsTheExtension) {
  // Without an extension there is nothing to replace, so ".qif" is appended.
  accept_name("export");
  std::string out;
  EXPECT_TRUE(ui_dialog_filechooser_qif(nullptr, &out));
  EXPECT_EQ(out, dir.file("export.qif"));
  EXPECT_EQ(script.seen().at(0).title, "Export as QIF");
}

TEST_F(ChooserTest, RenamedToAnExistingFileAsksFirst) {
  dir.write("report.csv", "keep");
  // Refused: nothing handed out.
  accept_name("report.txt");
  // Answers a second dialog. The chooser itself asked only about "report.txt", which does not
  // exist; the file that would be written is "report.csv", so the function has to put the question
  // itself.
  script.answer(GTK_RESPONSE_CANCEL, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "_Replace");
    EXPECT_TRUE(dialog_button_has_class(d, GTK_RESPONSE_OK, "destructive-action"));
    gui_shot_screen(GTK_WIDGET(d), "dialog-confirm-replace");
  });
  std::string out = "untouched";
  EXPECT_FALSE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_SAVE, &out, nullptr));
  EXPECT_EQ(out, "untouched");
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].primary, "A file named “report.csv” already exists.");

  // Agreed.
  accept_name("report.txt");
  script.answer(GTK_RESPONSE_OK);
  EXPECT_TRUE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_SAVE, &out, nullptr));
  EXPECT_EQ(out, dir.file("report.csv"));
  EXPECT_EQ(script.pending(), 0u);

  // A name that already has the extension was confirmed by the chooser.
  accept_name("report.csv");
  // No second answer is queued. If the question came up here, it would end without an answer, and
  // the call would return false.
  EXPECT_TRUE(ui_dialog_filechooser_csv(nullptr, UI_CHOOSER_SAVE, &out, nullptr));
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(ChooserTest, WalletChoosers) {
  // The wallet that counts as open: its file name is what the save chooser offers further down.
  GLOBALS->path = dir.file("house.xjv");
  PREFS->BackupPath = dir.path;
  PREFS->WalletPath = dir.path;

  script.answer(GTK_RESPONSE_CANCEL, [](GtkDialog *d) {
    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(filter_names(fc), (std::vector<std::string>{"File backup", "All backups"}));
    // The list shows which filters exist; this is the one in force when the chooser opens.
    GtkFileFilter *f = gtk_file_chooser_get_filter(fc);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(gtk_file_filter_get_name(f), "File backup");
    gui_shot_screen(GTK_WIDGET(d), "dialog-filechooser-wallet-backup");
  });
  std::string out = "untouched";
  EXPECT_FALSE(ui_dialog_filechooser_wallet(UI_CHOOSER_OPEN, &out, true));
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(script.seen().at(0).title, "Open Jarvelle backup file");

  // Serves twice: as the file to open now, and as the one in the way when "other" is saved later.
  dir.write("other.xjv", "x");
  script.answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(filter_names(fc), (std::vector<std::string>{"Jarvelle files", "All files"}));
    filechooser_choose(d, dir.path, "other.xjv");
  });
  EXPECT_TRUE(ui_dialog_filechooser_wallet(UI_CHOOSER_OPEN, &out, false));
  EXPECT_EQ(out, dir.file("other.xjv"));
  EXPECT_EQ(script.seen().at(1).title, "Open Jarvelle file");

  // Save: the open file's name is offered; a name whose ".xjv" form exists
  // is confirmed, and the name is handed out as chosen.
  script.answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    g_autofree gchar *name = gtk_file_chooser_get_current_name(fc);
    EXPECT_STREQ(name, "house.xjv");
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(fc));
    filechooser_choose(d, dir.path, "other");
  });
  // Agrees to the replace question, which concerns "other.xjv" although only "other" was typed.
  script.answer(GTK_RESPONSE_OK);
  EXPECT_TRUE(ui_dialog_filechooser_wallet(UI_CHOOSER_SAVE, &out, false));
  // Here the result differs from the CSV chooser: the extension is used for the check but not
  // added to the name, so the caller receives "other".
  EXPECT_EQ(out, dir.file("other"));
  // The four dialogs are the backup chooser, the open chooser, the save chooser and the replace
  // question.
  ASSERT_EQ(script.seen().size(), 4u);
  EXPECT_EQ(script.seen()[2].title, "Save Jarvelle file as");
  EXPECT_EQ(script.seen()[3].primary, "A file named “other.xjv” already exists.");
}

TEST_F(ChooserTest, FolderChooser) {
  g_mkdir(dir.file("sub").c_str(), 0700);
  // Passed by reference, so it is both the input and the result: accepting overwrites it with the
  // chosen folder, and cancelling leaves it alone.
  std::string folder = dir.path;
  script.answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
    GtkFileChooser *fc = GTK_FILE_CHOOSER(d);
    EXPECT_EQ(gtk_file_chooser_get_action(fc), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_Open");
    gtk_file_chooser_set_filename(fc, dir.file("sub").c_str());
  });
  EXPECT_TRUE(ui_dialog_filechooser_folder(nullptr, "Backup folder", folder));
  EXPECT_EQ(folder, dir.file("sub"));
  EXPECT_EQ(script.seen().at(0).title, "Backup folder");

  script.answer(GTK_RESPONSE_CANCEL);
  EXPECT_FALSE(ui_dialog_filechooser_folder(nullptr, "Backup folder", folder));
  // Still the folder from the first call, not the one the test began with.
  EXPECT_EQ(folder, dir.file("sub"));
}

// ---------------------------------------------------------------- CSV export options

TEST_F(ChooserTest, ExportCsvOptions) {
  std::string path = dir.file("out.txt");
  GtkWidget *dialog = ui_dialog_export_csv_new(nullptr, path, false);
  ExportCsvDialog *rec = ui_dialog_export_csv_get(dialog);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(rec->name))), "out.txt");
  // The entry shows the name as given, "out.txt", but the path built from it gets the ".csv"
  // extension.
  EXPECT_EQ(ui_dialog_export_csv_path_get(rec), dir.file("out.csv"));
  // The warning shows while an option is ticked.
  gtk_widget_show(dialog);
  EXPECT_FALSE(gtk_widget_get_visible(rec->warn_label));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->status), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(rec->warn_icon));
  EXPECT_TRUE(gtk_widget_get_visible(rec->warn_label));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->status), FALSE);
  // With no option ticked any more, the warning goes away again; it follows the button at once and
  // does not wait for a response.
  EXPECT_FALSE(gtk_widget_get_visible(rec->warn_label));
  gtk_widget_destroy(dialog);

  dialog = ui_dialog_export_csv_new(nullptr, path, true);
  // The record belongs to one dialog, so it is fetched anew after the first dialog was destroyed.
  rec = ui_dialog_export_csv_get(dialog);
  // With true as the last argument the warning is there from the start, before any option has been
  // ticked.
  EXPECT_TRUE(gtk_widget_get_visible(rec->warn_label));
  gui_shot_screen(dialog, "dialog-export-csv-warn");
  gtk_widget_destroy(dialog);
}

TEST_F(ChooserTest, ExportCsvAcceptAndCancel) {
  // Goes in as the proposal and comes back as the result. Only the file name is edited in the
  // dialog, so "list" ends up in the same folder as "list.csv".
  std::string path = dir.file("out.txt");
  bool split = false, status = false;
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    ExportCsvDialog *rec = ui_dialog_export_csv_get(GTK_WIDGET(d));
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "Export as _CSV");
    gtk_entry_set_text(GTK_ENTRY(rec->name), "list");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->split), TRUE);
    gui_shot_screen(GTK_WIDGET(d), "dialog-export-csv");
  });
  EXPECT_EQ(ui_dialog_export_csv(nullptr, path, &split, &status, false), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(path, dir.file("list.csv"));
  EXPECT_TRUE(split);
  EXPECT_FALSE(status);

  script.answer(GTK_RESPONSE_CANCEL);
  // An option the caller does not want may be given as null. The cancel leaves path at the value
  // of the accepted run.
  EXPECT_EQ(ui_dialog_export_csv(nullptr, path, &split, nullptr, false), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(path, dir.file("list.csv"));

  // An existing file is replaced only when the user agrees.
  dir.write("list.csv", "keep");
  script.answer(GTK_RESPONSE_ACCEPT);
  // Declines the replace question that follows the accepted export dialog. "list.txt" would be
  // written as "list.csv", which exists, so the question appears; the whole call then counts as
  // cancelled and the path stays "list.txt".
  script.answer(GTK_RESPONSE_CANCEL);
  std::string again = dir.file("list.txt");
  EXPECT_EQ(ui_dialog_export_csv(nullptr, again, nullptr, nullptr, false), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(again, dir.file("list.txt"));
  script.answer(GTK_RESPONSE_ACCEPT);
  script.answer(GTK_RESPONSE_OK);
  EXPECT_EQ(ui_dialog_export_csv(nullptr, again, nullptr, nullptr, false), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(again, dir.file("list.csv"));
}

}  // namespace
