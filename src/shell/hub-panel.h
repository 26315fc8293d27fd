// Pieces the home panels share: a list in a framed scrolled window, the
// small bar below a panel, its menu button and the menus from tables.
#pragma once

#include <initializer_list>

#include <gtk/gtk.h>

// A vertical box with margins (top, end, bottom, start) holding the view in
// an expanding framed scrolled window; with inner, the scrolled window sits
// in an expanding inner box, given back there.
GtkWidget *hub_panel_list_new(GtkWidget *view, int top, int end, int bottom, int start, GtkWidget **inner);

// The bar below a panel (spacing 12, style class "inline-toolbar").
GtkWidget *hub_panel_bar_new();

// A menu button pointing up, aligned to the end, showing the icon, with the
// menu and the actions inserted as "actions"; the tooltip says what the
// menu holds.
GtkWidget *hub_panel_menu_button_new(const char *icon, const char *tooltip, GMenuModel *menu, GActionGroup *actions);

struct HubMenuItem {
  const char *label;  // untranslated
  const char *action;
};
struct HubMenuSection {
  const char *title;  // untranslated, or NULL
  std::initializer_list<HubMenuItem> items;
};
// A menu of sections; the caller owns it.
GMenuModel *hub_panel_menu_new(std::initializer_list<HubMenuSection> sections);
