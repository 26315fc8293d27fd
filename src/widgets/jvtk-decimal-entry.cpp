/*
 * Lets the user type an amount or a short sum and keeps the last readable result as a rounded
 * number. Inserted text is filtered first; each change of the text then only marks whether it can
 * be read. Enter or leaving the field parses the text again and stores the result. Storing rounds
 * the number, rewrites the text with the insert and changed handlers blocked, and emits
 * "value-changed" if the number differs.
 */
#include "widgets/jvtk-decimal-entry.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/jv-utils.h"
#include "widgets/ui-widgets.h"

namespace {

// The mask matches the 10-bit field digits, so the count stays within 0 to 1023.
constexpr guint DIGITS_MASK = 0x3FF;

}  // namespace

typedef struct {
  GtkWidget *entry;
  // 1 when the last applied text was a single number with a leading sign, so "+5" can be told from
  // "5". Setting the value from code leaves it as it is.
  gint forcedsign;
  // Tells whether the text now in the entry can be read. The stored value stays usable while this
  // is 0.
  gint valid;
  // Already rounded to digits, since after creation only decimal_entry_store writes it.
  gdouble value;
  guint16 digits : 10;
  gulong hid_insert;
  gulong hid_changed;
} JvtkDecimalEntryPrivate;

enum { SIGNAL_VALUE_CHANGED, SIGNAL_COUNT };
static guint decimal_entry_signals[SIGNAL_COUNT];

G_DEFINE_TYPE_WITH_PRIVATE(JvtkDecimalEntry, jvtk_decimal_entry, GTK_TYPE_ENTRY)

namespace {

JvtkDecimalEntryPrivate *priv_of(JvtkDecimalEntry *entry) {
  return static_cast<JvtkDecimalEntryPrivate *>(jvtk_decimal_entry_get_instance_private(entry));
}

bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// An operand is an optional sign, then digits with at most one '.' and,
// when digits > 0, at most that many decimals. It is read in the C locale
// and must be used whole. A sign or a point without digits, as typing "-5"
// or ".5" begins, is 0.
bool operand_read(const char *begin, const char *end, guint digits, double *out) {
  const std::string text(begin, end);
  size_t k = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  int numerals = 0, dots = 0;
  guint decimals = 0;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '.') {
      if (++dots > 1) return false;
    } else if (g_ascii_isdigit(c)) {
      ++numerals;
      if (dots) ++decimals;
    } else {
      return false;
    }
  }
  // With 2 digits "1.234" is refused, not rounded. With 0 digits there is no limit here: "1.5" is
  // read as 1.5 and rounded when it is stored.
  if (digits > 0 && decimals > digits) return false;
  if (numerals == 0) {
    *out = 0;
    return true;
  }
  char *stop = nullptr;
  const double v = g_ascii_strtod(text.c_str(), &stop);
  // A very long run of digits overflows to infinity and is refused here.
  if (!stop || *stop != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Applies the pending operator; a division by zero is refused.
bool combine(double *result, char op, double number) {
  switch (op) {
    case '+': *result += number; break;
    case '-': *result -= number; break;
    case '*': *result *= number; break;
    case '/':
      if (number == 0) return false;
      *result /= number;
      break;
    // No operator is pending before the first operand, which simply becomes the result.
    default: *result = number; break;
  }
  return std::isfinite(*result);
}

void decimal_entry_show(JvtkDecimalEntry *self) {
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  // The C locale's point, whatever the numeric locale, so the text reads back.
  char format[16];
  g_snprintf(format, sizeof format, "%%.%uf", static_cast<unsigned>(priv->digits));
  std::vector<char> buf(priv->digits + 64u);
  g_ascii_formatd(buf.data(), static_cast<gint>(buf.size()), format, priv->value);
  // Setting the text emits the same signals as typing. Unblocked, it would pass through the insert
  // filter and be parsed again.
  g_signal_handler_block(self, priv->hid_insert);
  g_signal_handler_block(self, priv->hid_changed);
  gtk_entry_set_text(GTK_ENTRY(self), buf.data());
  gtk_editable_set_position(GTK_EDITABLE(self), 0);
  g_signal_handler_unblock(self, priv->hid_changed);
  g_signal_handler_unblock(self, priv->hid_insert);
  // What the widget shows is always readable.
  priv->valid = 1;
  gtk_style_context_remove_class(gtk_widget_get_style_context(GTK_WIDGET(self)), GTK_STYLE_CLASS_ERROR);
}

void decimal_entry_store(JvtkDecimalEntry *self, double value) {
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  double rounded = jv_amount_round(value, priv->digits);
  if (rounded == 0) rounded = 0;  // no "-0.00"
  const bool changed = rounded != priv->value;
  priv->value = rounded;
  // The text is rewritten even when the number is the same, so "1+1" turns into "2.00" over a
  // stored 2. It comes before the signal, so listeners find text and value in agreement.
  decimal_entry_show(self);
  if (changed) g_signal_emit(self, decimal_entry_signals[SIGNAL_VALUE_CHANGED], 0);
}

void decimal_entry_validity_set(JvtkDecimalEntry *self, gint valid) {
  priv_of(self)->valid = valid;
  GtkStyleContext *context = gtk_widget_get_style_context(GTK_WIDGET(self));
  if (valid)
    gtk_style_context_remove_class(context, GTK_STYLE_CLASS_ERROR);
  else
    gtk_style_context_add_class(context, GTK_STYLE_CLASS_ERROR);
}

// Text that cannot be read is never applied: the value stays.
void decimal_entry_apply(JvtkDecimalEntry *self) {
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  const char *text = gtk_entry_get_text(GTK_ENTRY(self));
  gint valid = 0, is_expression = 0;
  const double value = _parse_amount_test(text, priv->digits, &valid, &is_expression);
  if (!valid) {
    decimal_entry_validity_set(self, 0);
    return;
  }
  // "-5" gives 1, while "5" and the sum "-5+2" give 0. An empty text is readable as 0 and also
  // gives 0.
  priv->forcedsign = (!is_expression && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  decimal_entry_store(self, value);
}

// The characters a typed key may add: digits, '.', and the operators; ','
// becomes '.'.
void filter_chars(const char *text, size_t len, std::string &out) {
  for (size_t i = 0; i < len; ++i) {
    const char c = text[i] == ',' ? '.' : text[i];
    // In ASCII this range holds * + , - . / and the digits, and the comma has already been
    // replaced. Bytes of non-ASCII characters fall outside it.
    if (c >= '*' && c <= '9') out += c;
  }
}

void jvtk_decimal_entry_cb_insert_text(GtkEditable *editable, gchar *text, gint length, gint *position,
                                       gpointer) {
  auto *self = JVTK_DECIMAL_ENTRY(editable);
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  const size_t len = length < 0 ? strlen(text) : static_cast<size_t>(length);
  std::string accepted;
  // The length counts bytes, so a single non-ASCII character takes the longer branch.
  if (len == 1) {
    filter_chars(text, len, accepted);
  } else if (len > 1) {
    // A pasted sum keeps its operators; a pasted number loses its grouping
    // and its decimal separator becomes '.'.
    const char *p = text;
    const char *end = text + len;
    if (*p == '+' || *p == '-') ++p;
    int operators = 0;
    // The count starts after a leading sign and one more character, so "-5" is a plain number and
    // "-5+2" a sum.
    for (const char *q = p + 1; q < end; ++q) operators += is_operator(*q);
    if (operators > 0)
      filter_chars(text, len, accepted);
    else
      accepted = jv_amount_text_normalize(std::string(text, len).c_str(), static_cast<int>(priv->digits));
  }
  // The accepted text goes in through a nested insertion that also advances the position. The
  // block keeps this handler from calling itself.
  g_signal_handler_block(editable, priv->hid_insert);
  if (!accepted.empty())
    gtk_editable_insert_text(editable, accepted.c_str(), static_cast<gint>(accepted.size()), position);
  g_signal_handler_unblock(editable, priv->hid_insert);
  // Stops the outer insertion; otherwise the raw text would be added as well.
  g_signal_stop_emission_by_name(editable, "insert-text");
}

void jvtk_decimal_entry_cb_changed(GtkEditable *editable, gpointer) {
  auto *self = JVTK_DECIMAL_ENTRY(editable);
  gint valid = 0;
  // Only the marking changes while typing; the value waits for Enter or for the focus to leave.
  // "12/" counts as readable, "12/0" does not.
  _parse_amount_test(gtk_entry_get_text(GTK_ENTRY(self)), priv_of(self)->digits, &valid, nullptr);
  decimal_entry_validity_set(self, valid);
}

void jvtk_decimal_entry_cb_activate(GtkEntry *entry, gpointer) { decimal_entry_apply(JVTK_DECIMAL_ENTRY(entry)); }

gboolean jvtk_decimal_entry_cb_focus_in(GtkWidget *widget, GdkEventFocus *, gpointer) {
  auto *self = JVTK_DECIMAL_ENTRY(widget);
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  // Only a readable zero is cleared for typing. Unreadable text stays, so that it can be
  // corrected.
  if (!priv->valid || priv->value != 0) return TRUE;
  gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
  // With the handlers blocked, value and validity stay as they are. Leaving the field untouched
  // applies the empty text, which reads as 0 and brings back "0.00".
  g_signal_handler_block(self, priv->hid_insert);
  g_signal_handler_block(self, priv->hid_changed);
  gtk_entry_set_text(GTK_ENTRY(widget), "");
  g_signal_handler_unblock(self, priv->hid_changed);
  g_signal_handler_unblock(self, priv->hid_insert);
  return FALSE;
}

gboolean jvtk_decimal_entry_cb_focus_out(GtkWidget *widget, GdkEventFocus *, gpointer) {
  decimal_entry_apply(JVTK_DECIMAL_ENTRY(widget));
  return FALSE;
}

}  // namespace

static void jvtk_decimal_entry_class_init(JvtkDecimalEntryClass *klass) {
  decimal_entry_signals[SIGNAL_VALUE_CHANGED] = ui_signal_new_notify(
      "value-changed", G_TYPE_FROM_CLASS(klass), G_STRUCT_OFFSET(JvtkDecimalEntryClass, value_changed));
}

static void jvtk_decimal_entry_init(JvtkDecimalEntry *self) {
  JvtkDecimalEntryPrivate *priv = priv_of(self);
  priv->entry = GTK_WIDGET(self);
  priv->forcedsign = 0;
  priv->valid = 1;
  priv->value = 0;
  priv->digits = 2;
  gtk_entry_set_alignment(GTK_ENTRY(self), 1.0);
  priv->hid_insert = g_signal_connect(self, "insert-text", G_CALLBACK(jvtk_decimal_entry_cb_insert_text), nullptr);
  priv->hid_changed = g_signal_connect(self, "changed", G_CALLBACK(jvtk_decimal_entry_cb_changed), nullptr);
  g_signal_connect(self, "activate", G_CALLBACK(jvtk_decimal_entry_cb_activate), nullptr);
  // Connected after the default handler, so that GtkEntry has finished its own focus work before
  // the text is changed.
  g_signal_connect_after(self, "focus-in-event", G_CALLBACK(jvtk_decimal_entry_cb_focus_in), nullptr);
  g_signal_connect_after(self, "focus-out-event", G_CALLBACK(jvtk_decimal_entry_cb_focus_out), nullptr);
}

GtkWidget *jvtk_decimal_entry_new(GtkWidget *label) {
  GtkWidget *entry = GTK_WIDGET(g_object_new(JVTK_TYPE_DECIMAL_ENTRY, nullptr));
  // Shown here: the entry's buffer is set after the instance is initialised.
  decimal_entry_show(JVTK_DECIMAL_ENTRY(entry));
  ui_label_set_mnemonic_widget(label, entry);
  return entry;
}

gdouble jvtk_decimal_entry_get_value(JvtkDecimalEntry *decimalentry) {
  g_return_val_if_fail(JVTK_IS_DECIMAL_ENTRY (decimalentry), 0);
  return priv_of(decimalentry)->value;
}

gint jvtk_decimal_entry_get_forcedsign(JvtkDecimalEntry *decimalentry) {
  g_return_val_if_fail(JVTK_IS_DECIMAL_ENTRY (decimalentry), 0);
  return priv_of(decimalentry)->forcedsign;
}

gint jvtk_decimal_entry_get_valid(JvtkDecimalEntry *decimalentry) {
  g_return_val_if_fail(JVTK_IS_DECIMAL_ENTRY (decimalentry), 0);
  return priv_of(decimalentry)->valid;
}

// Emits "value-changed" as typed input does, provided that the rounded value differs from the
// stored one.
void jvtk_decimal_entry_set_value(JvtkDecimalEntry *decimalentry, gdouble value) {
  g_return_if_fail(JVTK_IS_DECIMAL_ENTRY (decimalentry));
  decimal_entry_store(decimalentry, value);
}

void jvtk_decimal_entry_set_digits(JvtkDecimalEntry *decimalentry, guint digits) {
  g_return_if_fail(JVTK_IS_DECIMAL_ENTRY (decimalentry));
  JvtkDecimalEntryPrivate *priv = priv_of(decimalentry);
  priv->digits = static_cast<guint16>(digits & DIGITS_MASK);
  // Rounds the stored value again, which may emit "value-changed". Lost decimals don't return:
  // 1.23 with 1 digit becomes 1.2, and going back to 2 digits shows 1.20.
  decimal_entry_store(decimalentry, priv->value);
}

// Works strictly from left to right, without precedence: in "2+3*4" the '+' stores 2, the '*' adds
// 3 to make 5, and the end multiplies by 4 to give 20. A failure returns 0, which is also a proper
// result, so callers need valid to tell them apart.
gdouble _parse_amount_test(const gchar *string, guint digits, gint *valid, gint *is_expression) {
  g_return_val_if_fail(string != NULL, 0);
  double result = 0, number = 0;
  char pending = 0;
  // A blank is no digit, so a sign at the start belongs to the first operand.
  char prev = ' ';
  const char *start = string;
  bool ok = true;
  gint expression = 0;
  const char *p = string;
  for (; *p && ok; ++p) {
    const char c = *p;
    const bool mul_div = c == '/' || c == '*';
    // Refuses "2+*3" and "2**3". A sign after an operator passes, so "2*-3" gives -6.
    if ((c == '.' && prev == '.') || (mul_div && (prev == '/' || prev == '*' || prev == '+' || prev == '-'))) {
      ok = false;
      break;
    }
    // Only an operator right after a digit ends an operand; any other sign stays in the text of
    // the operand being read.
    if (g_ascii_isdigit(prev) && is_operator(c)) {
      expression = 1;
      ok = operand_read(start, p, digits, &number) && combine(&result, pending, number);
      // The operator just met waits for its right operand, while combine has applied the one
      // before it.
      pending = c;
      start = p + 1;
    }
    prev = c;
  }
  // An empty last operand (an empty text, or one ending with an operator)
  // ends the sum.
  if (ok && *start) ok = operand_read(start, start + strlen(start), digits, &number) && combine(&result, pending, number);
  if (valid) *valid = ok ? 1 : 0;
  if (is_expression) *is_expression = expression;
  return ok ? result : 0;
}
