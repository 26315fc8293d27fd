// The button beside a tags entry: its popover lists every tag, and choosing
// one adds its name to the entry's text.
#pragma once

#include <gtk/gtk.h>

// The menu button for the entry; the caller packs both and reads the entry.
GtkWidget *ui_tag_popover_new(GtkWidget *entry);

// Appends the tag name after one blank unless the entry already holds it as
// a whole blank-separated word (ignoring case, as tag names do); an empty
// name changes nothing.
void ui_tag_entry_append_name(GtkWidget *entry, const char *name);
