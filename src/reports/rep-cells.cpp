/*
 * Sets text and colour on cell renderers; as GTK draws a column's rows with one renderer, each
 * call also overwrites what the row before left.
 */
#include "reports/rep-cells.h"

#include "core/jv-utils.h"
#include "core/records.h"

void rep_cell_color_set(GtkCellRenderer *cell, const char *color) {
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

void rep_cell_amount_set(GtkCellRenderer *cell, double value) {
  char buf[JV_AMOUNT_BUFSIZE] = "";
  if (value != 0) jv_amount_format(buf, sizeof buf, value, GLOBALS->curr, GLOBALS->minor_display);
  g_object_set(cell, "text", buf, nullptr);
  rep_cell_color_set(cell, jv_amount_color_get(value));
}
