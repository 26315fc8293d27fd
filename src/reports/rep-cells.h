// Cell helpers of the report lists of this folder.
#pragma once

#include <gtk/gtk.h>

// The colour text as the cell's foreground; NULL unsets it.
void rep_cell_color_set(GtkCellRenderer *cell, const char *color);
// An amount in the base currency with the minor toggle, coloured by its
// sign; exactly 0 gives an empty cell.
void rep_cell_amount_set(GtkCellRenderer *cell, double value);
