/*
 * Builds the common parts of the home panels: framed list, bar, menu button and menu. The menu and
 * its button are tied by the prefix "actions": items name their action as "actions.print", and the
 * button looks that up in the group inserted under this prefix.
 */
#include "shell/hub-panel.h"

#include <glib/gi18n.h>

#include "widgets/ui-widgets.h"

GtkWidget *hub_panel_list_new(GtkWidget *view, int top, int end, int bottom, int start, GtkWidget **inner) {
  GtkWidget *panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_widget_set_margins(panel, top, end, bottom, start);
  GtkWidget *box = panel;
  if (inner) {
    // The caller can pack more widgets into this box, next to the list and inside the panel's
    // margins.
    box = *inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    ui_box_pack_start_expand(panel, box);
  }
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  ui_box_pack_start_expand(box, scrolled);
  ui_scrolled_set_child(scrolled, view);
  return panel;
}

GtkWidget *hub_panel_bar_new() {
  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "inline-toolbar");
  return bar;
}

GtkWidget *hub_panel_menu_button_new(const char *icon, const char *tooltip, GMenuModel *menu, GActionGroup *actions) {
  GtkWidget *button = gtk_menu_button_new();
  ui_widget_set_tooltip_name(button, tooltip);
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(button), GTK_ARROW_UP);
  gtk_widget_set_halign(button, GTK_ALIGN_END);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU));
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), menu);
  // A different prefix here would leave the menu items without an action, and GTK would show them
  // disabled.
  gtk_widget_insert_action_group(button, "actions", actions);
  return button;
}

GMenuModel *hub_panel_menu_new(std::initializer_list<HubMenuSection> sections) {
  GMenu *menu = g_menu_new();
  for (const HubMenuSection &s : sections) {
    g_autoptr(GMenu) section = g_menu_new();
    // Tables carry labels marked with N_ only; the translation happens here, when the menu is
    // built.
    for (const HubMenuItem &item : s.items) g_menu_append(section, _(item.label), item.action);
    // The menu takes its own reference to the section, so the local one can go at the end of the
    // pass. A null title gives a section without a heading.
    g_menu_append_section(menu, s.title ? _(s.title) : nullptr, G_MENU_MODEL(section));
  }
  return G_MENU_MODEL(menu);
}
