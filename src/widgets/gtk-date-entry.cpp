#include "widgets/gtk-date-entry.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <array>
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

// The range of the date: 1 January of the first year to 31 December of the
// last.
constexpr int FIRST_YEAR = 1900;
constexpr int LAST_YEAR = 2200;

// What the locale's short date writes first, second and third, and whether
// it writes two-digit years; shared by all date entries.
struct LocaleOrder {
  int slot[3] = {PART_DAY, PART_MONTH, PART_YEAR};
  bool two_digit_year = false;

  int position(int part) const {
    for (int i = 0; i < 3; ++i)
      if (slot[i] == part) return i;
    return part;
  }
};
LocaleOrder locale_order;

// The words of the locale's dates, case-folded: the names of each month
// (long, short and stand-alone forms), of the weekdays, and the words the
// short date writes besides its numbers (such as 年, 月 and 日).
struct LocaleWords {
  std::vector<std::string> months[12];
  std::vector<std::string> weekdays;
  std::vector<std::string> others;
};
LocaleWords locale_words;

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

// A word compared without case, composed the same way whatever was typed.
std::string word_fold(const std::string &word) {
  g_autofree gchar *composed = g_utf8_normalize(word.c_str(), static_cast<gssize>(word.size()), G_NORMALIZE_DEFAULT_COMPOSE);
  if (!composed) return {};
  g_autofree gchar *folded = g_utf8_casefold(composed, -1);
  return folded ? folded : "";
}

bool word_char(gunichar c) { return g_unichar_isalpha(c) || g_unichar_ismark(c); }

// The text cut into runs of ASCII digits and runs of letters; everything
// else separates them.
struct DateToken {
  bool number;
  std::string text;
};

std::vector<DateToken> date_tokens(const std::string &text) {
  std::vector<DateToken> tokens;
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return tokens;
  bool open = false;  // the last token goes on with a character of its kind
  for (const char *p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const bool digit = c < 128 && g_ascii_isdigit(static_cast<char>(c));
    if (!digit && !word_char(c)) {
      open = false;
      continue;
    }
    if (!open || tokens.back().number != digit) tokens.push_back({digit, std::string()});
    tokens.back().text.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
    open = true;
  }
  return tokens;
}

// The letter runs of a name, case-folded ("juil." gives "juil").
void words_add(std::vector<std::string> &list, const std::string &name) {
  for (const DateToken &t : date_tokens(name))
    if (!t.number) {
      std::string w = word_fold(t.text);
      if (!w.empty() && std::find(list.begin(), list.end(), w) == list.end()) list.push_back(std::move(w));
    }
}

// A name given whole, its letters only; names that hold digits (" 7月")
// cannot match a typed word and are left out.
void name_add(std::vector<std::string> &list, const std::string &name) {
  const auto tokens = date_tokens(name);
  if (tokens.size() == 1 && !tokens[0].number) words_add(list, name);
}

void locale_words_compute() {
  LocaleWords words;
  GDate date;
  g_date_clear(&date, 1);
  for (int m = 1; m <= 12; ++m) {
    g_date_set_dmy(&date, 1, static_cast<GDateMonth>(m), 2001);
    for (const char *format : {"%B", "%b", "%OB", "%Ob"}) name_add(words.months[m - 1], date_strftime(format, &date));
  }
  for (int d = 1; d <= 7; ++d) {  // 1 to 7 January 2001: Monday to Sunday
    g_date_set_dmy(&date, static_cast<GDateDay>(d), G_DATE_JANUARY, 2001);
    for (const char *format : {"%A", "%a"}) name_add(words.weekdays, date_strftime(format, &date));
  }
  g_date_set_dmy(&date, 4, G_DATE_JULY, 1976);
  words_add(words.others, date_strftime("%x", &date));
  locale_words = std::move(words);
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
  // An order that misses a part reads as day, month, year.
  const bool complete = order.slot[0] != order.slot[1] && order.slot[1] != order.slot[2] &&
                        order.slot[0] != order.slot[2];
  if (!complete) order = LocaleOrder{};
  locale_order = order;
  locale_words_compute();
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

bool word_in(const std::vector<std::string> &list, const std::string &word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The month (1 to 12) a typed word names: one of its names, or the start of
// the names of only one month, three letters at least; 0 for none.
int month_of(const std::string &word, const std::vector<std::string> (&names)[12]) {
  for (int m = 0; m < 12; ++m)
    if (word_in(names[m], word)) return m + 1;
  if (g_utf8_strlen(word.c_str(), -1) < 3) return 0;
  int found = 0;
  for (int m = 0; m < 12; ++m)
    for (const std::string &name : names[m])
      if (name.compare(0, word.size(), word) == 0) {
        if (found && found != m + 1) return 0;
        found = m + 1;
      }
  return found;
}

// Month names understood in every locale.
int english_month_of(const std::string &word) {
  static const std::vector<std::string> names[12] = {{"january"}, {"february"}, {"march"},     {"april"},
                                                     {"may"},     {"june"},     {"july"},      {"august"},
                                                     {"september"}, {"october"}, {"november"}, {"december"}};
  return month_of(word, names);
}

struct TypedNumber {
  int value;
  size_t width;  // digits as typed
};

// A year typed with two digits follows the pivot: 60 to 99 are 1960 to
// 1999, 00 to 59 are 2000 to 2059. Four digits are the year itself; other
// widths are no year.
int year_of(const TypedNumber &n) {
  if (n.width == 4) return n.value;
  if (n.width == 2) return n.value >= 60 ? 1900 + n.value : 2000 + n.value;
  return 0;
}

// A date of the entry's range, never one moved into it.
bool dmy_set(GDate *out, int day, int month, int year) {
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < FIRST_YEAR || year > LAST_YEAR ||
      !g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month), static_cast<GDateYear>(year)))
    return false;
  g_date_set_dmy(out, static_cast<GDateDay>(day), static_cast<GDateMonth>(month), static_cast<GDateYear>(year));
  return true;
}

// Three numbers: the day, month and year in the locale's order. A
// four-digit year moved to the front reads as year, month, day; one moved
// to the end of a year-first locale's order leaves day and month in either
// order, read only when one date comes out.
bool three_numbers_read(const TypedNumber n[3], GDate *out) {
  int full = 0, full_at = -1;
  for (int i = 0; i < 3; ++i) {
    if (n[i].width == 3 || n[i].width > 4) return false;
    if (n[i].width == 4) full++, full_at = i;
  }
  if (full > 1) return false;
  const int year_at = locale_order.position(PART_YEAR);
  using Order = std::array<int, 3>;  // the part written at each position
  const Order locale = {locale_order.slot[0], locale_order.slot[1], locale_order.slot[2]};
  const Order ymd = {PART_YEAR, PART_MONTH, PART_DAY};
  const Order either[2] = {{PART_DAY, PART_MONTH, PART_YEAR}, {PART_MONTH, PART_DAY, PART_YEAR}};
  std::vector<Order> orders;
  const int at = full ? full_at : (n[year_at].width == 2 ? year_at : 2);
  if (at == year_at) orders = {locale};
  else if (full && at == 0) orders = {ymd};
  else if (at == 2 && n[2].width >= 2) orders = {either[0], either[1]};
  else return false;

  guint32 found = 0;
  for (const Order &order : orders) {
    int part[3] = {0, 0, 0};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
      if (order[i] != PART_YEAR && n[i].width > 2) ok = false;
      part[order[i]] = order[i] == PART_YEAR ? year_of(n[i]) : n[i].value;
    }
    GDate date;
    g_date_clear(&date, 1);
    if (!ok || !dmy_set(&date, part[PART_DAY], part[PART_MONTH], part[PART_YEAR])) continue;
    const guint32 julian = g_date_get_julian(&date);
    if (found && found != julian) return false;  // two readings: ask again
    found = julian;
    *out = date;
  }
  return found != 0;
}

// Reads typed text into *out; false when the text is no date of the range,
// or could be more than one. A day alone or a day and a month take the
// current month or year; the numbers follow the locale's order; month names
// of the locale (or English ones) are read, weekday names are passed over.
bool date_text_read(const char *typed, GDate *out) {
  GDate today;
  g_date_clear(&today, 1);
  date_set_today(&today);

  std::vector<TypedNumber> numbers;
  int month = 0;   // the month named by a word
  int either = 0;  // a word that is a month and a weekday
  for (const DateToken &t : date_tokens(typed ? typed : "")) {
    if (t.number) {
      if (t.text.size() > 4) return false;
      numbers.push_back({static_cast<int>(g_ascii_strtoll(t.text.c_str(), nullptr, 10)), t.text.size()});
      continue;
    }
    const std::string word = word_fold(t.text);
    if (word_in(locale_words.others, word)) continue;
    const int m = month_of(word, locale_words.months);
    const bool weekday = word_in(locale_words.weekdays, word);
    if (m && weekday) {
      either = m;
      continue;
    }
    if (weekday) continue;
    const int named = m ? m : english_month_of(word);
    if (!named || month) return false;
    month = named;
  }
  // A word both month and weekday ("mar") is the month unless the numbers
  // already make a date.
  if (either && !month && numbers.size() < 3) month = either;

  const int this_year = g_date_get_year(&today);
  if (month) {
    if (numbers.size() == 1 && numbers[0].width <= 2) return dmy_set(out, numbers[0].value, month, this_year);
    if (numbers.size() != 2) return false;
    // The four-digit number is the year; else the locale's order of day and
    // year tells which is which.
    TypedNumber day = numbers[0], year = numbers[1];
    if (numbers[0].width == 4 ||
        (numbers[1].width != 4 && locale_order.position(PART_YEAR) < locale_order.position(PART_DAY)))
      std::swap(day, year);
    if (day.width > 2) return false;
    const int y = year_of(year);
    return y && dmy_set(out, day.value, month, y);
  }
  switch (numbers.size()) {
    case 1:
      return numbers[0].width <= 2 && dmy_set(out, numbers[0].value, g_date_get_month(&today), this_year);
    case 2: {
      if (numbers[0].width > 2 || numbers[1].width > 2) return false;
      const bool day_first = locale_order.position(PART_DAY) < locale_order.position(PART_MONTH);
      const TypedNumber &day = day_first ? numbers[0] : numbers[1];
      const TypedNumber &mon = day_first ? numbers[1] : numbers[0];
      return dmy_set(out, day.value, mon.value, this_year);
    }
    case 3:
      return three_numbers_read(numbers.data(), out);
    default:
      return false;
  }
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

// The calendar popover, built at the first click of the arrow.
void popover_build(GtkDateEntry *self) {
  GtkDateEntryPrivate *priv = self->priv;
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  priv->calendar = gtk_calendar_new();
  ui_box_pack_start(vbox, priv->calendar);
  priv->button_today = gtk_button_new_with_mnemonic(_("_Today"));
  ui_box_pack_start(vbox, priv->button_today);
  priv->popover = make_popover(priv->arrow, vbox, GTK_POS_BOTTOM);
  for (const char *signal : {"prev-year", "next-year", "prev-month", "next-month"})
    g_signal_connect(priv->calendar, signal, G_CALLBACK(gtk_date_entry_cb_calendar_year_month), self);
  priv->hid_day_selected =
      g_signal_connect(priv->calendar, "day-selected", G_CALLBACK(gtk_date_entry_cb_calendar_day_selected), self);
  g_signal_connect(priv->calendar, "day-selected-double-click",
                   G_CALLBACK(gtk_date_entry_cb_calendar_day_selected_double_click), self);
  g_signal_connect(priv->button_today, "clicked", G_CALLBACK(gtk_date_entry_cb_today_clicked), self);
}

void gtk_date_entry_cb_arrow_clicked(GtkButton *, gpointer data) {
  GtkDateEntryPrivate *priv = GTK_DATE_ENTRY(data)->priv;
  if (!priv->date) return;
  if (!priv->popover) popover_build(GTK_DATE_ENTRY(data));
  calendar_show_date(priv);
  gtk_popover_set_relative_to(GTK_POPOVER(priv->popover), priv->entry);
  calendar_mark_now(priv);
  gtk_popover_popup(GTK_POPOVER(priv->popover));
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

  gtk_widget_show_all(GTK_WIDGET(self));

  priv->date = g_date_new();
  date_set_today(priv->date);
  priv->lastjulian = 0;
  g_date_clear(&priv->nowdate, 1);
  date_set_today(&priv->nowdate);
  g_date_clear(&priv->mindate, 1);
  g_date_set_dmy(&priv->mindate, 1, G_DATE_JANUARY, FIRST_YEAR);
  g_date_clear(&priv->maxdate, 1);
  g_date_set_dmy(&priv->maxdate, 31, G_DATE_DECEMBER, LAST_YEAR);

  g_signal_connect(priv->entry, "key-press-event", G_CALLBACK(gtk_date_entry_cb_entry_key_pressed), self);
  g_signal_connect_after(priv->entry, "focus-out-event", G_CALLBACK(gtk_date_entry_cb_entry_focus_out), self);
  g_signal_connect(priv->entry, "activate", G_CALLBACK(gtk_date_entry_cb_entry_activate), self);
  g_signal_connect(priv->arrow, "clicked", G_CALLBACK(gtk_date_entry_cb_arrow_clicked), self);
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
