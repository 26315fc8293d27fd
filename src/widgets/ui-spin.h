// Preconfigured spin buttons (amounts, rates, integers, month and year) and
// the read-only entry with a popover list of tags or templates.
//
// Each constructor takes a caption label or NULL; a given label gets the new
// widget as its mnemonic widget.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

// Amounts with two decimals; typed and pasted text is filtered to a number.
GtkWidget *make_spin_amount(GtkWidget *label);
GtkWidget *make_spin_amount_positive(GtkWidget *label);
// Exchange rates: 0 to 999999 with 8 decimals.
GtkWidget *make_spin_rate(GtkWidget *label);
GtkWidget *make_spin_int(GtkWidget *label, double min, double max);
// 0 to 2147483647 (cheque numbers).
GtkWidget *make_spin_int_max(GtkWidget *label);
// A month counter (year - 1900) * 12 + month - 1 from 0 (January 1900) to
// 3600 (January 2200), shown as "Nov 2024".
GtkWidget *make_spin_month(GtkWidget *label);
// The bar-width control of the report charts: 8 to 42, value 41.
GtkWidget *make_scale_bar_width(GtkWidget *label);

// Commits the typed text and gives the spin's value, or `stored` itself when
// the value is what the spin shows for `stored` (rounded to its digits and
// kept within its range): a value the user did not change keeps its stored
// precision.
double ui_spin_value_or_stored(GtkWidget *spin, double stored);

// Day number of the first or last day of the month shown; today when the
// widget is not a spin button.
uint32_t ui_spin_month_get_julian(GtkWidget *spin, bool last);
uint32_t ui_spin_month_get_first_day(GtkWidget *spin);
uint32_t ui_spin_month_get_last_day(GtkWidget *spin);
// Shows the month of that day number.
void ui_spin_month_set_date(GtkWidget *spin, uint32_t julian);

// Kinds of popover list.
enum : int { POPLIST_TAG = 1, POPLIST_TEMPLATE = 2 };

// The widget (a linked box of an entry and a menu button); empty until
// ui_poplist_populate.
GtkWidget *make_poplist(int kind);
// Refills the list: every tag, or "(none)" then every template that is not
// scheduled; sorted by name.
void ui_poplist_populate(GtkWidget *poplist);
// The chosen key; 0 when nothing was chosen.
uint32_t ui_poplist_get_key(GtkWidget *poplist);
// Shows the row of that key; a key no row has leaves the entry empty, key 0.
void ui_poplist_set_key(GtkWidget *poplist, uint32_t key);
