// Preferences pages Backup, Folders, Euro minor and Advanced.
#include "core/currency.h"
#include "core/prefs-tables.h"
#include "core/wallet_builders.h"
#include "pref_test_util.h"

namespace {

// Finds the table row of a country by its exact name. The callers use the result as a combo box
// row, so this relies on the combo box listing the countries in table order. An unknown name
// records a failure and returns 0, because the fatal ASSERT macros can't be used in a function
// that returns a value.
int preset_index(const char *name) {
  for (size_t i = 0; i < euro_country_count; i++)
    if (g_strcmp0(euro_country_table[i].name, name) == 0) return static_cast<int>(i);
  ADD_FAILURE() << "no euro country " << name;
  return 0;
}

// Reads the displayed text of a label or an entry. A widget that is not a label is taken to be an
// entry, so no other type may be passed.
std::string text_of(GtkWidget *w) {
  return GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : gtk_entry_get_text(GTK_ENTRY(w));
}

TEST_F(PrefDialogTest, BackupCountFollowsTheAutomaticOption) {
  PREFS->BakIsAutomatic = false;
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    for (GtkWidget *w : {rec->lb_bak_count, rec->nb_bak_count, rec->bx_bak_hint})
      EXPECT_FALSE(gtk_widget_get_sensitive(w));
    toggle_set(rec->cm_bak_auto, true);
    for (GtkWidget *w : {rec->lb_bak_count, rec->nb_bak_count, rec->bx_bak_hint})
      EXPECT_TRUE(gtk_widget_get_sensitive(w));
    // The count is held between 1 and 99, so 0 becomes 1 and 120 becomes 99. The final 12 lies
    // inside the range and is the value that must reach the record and the file.
    spin_set(rec->nb_bak_count, 0);
    EXPECT_EQ(spin_get(rec->nb_bak_count), 1);
    spin_set(rec->nb_bak_count, 120);
    EXPECT_EQ(spin_get(rec->nb_bak_count), 99);
    spin_set(rec->nb_bak_count, 12);
  });
  EXPECT_TRUE(PREFS->BakIsAutomatic);
  EXPECT_EQ(PREFS->BakMaxNumCopies, 12);
  EXPECT_EQ(file_value("General", "BakMaxNumCopies"), "12");
}

TEST_F(PrefDialogTest, FolderEntriesAreStoredOnOk) {
  PREFS->WalletPath = "/data/Wallets";
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    // The index selects the folder: 0 is the wallet, 1 the backup, 2 the import and 3 the export
    // path. The wallet entry is read but not edited, so its path must come through the accept
    // unchanged.
    EXPECT_EQ(text_of(rec->st_path[0]), "/data/Wallets");
    entry_set(rec->st_path[2], "/data/in");
    entry_set(rec->st_path[3], "/data/out");
  });
  EXPECT_EQ(PREFS->WalletPath, "/data/Wallets");
  EXPECT_EQ(PREFS->ImportPath, "/data/in");
  EXPECT_EQ(PREFS->ExportPath, "/data/out");
  EXPECT_EQ(file_value("General", "ImportPath"), "/data/in");
}

TEST_F(PrefDialogTest, AFolderChosenWithItsButtonStaysAfterCancel) {
  const std::string chosen = dirs_.root + "/bak";
  g_mkdir(chosen.c_str(), 0700);
  PREFS->BackupPath = dirs_.root;
  std::string shown;
  // The chooser opens from inside this lambda, while the preferences are still running. Both
  // answers therefore have to be queued before ui_pref_dialog starts, with the one for the chooser
  // second.
  script.answer(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    // The button has no field of its own in PrefDialog, so it is looked up as the single button in
    // the box that holds the entry. The size check makes sure that buttons[0] is the right one.
    GtkWidget *box = gtk_widget_get_parent(rec->st_path[1]);
    std::vector<GtkWidget *> buttons = widgets_of_type(box, GTK_TYPE_BUTTON);
    ASSERT_EQ(buttons.size(), 1u);
    // The click is handled before this call returns, including the whole run of the chooser, so
    // the entry can be read on the next line.
    gtk_button_clicked(GTK_BUTTON(buttons[0]));
    shown = text_of(rec->st_path[1]);
  });
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *chooser) {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), chosen.c_str());
  });
  ui_pref_dialog();
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].title, "Choose a default Jarvelle backup files folder");
  // The chosen folder goes into PREFS as soon as the chooser is accepted, and rejecting the
  // preferences does not take it back. The file is a separate matter: nothing is written to it on
  // cancel.
  EXPECT_EQ(PREFS->BackupPath, chosen);
  EXPECT_EQ(shown, chosen);
  EXPECT_FALSE(file_written());
}

TEST_F(PrefDialogTest, AustriaPresetSetsRateAndFormat) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    toggle_set(rec->cm_euro_enable, true);
    // Selecting the row fills the rate and format controls at once. For a euro member the rate is
    // the amount of national currency for one euro, so the caption starts with EUR and the unit
    // behind the rate is ATS.
    gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_euro_preset), preset_index("Austria"));
    EXPECT_EQ(text_of(rec->lb_euro_country), "ATS - Austria");
    // gtk_label_get_label returns the raw text with the underscore of the mnemonic, which text_of
    // would not show, as it reads the displayed text.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(rec->lb_euro_caption)), "1 EUR _=");
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(rec->lb_euro_caption)), rec->nb_euro_rate);
    EXPECT_EQ(text_of(rec->lb_euro_unit), "ATS");
    EXPECT_DOUBLE_EQ(spin_get(rec->nb_euro_rate), 13.7603);
    EXPECT_EQ(text_of(rec->st_euro_symbol), "S");
    EXPECT_TRUE(toggle_get(rec->cm_euro_prefix));
    EXPECT_EQ(text_of(rec->st_euro_dchar), ",");
    EXPECT_EQ(text_of(rec->st_euro_gchar), ".");
    // The preview joins the values checked above: the symbol S in front, a point between groups of
    // thousands, a comma before the decimals and two digits after it.
    EXPECT_EQ(text_of(rec->lb_euro_preview), "S 1.234.567,89");
    ui_pref_dialog_page_select(rec, PREF_PAGE_EURO);
    // The expander is two levels above the symbol entry. It has to be open, and the page selected,
    // for the format fields to appear in the screenshot.
    gtk_expander_set_expanded(GTK_EXPANDER(gtk_widget_get_parent(gtk_widget_get_parent(rec->st_euro_symbol))), TRUE);
    gui_shot_screen(GTK_WIDGET(d), "preferences-euro-austria");
  });
  const Preferences *p = PREFS;
  EXPECT_TRUE(p->EuroActive);
  EXPECT_EQ(p->EuroCountry, 1);
  EXPECT_EQ(p->euro_member, 1);
  EXPECT_DOUBLE_EQ(p->EuroValue, 13.7603);
  EXPECT_EQ(p->EuroFormat.symb, "S");
  EXPECT_EQ(p->EuroFormat.syprf, 1);
  EXPECT_EQ(p->EuroFormat.frac, 2);
  // The printf format is derived from the number of decimals: frac 2 gives %.2f.
  EXPECT_STREQ(p->EuroFormat.format, "%.2f");
  EXPECT_EQ(file_value("Euro", "Country"), "1");
  EXPECT_EQ(file_value("Euro", "Symbol"), "S");
}

TEST_F(PrefDialogTest, PresetOutsideTheEuroTakesTheWalletsEuroRateAtOnce) {
  Currency *bgn = make_currency(2, "BGN", 1);
  make_currency(3, "EUR", 0.51129);
  // The wallet now counts in BGN, with the euro at 0.51129. This is about 1 / 1.95583, the table's
  // rate seen from the other side.
  GLOBALS->curr = bgn->key;
  ASSERT_EQ(PREFS->euro_member, 1) << "the stored country (none) counts as a member";
  run_dialog(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_euro_preset), preset_index("Bulgaria*"));
    // Outside the euro the direction is reversed: the caption starts with one BGN and the unit is
    // EUR. The rate must therefore be the wallet's 0.51129 and not the 1.95583 of the table.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(rec->lb_euro_caption)), "1 BGN _=");
    EXPECT_EQ(text_of(rec->lb_euro_unit), "EUR");
    EXPECT_DOUBLE_EQ(spin_get(rec->nb_euro_rate), 0.51129);
    EXPECT_EQ(text_of(rec->st_euro_symbol), "€");
    EXPECT_TRUE(toggle_get(rec->cm_euro_prefix));
    EXPECT_EQ(text_of(rec->st_euro_dchar), ",");
    EXPECT_EQ(text_of(rec->st_euro_gchar), ".");
    EXPECT_EQ(spin_get(rec->nb_euro_frac), 2);
  });
  // cancelled, yet the change rate was written by the preset
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 0.51129);
  // The country and the member flag wait for the accept, so after the cancel they still have their
  // earlier values, unlike the rate.
  EXPECT_EQ(PREFS->EuroCountry, 0);
  EXPECT_EQ(PREFS->euro_member, 1);

  // without a euro currency the table's rate stays
  GLOBALS->curr = 1;
  // The first half left 0.51129 here. Setting it to 1 makes any write by the preset visible: the
  // spin button shows the table's 1.95583, while the record must stay at 1.
  PREFS->EuroValue = 1;
  double rate = 0;
  run_dialog(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_euro_preset), preset_index("Bulgaria*"));
    rate = spin_get(rec->nb_euro_rate);
  });
  EXPECT_DOUBLE_EQ(rate, 1.95583);
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 1);
}

TEST_F(PrefDialogTest, SavedCountryShowsInTheLabelsNotThePreset) {
  PREFS->EuroActive = false;
  PREFS->EuroCountry = 1;
  PREFS->EuroValue = 13.7603;
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    // The preset list opens on row 0 whatever country is saved, so it can't be read back as the
    // current country. The labels show the saved one, and accepting without a new choice must keep
    // EuroCountry at 1.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(rec->cy_euro_preset)), 0);
    EXPECT_EQ(text_of(rec->lb_euro_country), "ATS - Austria");
    EXPECT_DOUBLE_EQ(spin_get(rec->nb_euro_rate), 13.7603);
    // switched off: the preset and both sections are greyed
    for (GtkWidget *w : {rec->lb_euro_preset, rec->cy_euro_preset, rec->gr_euro_config, rec->gr_euro_format})
      EXPECT_FALSE(gtk_widget_get_sensitive(w));
    toggle_set(rec->cm_euro_enable, true);
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->gr_euro_format));
    toggle_set(rec->cm_euro_enable, false);
    // The rate is changed after the option was switched off again. It is stored all the same, so
    // greyed controls keep their part in the accept.
    spin_set(rec->nb_euro_rate, 14);
  });
  EXPECT_EQ(PREFS->EuroCountry, 1);
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 14);
  EXPECT_FALSE(PREFS->EuroActive);
}

TEST_F(PrefDialogTest, EuroFormatLimitsAndDigitsTakeEffectOnOk) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    toggle_set(rec->cm_euro_enable, true);
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(rec->st_euro_symbol)), 3);
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(rec->st_euro_dchar)), 1);
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(rec->st_euro_gchar)), 1);
    // The entry cuts the text at its maximum length, so the four letters of EURO become EUR.
    entry_set(rec->st_euro_symbol, "EURO");
    EXPECT_EQ(text_of(rec->st_euro_symbol), "EUR");
    entry_set(rec->st_euro_dchar, ".");
    entry_set(rec->st_euro_gchar, " ");
    toggle_set(rec->cm_euro_prefix, false);
    spin_set(rec->nb_euro_frac, 9);
    // The number of decimals is clamped from 9 to 6, then set to 3 for the preview. Three digits
    // turn the sample's .89 into .890, and with the prefix option off the symbol moves behind the
    // number.
    EXPECT_EQ(spin_get(rec->nb_euro_frac), 6);
    spin_set(rec->nb_euro_frac, 3);
    EXPECT_EQ(text_of(rec->lb_euro_preview), "1 234 567.890 EUR");
  });
  const Currency &ef = PREFS->EuroFormat;
  EXPECT_EQ(ef.symb, "EUR");
  EXPECT_EQ(ef.dchar, ".");
  EXPECT_EQ(ef.gchar, " ");
  EXPECT_EQ(ef.syprf, 0);
  EXPECT_EQ(ef.frac, 3);
  EXPECT_STREQ(ef.format, "%.3f");
  EXPECT_EQ(file_value("Euro", "FracDigits"), "3");
}

TEST_F(PrefDialogTest, RateServiceAddressAndHiddenKey) {
  // The store is selected before the dialog is accepted, because the key is saved at that point.
  // With a store that answers, the lookup below finds the key and no notice follows, which leaves
  // the preferences as the one dialog seen.
  secret_store_mode_set(SecretStoreMode::Memory);
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(rec->st_api_key)));
    entry_set(rec->st_api_url, "https://rates.example/latest");
    entry_set(rec->st_api_key, "s3cr3t-key-123");
  });
  EXPECT_EQ(PREFS->APIRateUrl, "https://rates.example/latest");
  EXPECT_EQ(PREFS->APIRateKey, "s3cr3t-key-123");
  EXPECT_EQ(file_value("API", "APIRateUrl"), "https://rates.example/latest");
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("s3cr3t-key-123"));
  EXPECT_EQ(script.seen().size(), 1u) << "nothing to tell";
}

TEST_F(PrefDialogTest, AKeyThatCannotBeRememberedIsSaidOnce) {
  // no secret store answers: the key works for this run and is not written
  for (int run = 0; run < 2; run++) {
    script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) { entry_set(pref_rec(d)->st_api_key, "s3cr3t-key-123"); });
    // The notice gets an answer in the first run only, as it must not come back in the second.
    // That makes three dialogs in the order preferences, notice, preferences, so the notice is at
    // index 1.
    if (run == 0) script.answer(GTK_RESPONSE_OK);
    ui_pref_dialog();
  }
  EXPECT_EQ(PREFS->APIRateKey, "s3cr3t-key-123");
  EXPECT_EQ(file_value("API", "APIRateKey"), "<none>");
  EXPECT_EQ(file_value("API", "APIRateKeyStored"), "false");
  ASSERT_EQ(script.seen().size(), 3u) << "the preferences twice, the notice once";
  EXPECT_EQ(script.seen()[1].primary, "Info");
  EXPECT_EQ(script.seen()[1].secondary, prefs_api_key_notice());
}

}  // namespace

namespace {

// Folder names differ by letter case: a path whose case alone changed is
// another folder, stored and told like any other.
TEST_F(PrefDialogTest, AFolderPathWhoseCaseChangedIsStored) {
  // The stored paths differ from the ones typed below in the case of a single letter each, so a
  // comparison that ignores case would find nothing to store.
  PREFS->BackupPath = "/data/Backups";
  PREFS->WalletPath = "/data/Wallets";
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    entry_set(pref_rec(d)->st_path[0], "/data/wallets");
    entry_set(pref_rec(d)->st_path[1], "/data/backups");
  });
  script.answer(GTK_RESPONSE_OK);
  ui_pref_dialog();
  EXPECT_EQ(PREFS->WalletPath, "/data/wallets");
  EXPECT_EQ(PREFS->BackupPath, "/data/backups");
  // Both paths change, yet a single message follows the preferences: the one about the backup
  // folder. The new wallet path is stored without a message.
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].secondary,
            "The backup directory has changed,\nyou may need to copy the '.bak' file to this new location.");
}

}  // namespace
