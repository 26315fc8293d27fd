// Pieces the trend time and balance windows share: their toolbars, the
// "Select:" links above a check list, the check list's scrolled window,
// and filling and reading the time-slice result list.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

// Appends tool items to a toolbar in order; radios join one group.
class RepToolbarBuilder {
 public:
  explicit RepToolbarBuilder(GtkWidget *bar) : bar_(bar) {}
  GtkWidget *radio(const char *icon, const char *label, const char *tip);
  GtkWidget *toggle(const char *icon, const char *label, const char *tip, bool active);
  GtkWidget *button(const char *icon, const char *label, const char *tip);
  void separator();
  // make_menubutton_copy_export of the kind in a tool item.
  GtkWidget *menu(int kind, const char *tip);

 private:
  GtkWidget *bar_;
  GSList *group_ = nullptr;
};

// The box with the small caption "Select:" and the links "All", "None" and
// "Invert" (targets "all", "non", "inv"), each "activate-link" connected to
// the handler.
struct RepSelectLinks {
  GtkWidget *box = nullptr;
  GtkWidget *all = nullptr, *non = nullptr, *inv = nullptr;
};
RepSelectLinks rep_select_links_new(GCallback on_link, gpointer data);
// A framed scrolled window around a check list: never a horizontal scroll
// bar, vertical automatic.
GtkWidget *rep_check_list_scrolled(GtkWidget *view);

// The translated label of the interval ("Day" ... "Year"), "" when unknown.
const char *rep_interval_label(uint32_t interval);

// Detaches the time-slice list's store while it lives and clears it; at
// its end the first column is titled with the interval's label, the
// columns are sized and the store attached again.
class RepTimesliceFill {
 public:
  RepTimesliceFill(GtkWidget *view, uint32_t interval);
  ~RepTimesliceFill();
  RepTimesliceFill(const RepTimesliceFill &) = delete;
  RepTimesliceFill &operator=(const RepTimesliceFill &) = delete;
  void append(int key, const char *label, double expense, double income, double total, int flags);

 private:
  GtkWidget *view_;
  GtkListStore *store_;
  uint32_t interval_;
  int count_ = 0;
};

void rep_timeslice_clear(GtkWidget *view);
// The slice index of the selected row, -1 without a selection.
int rep_timeslice_selected_key(GtkWidget *view);
// The selected row's path (nullptr without one) and selecting it again.
GtkTreePath *rep_selected_path(GtkWidget *view);
void rep_select_path(GtkWidget *view, GtkTreePath *path);
