// Labels showing coloured texts and amounts.
#include "widgets/jv-label.h"

#include "core/jv-utils.h"
#include "core/prefs.h"

void jv_label_color_text_set(GtkWidget *label, const char *text, const char *color) {
  g_return_if_fail(GTK_IS_LABEL(label));
  if (!text) text = "";
  if (color && *color) {
    gchar *markup = g_markup_printf_escaped("<span color='%s'>%s</span>", color, text);
    gtk_label_set_markup(GTK_LABEL(label), markup);
    g_free(markup);
  } else {
    gtk_label_set_text(GTK_LABEL(label), text);
  }
}

void jv_label_amount_set(GtkWidget *label, double amount, uint32_t kcur, bool euro) {
  g_return_if_fail(GTK_IS_LABEL(label));
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, amount, kcur, euro);
  const char *color = (amount != 0 && PREFS->CustomColors) ? jv_amount_color_get(amount) : nullptr;
  jv_label_color_text_set(label, buf, color);
}
