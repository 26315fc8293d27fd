// Labels showing coloured texts and amounts.
#include "widgets/jv-label.h"

#include <algorithm>
#include <cmath>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"

namespace {

constexpr double READABLE_CONTRAST = 4.5;

// Relative luminance of an sRGB colour.
double luminance(const GdkRGBA &c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// Gives the same ratio whichever colour comes first, from 1 for equal luminances up to 21 for
// black on white: (1 + 0.05) / (0 + 0.05).
double contrast(const GdkRGBA &a, const GdkRGBA &b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

GdkRGBA background_of(GtkWidget *widget) {
  for (GtkWidget *w = widget; w; w = gtk_widget_get_parent(w)) {
    GtkStyleContext *context = gtk_widget_get_style_context(w);
    GdkRGBA *bg = nullptr;
    // The style context hands out a newly allocated colour, so it is copied to the stack and freed
    // before the loop goes on.
    gtk_style_context_get(context, gtk_style_context_get_state(context), GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &bg,
                          nullptr);
    const GdkRGBA found = bg ? *bg : GdkRGBA{0, 0, 0, 0};
    if (bg) gdk_rgba_free(bg);
    // A background at most half opaque counts as none, and the search goes on with the parent.
    if (found.alpha > 0.5) return found;
  }
  const double base = GLOBALS && GLOBALS->dark_active ? 0.176 : 1.0;
  return {base, base, base, 1};
}

std::string hex_of(const GdkRGBA &c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return take_string(g_strdup_printf("#%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue)));
}

}  // namespace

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
  // A zero amount gets no colour, so it takes the plain text path.
  const char *color = (amount != 0 && PREFS->CustomColors) ? jv_amount_color_get(amount) : nullptr;
  jv_label_color_text_set(label, buf, color);
}

std::string jv_color_readable_on(GtkWidget *widget, const char *color) {
  GdkRGBA c;
  if (!color || !gdk_rgba_parse(&c, color)) return color ? color : "";
  const GdkRGBA bg = background_of(widget);
  if (contrast(c, bg) >= READABLE_CONTRAST) return color;
  // At a luminance of 0.18 both targets just suffice: white gives 1.05 / 0.23, about 4.57, and
  // black 0.23 / 0.05 = 4.6. So the last step, which is the pure target, is readable on either
  // side of the limit.
  const double target = luminance(bg) < 0.18 ? 1.0 : 0.0;
  GdkRGBA mixed = c;
  // Each step moves 5% further, reckoned from the original colour and not from the previous mix.
  for (int step = 1; step <= 20 && contrast(mixed, bg) < READABLE_CONTRAST; step++) {
    const double t = step / 20.0;
    mixed.red = c.red + (target - c.red) * t;
    mixed.green = c.green + (target - c.green) * t;
    mixed.blue = c.blue + (target - c.blue) * t;
  }
  return hex_of(mixed);
}
