// The preferences dialog frame: page tree, header, remembered page, OK,
// cancel, reset and the messages after OK.
#include "pref_test_util.h"

namespace {

// Opens the preferences dialog and checks its frame: which page shows, what each answer does to
// PREFS and to the file, and what is said afterwards. Some tests build the dialog directly and
// inspect its PrefDialog record before destroying it. Others queue answers and let it run, and
// their callbacks work on the controls while the dialog is open. The dialog loads from the shared
// PREFS, so a test sets the values it needs there first. OK writes the file; cancelling, closing
// and a confirmed reset do not.
const char *const page_names[PREF_PAGE_COUNT] = {
    "general", "interface", "theming", "color",  "locale", "transactions", "dialog", "transfer",
    "payment", "import",    "report",  "forecast", "backup", "folders",      "euro",   "advanced"};

TEST_F(PrefDialogTest, TreeHoldsTheSixteenPagesInTwoLevels) {
  GtkWidget *dialog = ui_pref_dialog_new(nullptr);
  PrefDialog *rec = ui_pref_dialog_get(dialog);
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Preferences");
  EXPECT_EQ(dialog_responses(GTK_DIALOG(dialog)),
            (std::vector<int>{PREF_RESPONSE_RESET, GTK_RESPONSE_REJECT, GTK_RESPONSE_ACCEPT}));
  EXPECT_EQ(dialog_button_label(GTK_DIALOG(dialog), PREF_RESPONSE_RESET), "_Reset");
  EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(rec->notebook)), PREF_PAGE_COUNT);

  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tree));
  // Top level rows only: these eleven plus two under Interface and three under Transactions make
  // the sixteen pages.
  EXPECT_EQ(model_texts(model, PREF_TREE_LABEL),
            (std::vector<std::string>{"General", "Interface", "Locale", "Transactions", "Import/Export", "Report",
                                      "Forecast", "Backup", "Folders", "Euro minor", "Advanced"}));
  GtkTreeIter parent, child;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &parent, nullptr, 1));
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, &parent), 2);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &parent, nullptr, 3));
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, &parent), 3);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &child, &parent, 2));
  g_autofree gchar *label = nullptr;
  int page = -1;
  gtk_tree_model_get(model, &child, PREF_TREE_LABEL, &label, PREF_TREE_PAGE, &page, -1);
  EXPECT_STREQ(label, "Payment");
  EXPECT_EQ(page, PREF_PAGE_PAYMENT);
  for (int top : {1, 3}) {
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(top, -1);
    EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(rec->tree), path));
  }

  // every page has its drawing
  gtk_tree_model_foreach(
      model,
      [](GtkTreeModel *m, GtkTreePath *, GtkTreeIter *iter, gpointer) -> gboolean {
        g_autofree gchar *icon = nullptr;
        gtk_tree_model_get(m, iter, PREF_TREE_ICON, &icon, -1);
        g_autoptr(GtkIconInfo) info =
            gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), icon, 32, GtkIconLookupFlags(0));
        EXPECT_NE(info, nullptr) << icon;
        // FALSE lets the walk go on; TRUE would stop it after the first row.
        return FALSE;
      },
      nullptr);

  // first run: the dialog selects nothing itself (the toolkit may put the
  // cursor on the first row), the General page shown
  GtkTreeIter selected;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->tree)), nullptr, &selected)) {
    g_autoptr(GtkTreePath) first = gtk_tree_model_get_path(model, &selected);
    g_autofree gchar *text = gtk_tree_path_to_string(first);
    EXPECT_STREQ(text, "0");
  }
  EXPECT_EQ(ui_pref_dialog_page_get(rec), PREF_PAGE_GENERAL);
  gtk_widget_destroy(dialog);
}

TEST_F(PrefDialogTest, EveryPageShowsWithItsHeader) {
  GtkWidget *dialog = ui_pref_dialog_new(nullptr);
  PrefDialog *rec = ui_pref_dialog_get(dialog);
  // Indexed by page number, like page_names, so both lists have to keep the order of the PREF_PAGE
  // values.
  const char *titles[PREF_PAGE_COUNT] = {"General", "Interface", "Theming",  "Color",   "Locale",    "Transactions",
                                         "Dialog",  "Transfer",  "Payment",  "Import/Export", "Report", "Forecast",
                                         "Backup",  "Folders",   "Euro minor", "Advanced"};
  for (int i = 0; i < PREF_PAGE_COUNT; i++) {
    SCOPED_TRACE(titles[i]);
    ui_pref_dialog_page_select(rec, i);
    EXPECT_EQ(ui_pref_dialog_page_get(rec), i);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec->head_label)), titles[i]);
    const char *icon = nullptr;
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_icon_name(GTK_IMAGE(rec->head_image), &icon, &size);
    EXPECT_EQ(size, GTK_ICON_SIZE_DIALOG);
    EXPECT_TRUE(icon && g_str_has_prefix(icon, "prf-")) << (icon ? icon : "(none)");
    const bool scrolled = GTK_IS_SCROLLED_WINDOW(gtk_notebook_get_nth_page(GTK_NOTEBOOK(rec->notebook), i));
    // Interface and Report alone sit in a scrolled window; any other page that gains one fails
    // here.
    EXPECT_EQ(scrolled, i == PREF_PAGE_INTERFACE || i == PREF_PAGE_REPORT);
    const std::string name = std::string("preferences-") + page_names[i];
    GuiShot shot = gui_shot_screen(dialog, name.c_str());
    EXPECT_TRUE(shot.written);
  }
  gtk_widget_destroy(dialog);
}

TEST_F(PrefDialogTest, ThePageShownLastOpensNextTime) {
  run_dialog(GTK_RESPONSE_REJECT, [](GtkDialog *d) { ui_pref_dialog_page_select(pref_rec(d), PREF_PAGE_COLOR); });
  // Color is row 1 under Interface, itself row 1 at the top level. The place is remembered even
  // though the dialog was cancelled.
  EXPECT_EQ(PREFS->pref_page_first, 1);
  EXPECT_EQ(PREFS->pref_page_second, 1);
  int shown = -1;
  std::string head;
  // Values are copied out in the callback, since the dialog is closed by the time run_dialog
  // returns.
  run_dialog(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
    shown = ui_pref_dialog_page_get(pref_rec(d));
    head = gtk_label_get_text(GTK_LABEL(pref_rec(d)->head_label));
  });
  EXPECT_EQ(shown, PREF_PAGE_COLOR);
  EXPECT_EQ(head, "Color");
  // a top-level row
  run_dialog(GTK_RESPONSE_REJECT, [](GtkDialog *d) { ui_pref_dialog_page_select(pref_rec(d), PREF_PAGE_BACKUP); });
  // Backup is the eighth top level row, counted from 0, and is not a child row, so the second
  // number is 0.
  EXPECT_EQ(PREFS->pref_page_first, 7);
  EXPECT_EQ(PREFS->pref_page_second, 0);
  // The remembered page is kept in PREFS; cancelling still writes no file.
  EXPECT_FALSE(file_written());
}

// Each option check button and the controls that follow it: sensitive
// while the option is on (off for the colour buttons, which the palette
// fills), both as loaded and after a toggle.
TEST_F(PrefDialogTest, ControlsFollowTheirOptionAsLoadedAndWhenToggled) {
  using Field = GtkWidget *PrefDialog::*;
  // One option: the preference it loads from, its check button, and the widgets whose sensitivity
  // follows it. With inverted set they are sensitive while the option is off.
  struct Case {
    const char *option;
    bool Preferences::*pref;
    Field check;
    bool inverted;
    std::vector<Field> followers;
  };
  const Case cases[] = {
      {"font override", &Preferences::GtkOverride, &PrefDialog::cm_gtk_override, false,
       {&PrefDialog::lb_font_size, &PrefDialog::nb_font_size}},
      {"palette colours", &Preferences::ColorUsePalette, &PrefDialog::cm_use_palette, true,
       {&PrefDialog::cp_exp, &PrefDialog::cp_inc, &PrefDialog::cp_warn, &PrefDialog::cp_bg_future}},
      {"memo autocomplete", &Preferences::TxnMemoAcp, &PrefDialog::cm_memo_acp, false,
       {&PrefDialog::nb_memo_acp_days}},
      {"forecast", &Preferences::Forecast, &PrefDialog::cm_forecast, false,
       {&PrefDialog::lb_forecast_months, &PrefDialog::nb_forecast_months}},
      {"automatic backups", &Preferences::BakIsAutomatic, &PrefDialog::cm_bak_auto, false,
       {&PrefDialog::lb_bak_count, &PrefDialog::nb_bak_count, &PrefDialog::bx_bak_hint}},
      {"euro minor", &Preferences::EuroActive, &PrefDialog::cm_euro_enable, false,
       {&PrefDialog::lb_euro_preset, &PrefDialog::cy_euro_preset, &PrefDialog::gr_euro_config,
        &PrefDialog::gr_euro_format}},
  };
  for (const Case &c : cases) {
    for (bool loaded : {false, true}) {
      SCOPED_TRACE(std::string(c.option) + (loaded ? " loaded on" : " loaded off"));
      // Set before the dialog is built, since the controls take their first state from PREFS.
      PREFS->*c.pref = loaded;
      GtkWidget *dialog = ui_pref_dialog_new(nullptr);
      PrefDialog *rec = ui_pref_dialog_get(dialog);
      // The first round sets the state the button already has and so checks the dialog as loaded;
      // the second one really toggles it.
      for (bool on : {loaded, !loaded}) {
        toggle_set(rec->*c.check, on);
        // Sensitivity must equal on, or its opposite for an inverted case: with the palette on,
        // both on and inverted are true, so false is expected. Comparing with FALSE makes a plain
        // bool of the gboolean.
        for (Field f : c.followers) EXPECT_EQ(gtk_widget_get_sensitive(rec->*f) != FALSE, on != c.inverted) << on;
      }
      gtk_widget_destroy(dialog);
    }
  }
}

TEST_F(PrefDialogTest, OkWithoutChangesWritesTheFile) {
  run_dialog(GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(file_written());
  EXPECT_EQ(file_value("General", "ShowSplash"), "true");
  EXPECT_EQ(file_value("Format", "DateFmt"), "%x");
  // The one dialog seen is the preferences dialog itself.
  EXPECT_TRUE(script.seen().size() == 1) << "no message without a change";
}

TEST_F(PrefDialogTest, CancelLeavesPreferencesAndFileAlone) {
  // Both differ from what the callback sets, so an edit written through before the answer would
  // show.
  PREFS->ShowSplash = false;
  PREFS->GridLines = 2;
  run_dialog(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    toggle_set(pref_control(rec, PREF_PAGE_GENERAL, "Show splash screen"), true);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_INTERFACE, "_Grid line:"), 3);
    entry_set(rec->st_date_fmt, "%d.%m.%Y");
  });
  EXPECT_FALSE(PREFS->ShowSplash);
  EXPECT_EQ(PREFS->GridLines, 2);
  EXPECT_EQ(PREFS->DateFmt, "%x");
  EXPECT_FALSE(file_written());
  // closing the window is a cancel
  run_dialog(GTK_RESPONSE_DELETE_EVENT,
             [](GtkDialog *d) {
               toggle_set(pref_control(pref_rec(d), PREF_PAGE_GENERAL, "Show splash screen"), true);
             });
  EXPECT_FALSE(PREFS->ShowSplash);
  EXPECT_FALSE(file_written());
}

TEST_F(PrefDialogTest, ResetDeclinedReturnsToTheDialogUnchanged) {
  // Away from the default of 10, so a reset carried out in spite of the cancel would show.
  PREFS->MaxSpendItems = 17;
  bool still_shown = false;
  script.answer(PREF_RESPONSE_RESET, [](GtkDialog *d) {
    toggle_set(pref_control(pref_rec(d), PREF_PAGE_GENERAL, "Load last opened file"), false);
  });
  script.answer(GTK_RESPONSE_CANCEL);  // the confirmation
  // The preferences dialog runs again after the declined confirmation and takes the third answer,
  // with the unchecked box as it was left.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    still_shown = !toggle_get(pref_control(rec, PREF_PAGE_GENERAL, "Load last opened file"));
    EXPECT_EQ(spin_get(pref_control(rec, PREF_PAGE_REPORT, "Max _items:")), 17);
  });
  ui_pref_dialog();
  ASSERT_EQ(script.seen().size(), 3u);
  EXPECT_EQ(script.seen()[1].primary, "Reset All Preferences");
  EXPECT_EQ(script.seen()[1].secondary, "Do you really want to reset\nall preferences to default\nvalues?");
  EXPECT_TRUE(still_shown);
  // The edit made before the reset was asked for is stored by the later ACCEPT.
  EXPECT_FALSE(PREFS->LoadLast);
  EXPECT_EQ(PREFS->MaxSpendItems, 17);
  EXPECT_TRUE(file_written());
}

TEST_F(PrefDialogTest, ResetConfirmedSetsDefaultsWithoutWriting) {
  PREFS->MaxSpendItems = 17;
  PREFS->ShowSplash = false;
  PREFS->DateFmt = "%Y";
  // This edit to 12 is dropped: the reset puts MaxSpendItems at 10, neither 17 nor 12.
  script.answer(PREF_RESPONSE_RESET,
                [](GtkDialog *d) { spin_set(pref_control(pref_rec(d), PREF_PAGE_REPORT, "Max _items:"), 12); });
  script.answer(GTK_RESPONSE_OK);
  ui_pref_dialog();
  // A confirmed reset ends the dialog, so no third answer is needed, unlike after a declined one.
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(PREFS->MaxSpendItems, 10);
  EXPECT_TRUE(PREFS->ShowSplash);
  EXPECT_EQ(PREFS->DateFmt, "%x");
  EXPECT_FALSE(file_written());
  double items = 0;
  run_dialog(GTK_RESPONSE_REJECT,
             [&](GtkDialog *d) { items = spin_get(pref_control(pref_rec(d), PREF_PAGE_REPORT, "Max _items:")); });
  EXPECT_EQ(items, 10);

  // closing the confirmation closes the dialog without a reset
  PREFS->MaxSpendItems = 15;
  script.answer(PREF_RESPONSE_RESET);
  // Differs from CANCEL, which would bring the preferences dialog back; here both close and 15
  // stays.
  script.answer(GTK_RESPONSE_DELETE_EVENT);
  ui_pref_dialog();
  EXPECT_EQ(PREFS->MaxSpendItems, 15);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(PrefDialogTest, LanguageAndBackupChangesAreToldAfterWriting) {
  struct Case {
    bool language, backup;
    std::vector<std::string> messages;
  };
  const std::string lang_msg = "You will have to restart Jarvelle\nfor the language change to take effect.";
  const std::string bak_msg =
      "The backup directory has changed,\nyou may need to copy the '.bak' file to this new location.";
  const Case cases[] = {
      {true, false, {lang_msg}}, {false, true, {bak_msg}}, {true, true, {lang_msg, bak_msg}}, {false, false, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messages.size());
    // This language can't be selected, so OK stores the empty one instead. The step from fr to
    // empty is what counts as the language change; starting from empty gives none.
    PREFS->Language = "fr";  // not installed: the dialog shows "System Language"
    if (!c.language) PREFS->Language.clear();
    PREFS->BackupPath = "/tmp/old";
    // Removes the file of the round before, so that file_written() speaks for this round alone.
    g_remove(prefs_path().c_str());
    // A new script for each case, so its list of seen dialogs starts empty.
    UiDialogScript local;
    bool written_first = false;
    local.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
      if (c.backup) entry_set(pref_rec(d)->st_path[1], "/tmp/new");
    });
    // One answer for each message expected. Being asked while a message is up, file_written()
    // shows whether the file came first.
    for (size_t i = 0; i < c.messages.size(); i++)
      local.answer(GTK_RESPONSE_OK, [&](GtkDialog *) { written_first = file_written(); });
    ui_pref_dialog();
    std::vector<std::string> seen;
    // Entry 0 is the preferences dialog; the messages follow from 1.
    for (size_t i = 1; i < local.seen().size(); i++) {
      EXPECT_EQ(local.seen()[i].primary, "Info");
      seen.push_back(local.seen()[i].secondary);
    }
    EXPECT_EQ(seen, c.messages);
    if (!c.messages.empty()) {
      EXPECT_TRUE(written_first);
    }
    EXPECT_EQ(PREFS->Language, "");
    EXPECT_EQ(PREFS->BackupPath, c.backup ? "/tmp/new" : "/tmp/old");
  }
}

}  // namespace
