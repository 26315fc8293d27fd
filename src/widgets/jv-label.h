// Labels showing coloured texts and amounts.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

// With a colour the label shows "<span color='colour'>text</span>", else the
// plain text. The text is escaped for the markup.
void jv_label_color_text_set(GtkWidget *label, const char *text, const char *color);
// The amount's display text, coloured by its sign when custom colours are on.
void jv_label_amount_set(GtkWidget *label, double amount, uint32_t kcur, bool euro);

// The colour as "#rrggbb", mixed towards white on a dark background or
// towards black on a light one just enough that text in it keeps a contrast
// of 4.5:1 against the background of `widget` (the first one of it or its
// parents that has one; the toolkit's dark or light base when none has).
// A colour that is readable already, or cannot be read, is given back as it is.
std::string jv_color_readable_on(GtkWidget *widget, const char *color);
