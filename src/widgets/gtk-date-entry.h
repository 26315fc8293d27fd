// The date field: a linked entry and arrow button whose popover holds a
// calendar and a "Today" button. It takes a date typed in the locale's
// order, with month names of the locale, a day alone or a day and a month
// (in the current year); text that gives no single date of the range keeps
// the previous date and shows the style class "warning". The arrow keys
// step the date; it stays between 1 January 1900 and 31 December 2200 and
// is shown with a four-digit year. Emits "changed" whenever the day
// changes. Dates are day numbers (GLib's Julian days).
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define GTK_TYPE_DATE_ENTRY (gtk_date_entry_get_type())
#define GTK_DATE_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GTK_TYPE_DATE_ENTRY, GtkDateEntry))
#define GTK_DATE_ENTRY_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), GTK_TYPE_DATE_ENTRY, GtkDateEntryClass))
#define GTK_IS_DATE_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), GTK_TYPE_DATE_ENTRY))
#define GTK_IS_DATE_ENTRY_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), GTK_TYPE_DATE_ENTRY))
#define GTK_DATE_ENTRY_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), GTK_TYPE_DATE_ENTRY, GtkDateEntryClass))

typedef struct _GtkDateEntry GtkDateEntry;
typedef struct _GtkDateEntryClass GtkDateEntryClass;
typedef struct _GtkDateEntryPrivate GtkDateEntryPrivate;

struct _GtkDateEntry {
  GtkBox box;
  GtkDateEntryPrivate *priv;
};

struct _GtkDateEntryClass {
  GtkBoxClass parent_class;
  void (*changed)(GtkDateEntry *dateentry);
};

GType gtk_date_entry_get_type(void);

// A given label gets the inner entry as its mnemonic widget.
GtkWidget *gtk_date_entry_new(GtkWidget *label);
// A day number above 0 becomes the date; 0 sets today.
void gtk_date_entry_set_date(GtkDateEntry *dateentry, guint32 julian);
guint32 gtk_date_entry_get_date(GtkDateEntry *dateentry);
// 1 marks the entry with the style class "error" (an inverted range);
// any other value removes it.
void gtk_date_entry_set_error(GtkDateEntry *dateentry, gint flag);

G_END_DECLS
