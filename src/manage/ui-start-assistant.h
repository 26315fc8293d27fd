// The new-file start assistant: title, base and further currencies, a
// category preset for the user's language and a first account, applied to
// the wallet at once on its last page. Its entry point for the other
// subsystems is ui_start_assistant_new in manage/manage-services.h.
#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

struct IsoCurrency;

enum : int {
  START_PAGE_INTRO = 0,
  START_PAGE_FILE = 1,
  START_PAGE_CURRENCY = 2,
  START_PAGE_CATEGORY = 3,
  START_PAGE_ACCOUNT = 4,
  START_PAGE_CONFIRM = 5,
};

struct StartAssistant {
  GtkWidget *assistant = nullptr;
  GtkWidget *pages[6] = {};

  GtkWidget *ed_title = nullptr;

  GtkWidget *lb_base = nullptr, *bt_base = nullptr;
  GtkWidget *cm_morecur = nullptr, *lb_morecur = nullptr, *bt_addcur = nullptr;

  GtkWidget *bx_preset = nullptr, *lb_language = nullptr, *lb_preview = nullptr;
  GtkWidget *im_valid = nullptr, *im_invalid = nullptr, *cm_category = nullptr;

  GtkWidget *cm_account = nullptr, *gr_account = nullptr, *ed_accname = nullptr, *cy_acctype = nullptr;

  const IsoCurrency *base = nullptr;  // chosen row of the ISO table, borrowed
  std::string preset_path;            // empty when no preset was found
  std::vector<const IsoCurrency *> more_currencies;
};

StartAssistant *ui_start_assistant_get(GtkWidget *assistant);
// What happens when the page becomes the current one ("prepare").
void ui_start_assistant_prepare(StartAssistant *d, int page);
// "_Change" and "_Add" of the currency page: run the currency chooser.
void ui_start_assistant_base_change(StartAssistant *d);
void ui_start_assistant_currency_add(StartAssistant *d);
// The "apply" of the confirmation page.
void ui_start_assistant_apply(StartAssistant *d);
// One line of a preset file as the preview shows it; false for a line that
// is not level;type;name.
bool ui_start_assistant_preview_line(const char *line, std::string *shown);
