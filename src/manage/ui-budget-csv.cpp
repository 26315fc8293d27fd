#include "manage/ui-budget-csv.h"

#include <glib/gi18n.h>

#include "core/payee.h"
#include "widgets/ui-dialogs.h"

void ui_dialog_size_from_main(GtkWidget *dialog, int wmul, int wdiv) {
  GtkWindow *main = ui_main_window_get();
  if (!main) return;
  int h = 0;
  gtk_window_get_size(main, nullptr, &h);
  const int b = static_cast<int>(h * 1.33 / 1.61803399);
  gtk_window_set_default_size(GTK_WINDOW(dialog), b * wmul / wdiv, b);
}

void ui_bud_csv_export(GtkWindow *parent, const std::string &text) {
  std::string path;
  if (!ui_dialog_filechooser_csv(parent, UI_CHOOSER_SAVE, &path, nullptr)) return;
  std::string error;
  if (!list_file_write(path.c_str(), text, &error))
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Export failed"), "%s", error.c_str());
}

bool ui_bud_csv_import_choose(GtkWindow *parent, std::string *path) {
  return ui_dialog_filechooser_csv(parent, UI_CHOOSER_OPEN, path, nullptr);
}

void ui_bud_csv_import_file(GtkWindow *parent, const std::string &path, const BudgetCategoryFind &find,
                            int *changes) {
  std::string error;
  const int result = budget_file_import(path.c_str(), find, changes, &error);
  if (result == BUDGET_FILE_FORMAT)
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("File format error"), "%s\n\n%s",
                      _("The CSV file must contains the exact numbers of column,\nseparated by a semi-colon, "
                        "please see the help for more details."),
                      error.c_str());
  else if (result == BUDGET_FILE_UNREADABLE)
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Import failed"), "%s", error.c_str());
}
