#include "widgets/gtk-date-entry.h"

#include <glib/gi18n.h>

#include <cstring>
#include <string>
#include <vector>

#include "widgets/ui-widgets.h"

struct _GtkDateEntryPrivate {
  GtkWidget *entry;
  GtkWidget *arrow;
  GtkWidget *arrow_image;
  GtkWidget *popover;
  GtkWidget *calendar;
  GtkWidget *button_today;
  GDate *date;
  guint32 lastjulian;
  GDate nowdate;
  GDate mindate;
  GDate maxdate;
  gulong hid_day_selected;
};

enum { SIGNAL_CHANGED, SIGNAL_COUNT };
static guint date_entry_signals[SIGNAL_COUNT];

G_DEFINE_TYPE_WITH_PRIVATE(GtkDateEntry, gtk_date_entry, GTK_TYPE_BOX)

namespace {

enum DatePart : int { PART_DAY = 0, PART_MONTH = 1, PART_YEAR = 2 };

// What the locale's short date writes first, second and third, and whether
// it writes two-digit years; shared by all date entries.
struct LocaleOrder {
  int slot[3] = {PART_DAY, PART_MONTH, PART_YEAR};
  bool two_digit_year = false;
};
LocaleOrder locale_order;

struct DigitRun {
  size_t start;
  size_t length;
};

// The runs of digits of a text, each at most 10 digits long.
std::vector<DigitRun> digit_runs(const std::string &text) {
  std::vector<DigitRun> runs;
  size_t i = 0;
  while (i < text.size()) {
    if (!g_ascii_isdigit(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && j - i < 10 && g_ascii_isdigit(text[j])) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

std::string date_strftime(const char *format, const GDate *date) {
  char buf[128];
  const gsize n = g_date_strftime(buf, sizeof buf, format, date);
  return std::string(buf, n);
}

// Learns the order from the short date of 4 July 1976.
void locale_order_compute() {
  LocaleOrder order;
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, 4, G_DATE_JULY, 1976);
  const std::string text = date_strftime("%x", &date);
  const auto runs = digit_runs(text);
  for (size_t i = 0; i < runs.size() && i < 3; ++i) {
    const long n = std::stol(text.substr(runs[i].start, runs[i].length));
    if (n == 4) order.slot[i] = PART_DAY;
    if (n == 7) order.slot[i] = PART_MONTH;
    if (n == 1976) order.slot[i] = PART_YEAR;
    if (n == 76) {
      order.slot[i] = PART_YEAR;
      order.two_digit_year = true;
    }
  }
  locale_order = order;
}

// The locale's short date with the year always written with four digits,
// so that the text reads back as the same date.
std::string date_text(const GDate *date) {
  std::string text = date_strftime("%x", date);
  if (locale_order.two_digit_year) {
    const auto runs = digit_runs(text);
    for (size_t i = 0; i < runs.size() && i < 3; ++i)
      if (locale_order.slot[i] == PART_YEAR && runs[i].length <= 2) {
        char year[8];
        g_snprintf(year, sizeof year, "%04d", g_date_get_year(date));
        text.replace(runs[i].start, runs[i].length, year);
        break;
      }
  }
  return date_strftime("%a", date) + " " + text;
}

void date_set_today(GDate *date) {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_date_set_dmy(date, static_cast<GDateDay>(g_date_time_get_day_of_month(now)),
                 static_cast<GDateMonth>(g_date_time_get_month(now)), static_cast<GDateYear>(g_date_time_get_year(now)));
}

// The number of a part of typed text made only of digits (capped, so that
// long numbers stay out of range); -1 for an empty part or other text.
int number_part(const char *part) {
  const size_t n = strlen(part);
  if (n == 0) return -1;
  for (size_t i = 0; i < n; ++i)
    if (!g_ascii_isdigit(part[i])) return -1;
  return n > 6 ? 1000000 : static_cast<int>(g_ascii_strtoll(part, nullptr, 10));
}

// A year typed with one or two digits: 60 to 99 are 1960 to 1999, 0 to 59
// are 2000 to 2059. A year of three or more digits is kept as typed.
bool year_pivot(const std::string &text, GDate *date) {
  for (const DigitRun &r : digit_runs(text))
    if (r.length > 2) return true;
  const int yy = g_date_get_year(date) % 100;
  const int year = yy >= 60 ? 1900 + yy : 2000 + yy;
  const GDateDay d = g_date_get_day(date);
  const GDateMonth m = g_date_get_month(date);
  if (!g_date_valid_dmy(d, m, static_cast<GDateYear>(year))) return false;
  g_date_set_dmy(date, d, m, static_cast<GDateYear>(year));
  return true;
}

// Reads typed text into *out; false when the text is ignored.
bool date_text_read(const char *typed, GDate *out) {
  const std::string text = typed ? typed : "";
  g_auto(GStrv) parts = g_strsplit_set(text.c_str(), " /-.", -1);
  const guint n = g_strv_length(parts);
  GDate today;
  g_date_clear(&today, 1);
  date_set_today(&today);

  // A day alone, or a day and a month, in the current month or year.
  if (n == 1 || n == 2) {
    const int a = number_part(parts[0]);
    const int b = n == 2 ? number_part(parts[1]) : 0;
    if (a >= 0 && b >= 0) {
      int day = a, month = g_date_get_month(&today);
      if (n == 2) {
        if (locale_order.slot[0] == PART_DAY) {
          month = b;
        } else {  // month first, and year first as month then day
          month = a;
          day = b;
        }
      }
      const GDateYear year = g_date_get_year(&today);
      if (day < 1 || day > 31 || month < 1 || month > 12 ||
          !g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month), year))
        return false;
      g_date_set_dmy(out, static_cast<GDateDay>(day), static_cast<GDateMonth>(month), year);
      return true;
    }
  }

  // A full date in the locale's order, month names included.
  GDate parsed;
  g_date_clear(&parsed, 1);
  g_date_set_parse(&parsed, text.c_str());
  if (!g_date_valid(&parsed) || !year_pivot(text, &parsed)) return false;
  *out = parsed;
  return true;
}

void gtk_date_entry_update(GtkDateEntry *self) {
  GtkDateEntryPrivate *priv = self->priv;
  if (!priv->date) return;
  g_date_clamp(priv->date, &priv->mindate, &priv->maxdate);
  gtk_entry_set_text(GTK_ENTRY(priv->entry), date_text(priv->date).c_str());
  const guint32 julian = g_date_get_julian(priv->date);
  if (julian != priv->lastjulian) {
    priv->lastjulian = julian;
    g_signal_emit(self, date_entry_signals[SIGNAL_CHANGED], 0);
  }
}

void warning_set(GtkDateEntry *self, bool on) {
  GtkStyleContext *context = gtk_widget_get_style_context(self->priv->entry);
  if (on)
    gtk_style_context_add_class(context, GTK_STYLE_CLASS_WARNING);
  else
    gtk_style_context_remove_class(context, GTK_STYLE_CLASS_WARNING);
}

// Ignored text keeps the previous date and shows the warning.
void gtk_date_entry_entry_parse(GtkDateEntry *self) {
  GtkDateEntryPrivate *priv = self->priv;
  if (!priv->date) return;
  GDate typed;
  g_date_clear(&typed, 1);
  const bool ok = date_text_read(gtk_entry_get_text(GTK_ENTRY(priv->entry)), &typed);
  if (ok) *priv->date = typed;
  warning_set(self, !ok);
  gtk_date_entry_update(self);
}

void calendar_mark_now(GtkDateEntryPrivate *priv) {
  GtkCalendar *calendar = GTK_CALENDAR(priv->calendar);
  guint year = 0, month = 0;
  gtk_calendar_get_date(calendar, &year, &month, nullptr);
  gtk_calendar_clear_marks(calendar);
  if (year == g_date_get_year(&priv->nowdate) && month + 1 == g_date_get_month(&priv->nowdate))
    gtk_calendar_mark_day(calendar, g_date_get_day(&priv->nowdate));
}

void calendar_show_date(GtkDateEntryPrivate *priv) {
  GtkCalendar *calendar = GTK_CALENDAR(priv->calendar);
  g_signal_handler_block(calendar, priv->hid_day_selected);
  gtk_calendar_select_month(calendar, g_date_get_month(priv->date) - 1, g_date_get_year(priv->date));
  gtk_calendar_select_day(calendar, g_date_get_day(priv->date));
  g_signal_handler_unblock(calendar, priv->hid_day_selected);
}

gboolean gtk_date_entry_cb_entry_key_pressed(GtkWidget *, GdkEventKey *event, gpointer data) {
  GtkDateEntry *self = GTK_DATE_ENTRY(data);
  GtkDateEntryPrivate *priv = self->priv;
  if (event->type != GDK_KEY_PRESS || !priv->date) return FALSE;
  if (event->keyval != GDK_KEY_Up && event->keyval != GDK_KEY_Down) return FALSE;
  const guint state = event->state & gtk_accelerator_get_default_mod_mask();
  const bool ctrl = state & GDK_CONTROL_MASK;
  const bool shift = state & GDK_SHIFT_MASK;
  if (ctrl && !shift) return FALSE;
  const bool up = event->keyval == GDK_KEY_Up;
  if (ctrl && shift) {
    up ? g_date_add_years(priv->date, 1) : g_date_subtract_years(priv->date, 1);
  } else if (shift) {
    up ? g_date_add_months(priv->date, 1) : g_date_subtract_months(priv->date, 1);
  } else {
    up ? g_date_add_days(priv->date, 1) : g_date_subtract_days(priv->date, 1);
  }
  gtk_date_entry_update(self);
  return TRUE;
}

gboolean gtk_date_entry_cb_entry_focus_out(GtkWidget *, GdkEventFocus *, gpointer data) {
  gtk_date_entry_entry_parse(GTK_DATE_ENTRY(data));
  return FALSE;
}

void gtk_date_entry_cb_entry_activate(GtkEntry *, gpointer data) { gtk_date_entry_entry_parse(GTK_DATE_ENTRY(data)); }

void gtk_date_entry_cb_arrow_clicked(GtkButton *, gpointer data) {
  GtkDateEntryPrivate *priv = GTK_DATE_ENTRY(data)->priv;
  if (!priv->date) return;
  calendar_show_date(priv);
  gtk_popover_set_relative_to(GTK_POPOVER(priv->popover), priv->entry);
  calendar_mark_now(priv);
  gtk_popover_popup(GTK_POPOVER(priv->popover));
}

// Keeps the calendar's year within the widget's range.
void gtk_date_entry_cb_calendar_year_month(GtkCalendar *calendar, gpointer data) {
  GtkDateEntryPrivate *priv = GTK_DATE_ENTRY(data)->priv;
  gint year = 0;
  g_object_get(calendar, "year", &year, nullptr);
  if (year < g_date_get_year(&priv->mindate)) g_object_set(calendar, "year", g_date_get_year(&priv->mindate), nullptr);
  if (year > g_date_get_year(&priv->maxdate)) g_object_set(calendar, "year", g_date_get_year(&priv->maxdate), nullptr);
  calendar_mark_now(priv);
}

void gtk_date_entry_cb_calendar_day_selected(GtkCalendar *calendar, gpointer data) {
  GtkDateEntry *self = GTK_DATE_ENTRY(data);
  if (!self->priv->date) return;
  guint year = 0, month = 0, day = 0;
  gtk_calendar_get_date(calendar, &year, &month, &day);
  if (!g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month + 1), static_cast<GDateYear>(year)))
    return;
  g_date_set_dmy(self->priv->date, static_cast<GDateDay>(day), static_cast<GDateMonth>(month + 1),
                 static_cast<GDateYear>(year));
  gtk_date_entry_update(self);
}

void gtk_date_entry_cb_calendar_day_selected_double_click(GtkCalendar *, gpointer data) {
  gtk_popover_popdown(GTK_POPOVER(GTK_DATE_ENTRY(data)->priv->popover));
}

void gtk_date_entry_cb_today_clicked(GtkButton *, gpointer data) {
  GtkDateEntry *self = GTK_DATE_ENTRY(data);
  if (!self->priv->date) return;
  date_set_today(self->priv->date);
  gtk_date_entry_update(self);
  calendar_show_date(self->priv);
}

}  // namespace

static void gtk_date_entry_destroy(GtkWidget *object) {
  g_return_if_fail(object != NULL);
  g_return_if_fail(GTK_IS_DATE_ENTRY(object));
  GtkDateEntryPrivate *priv = GTK_DATE_ENTRY(object)->priv;
  if (priv->date) g_date_free(priv->date);
  priv->date = nullptr;
  GTK_WIDGET_CLASS(gtk_date_entry_parent_class)->destroy(object);
}

static void gtk_date_entry_class_init(GtkDateEntryClass *klass) {
  GTK_WIDGET_CLASS(klass)->destroy = gtk_date_entry_destroy;
  date_entry_signals[SIGNAL_CHANGED] =
      ui_signal_new_notify("changed", G_TYPE_FROM_CLASS(klass), G_STRUCT_OFFSET(GtkDateEntryClass, changed));
}

static void gtk_date_entry_init(GtkDateEntry *self) {
  GtkDateEntryPrivate *priv = static_cast<GtkDateEntryPrivate *>(gtk_date_entry_get_instance_private(self));
  self->priv = priv;
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(self)), GTK_STYLE_CLASS_LINKED);

  priv->entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(priv->entry), 16);
  gtk_entry_set_max_width_chars(GTK_ENTRY(priv->entry), 16);
  ui_box_pack_start_expand(GTK_WIDGET(self), priv->entry);

  priv->arrow = gtk_button_new();
  priv->arrow_image = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_container_add(GTK_CONTAINER(priv->arrow), priv->arrow_image);
  ui_widget_set_tooltip_name(priv->arrow, _("Choose from the calendar"));
  ui_box_pack_end(GTK_WIDGET(self), priv->arrow);

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  priv->calendar = gtk_calendar_new();
  ui_box_pack_start(vbox, priv->calendar);
  priv->button_today = gtk_button_new_with_mnemonic(_("_Today"));
  ui_box_pack_start(vbox, priv->button_today);
  priv->popover = make_popover(priv->arrow, vbox, GTK_POS_BOTTOM);
  gtk_widget_show_all(GTK_WIDGET(self));

  priv->date = g_date_new();
  date_set_today(priv->date);
  priv->lastjulian = 0;
  g_date_clear(&priv->nowdate, 1);
  date_set_today(&priv->nowdate);
  g_date_clear(&priv->mindate, 1);
  g_date_set_dmy(&priv->mindate, 1, G_DATE_JANUARY, 1900);
  g_date_clear(&priv->maxdate, 1);
  g_date_set_dmy(&priv->maxdate, 31, G_DATE_DECEMBER, 2200);

  g_signal_connect(priv->entry, "key-press-event", G_CALLBACK(gtk_date_entry_cb_entry_key_pressed), self);
  g_signal_connect_after(priv->entry, "focus-out-event", G_CALLBACK(gtk_date_entry_cb_entry_focus_out), self);
  g_signal_connect(priv->entry, "activate", G_CALLBACK(gtk_date_entry_cb_entry_activate), self);
  g_signal_connect(priv->arrow, "clicked", G_CALLBACK(gtk_date_entry_cb_arrow_clicked), self);
  for (const char *signal : {"prev-year", "next-year", "prev-month", "next-month"})
    g_signal_connect(priv->calendar, signal, G_CALLBACK(gtk_date_entry_cb_calendar_year_month), self);
  priv->hid_day_selected =
      g_signal_connect(priv->calendar, "day-selected", G_CALLBACK(gtk_date_entry_cb_calendar_day_selected), self);
  g_signal_connect(priv->calendar, "day-selected-double-click",
                   G_CALLBACK(gtk_date_entry_cb_calendar_day_selected_double_click), self);
  g_signal_connect(priv->button_today, "clicked", G_CALLBACK(gtk_date_entry_cb_today_clicked), self);
}

GtkWidget *gtk_date_entry_new(GtkWidget *label) {
  GtkWidget *widget = GTK_WIDGET(g_object_new(GTK_TYPE_DATE_ENTRY, nullptr));
  ui_label_set_mnemonic_widget(label, GTK_DATE_ENTRY(widget)->priv->entry);
  locale_order_compute();
  return widget;
}

void gtk_date_entry_set_date(GtkDateEntry *dateentry, guint32 julian) {
  g_return_if_fail(GTK_IS_DATE_ENTRY (dateentry));
  GtkDateEntryPrivate *priv = dateentry->priv;
  if (!priv->date) return;
  if (julian > 0 && g_date_valid_julian(julian))
    g_date_set_julian(priv->date, julian);
  else
    date_set_today(priv->date);
  warning_set(dateentry, false);
  gtk_date_entry_update(dateentry);
}

guint32 gtk_date_entry_get_date(GtkDateEntry *dateentry) {
  g_return_val_if_fail(GTK_IS_DATE_ENTRY (dateentry), 0);
  return dateentry->priv->date ? g_date_get_julian(dateentry->priv->date) : 0;
}

void gtk_date_entry_set_error(GtkDateEntry *dateentry, gint flag) {
  g_return_if_fail(GTK_IS_DATE_ENTRY (dateentry));
  GtkStyleContext *context = gtk_widget_get_style_context(dateentry->priv->entry);
  if (flag == 1)
    gtk_style_context_add_class(context, GTK_STYLE_CLASS_ERROR);
  else
    gtk_style_context_remove_class(context, GTK_STYLE_CLASS_ERROR);
}
