// Labels showing coloured texts and amounts.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

// With a colour the label shows "<span color='colour'>text</span>", else the
// plain text. The text is escaped for the markup.
void jv_label_color_text_set(GtkWidget *label, const char *text, const char *color);
// The amount's display text, coloured by its sign when custom colours are on.
void jv_label_amount_set(GtkWidget *label, double amount, uint32_t kcur, bool euro);
