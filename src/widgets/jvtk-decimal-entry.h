// The entry in which amounts are typed: it lets through the characters of a
// number or of a small sum (+ - * / evaluated left to right), rounds the
// result to its decimal digits and shows it back. Text it cannot read is
// marked with the style class "error" and never applied. Emits
// "value-changed" when the stored value changes.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define JVTK_TYPE_DECIMAL_ENTRY (jvtk_decimal_entry_get_type())
#define JVTK_DECIMAL_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), JVTK_TYPE_DECIMAL_ENTRY, JvtkDecimalEntry))
#define JVTK_DECIMAL_ENTRY_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), JVTK_TYPE_DECIMAL_ENTRY, JvtkDecimalEntryClass))
#define JVTK_IS_DECIMAL_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), JVTK_TYPE_DECIMAL_ENTRY))
#define JVTK_IS_DECIMAL_ENTRY_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), JVTK_TYPE_DECIMAL_ENTRY))
#define JVTK_DECIMAL_ENTRY_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), JVTK_TYPE_DECIMAL_ENTRY, JvtkDecimalEntryClass))

typedef struct _JvtkDecimalEntry JvtkDecimalEntry;
typedef struct _JvtkDecimalEntryClass JvtkDecimalEntryClass;

struct _JvtkDecimalEntry {
  GtkEntry entry;
};

struct _JvtkDecimalEntryClass {
  GtkEntryClass parent_class;
  void (*value_changed)(JvtkDecimalEntry *decimalentry);
};

GType jvtk_decimal_entry_get_type(void);

// Shows "0.00"; a given label gets the entry as its mnemonic widget.
GtkWidget *jvtk_decimal_entry_new(GtkWidget *label);
// The stored value (the text is not read again).
gdouble jvtk_decimal_entry_get_value(JvtkDecimalEntry *decimalentry);
// 1 when the last applied text was a plain number with a leading sign.
gint jvtk_decimal_entry_get_forcedsign(JvtkDecimalEntry *decimalentry);
// 1 when the current text is a valid amount or sum; dialogs refuse OK
// otherwise.
gint jvtk_decimal_entry_get_valid(JvtkDecimalEntry *decimalentry);
// Stores the value rounded to the digits and shows it.
void jvtk_decimal_entry_set_value(JvtkDecimalEntry *decimalentry, gdouble value);
// Keeps the low 10 bits as the number of decimals and stores the value again.
void jvtk_decimal_entry_set_digits(JvtkDecimalEntry *decimalentry, guint digits);

// Evaluates an amount or sum with at most `digits` decimals per operand (no
// limit for 0). Each out pointer may be NULL. Invalid text gives 0.
gdouble _parse_amount_test(const gchar *string, guint digits, gint *valid, gint *is_expression);

G_END_DECLS
