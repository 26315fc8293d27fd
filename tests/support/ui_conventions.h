// The desktop's conventions, read off a shown window or dialog: unique
// mnemonics among its visible controls, a tooltip and an accessible name on
// every icon-only button, a default response, Escape answering a dialog,
// and a size that fits a small screen with the action area inside it.
// Each check returns what it found wrong, one line per fault (empty: none).
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/gui_shot.h"
#include "support/key_event.h"

// Every widget below root, internal children included, in tree order.
inline void ui_conv_walk(GtkWidget *root, const std::function<void(GtkWidget *)> &fn) {
  fn(root);
  if (!GTK_IS_CONTAINER(root)) return;
  std::vector<GtkWidget *> children;
  gtk_container_forall(
      GTK_CONTAINER(root), [](GtkWidget *w, gpointer data) { static_cast<std::vector<GtkWidget *> *>(data)->push_back(w); },
      &children);
  for (GtkWidget *child : children) ui_conv_walk(child, fn);
}

inline void ui_conv_settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(2000);
  }
  while (gtk_events_pending()) gtk_main_iteration();
}

inline bool ui_conv_has_ancestor(GtkWidget *w, GType type, GtkWidget *stop) {
  for (GtkWidget *p = gtk_widget_get_parent(w); p && p != stop; p = gtk_widget_get_parent(p))
    if (G_TYPE_CHECK_INSTANCE_TYPE(p, type)) return true;
  return false;
}

// Parts of the toolkit's own composite widgets, which it names itself.
inline bool ui_conv_toolkit_internal(GtkWidget *w, GtkWidget *top) {
  return ui_conv_has_ancestor(w, GTK_TYPE_FILE_CHOOSER_WIDGET, top) || ui_conv_has_ancestor(w, GTK_TYPE_COMBO_BOX, top) ||
         GTK_IS_TREE_VIEW(gtk_widget_get_parent(w)) || GTK_IS_TOOLBAR(gtk_widget_get_parent(w));
}

// Mnemonic letters that more than one visible label of the window uses.
inline std::vector<std::string> ui_conv_mnemonic_clashes(GtkWidget *top) {
  std::map<guint, std::vector<std::string>> by_key;
  ui_conv_walk(top, [&](GtkWidget *w) {
    if (!GTK_IS_LABEL(w) || !gtk_widget_get_mapped(w) || !gtk_label_get_use_underline(GTK_LABEL(w))) return;
    const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(w));
    if (key == GDK_KEY_VoidSymbol) return;
    by_key[gdk_keyval_to_lower(key)].push_back(gtk_label_get_label(GTK_LABEL(w)));
  });
  std::vector<std::string> out;
  for (const auto &[key, labels] : by_key) {
    if (labels.size() < 2) continue;
    std::string line = std::string("mnemonic '") + gdk_keyval_name(key) + "':";
    for (const std::string &l : labels) line += " \"" + l + "\"";
    out.push_back(line);
  }
  return out;
}

// The same over every page of the window's notebooks and stacks, each page
// shown in turn (the shown page is put back).
inline std::vector<std::string> ui_conv_mnemonic_clashes_all_pages(GtkWidget *top) {
  std::vector<std::string> out = ui_conv_mnemonic_clashes(top);
  std::vector<GtkWidget *> books;
  ui_conv_walk(top, [&](GtkWidget *w) {
    if ((GTK_IS_NOTEBOOK(w) || GTK_IS_STACK(w)) && gtk_widget_get_mapped(w)) books.push_back(w);
  });
  auto add = [&out](const std::vector<std::string> &found) {
    for (const std::string &f : found)
      if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  for (GtkWidget *book : books) {
    // An assistant's pages are its own outermost notebook's: each page is
    // checked as the assistant shows it.
    if (GTK_IS_ASSISTANT(top) && GTK_IS_NOTEBOOK(book) && !ui_conv_has_ancestor(book, GTK_TYPE_NOTEBOOK, top)) continue;
    if (GTK_IS_NOTEBOOK(book)) {
      GtkNotebook *nb = GTK_NOTEBOOK(book);
      const int shown = gtk_notebook_get_current_page(nb);
      for (int p = 0; p < gtk_notebook_get_n_pages(nb); ++p) {
        gtk_notebook_set_current_page(nb, p);
        ui_conv_settle(2);
        add(ui_conv_mnemonic_clashes(top));
      }
      gtk_notebook_set_current_page(nb, shown);
    } else {
      GtkStack *st = GTK_STACK(book);
      GtkWidget *shown = gtk_stack_get_visible_child(st);
      g_autoptr(GList) pages = gtk_container_get_children(GTK_CONTAINER(st));
      for (GList *l = pages; l; l = l->next) {
        gtk_stack_set_visible_child(st, GTK_WIDGET(l->data));
        ui_conv_settle(2);
        add(ui_conv_mnemonic_clashes(top));
      }
      if (shown) gtk_stack_set_visible_child(st, shown);
    }
    ui_conv_settle(2);
  }
  return out;
}

// A visible text on a label below the widget.
inline bool ui_conv_shows_text(GtkWidget *w) {
  bool found = false;
  ui_conv_walk(w, [&](GtkWidget *c) {
    if (GTK_IS_LABEL(c) && gtk_widget_get_mapped(c) && *gtk_label_get_text(GTK_LABEL(c))) found = true;
  });
  return found;
}

inline std::string ui_conv_button_describe(GtkWidget *b) {
  std::string d = G_OBJECT_TYPE_NAME(b);
  ui_conv_walk(b, [&](GtkWidget *c) {
    if (!GTK_IS_IMAGE(c)) return;
    const char *icon = nullptr;
    if (gtk_image_get_storage_type(GTK_IMAGE(c)) == GTK_IMAGE_ICON_NAME) gtk_image_get_icon_name(GTK_IMAGE(c), &icon, nullptr);
    if (icon) d += std::string(" ") + icon;
  });
  return d;
}

// Icon-only buttons without a tooltip or without an accessible name of
// their own ("Menu" is the toolkit's word for every menu button).
inline std::vector<std::string> ui_conv_unnamed_buttons(GtkWidget *top) {
  std::vector<std::string> out;
  ui_conv_walk(top, [&](GtkWidget *w) {
    if (!GTK_IS_BUTTON(w) || !gtk_widget_get_mapped(w) || ui_conv_toolkit_internal(w, top)) return;
    if (ui_conv_shows_text(w)) return;
    AtkObject *acc = gtk_widget_get_accessible(w);
    // A control with a caption is named by it.
    g_autoptr(AtkRelationSet) relations = atk_object_ref_relation_set(acc);
    if (relations && atk_relation_set_contains(relations, ATK_RELATION_LABELLED_BY)) return;
    g_autofree gchar *tip = gtk_widget_get_tooltip_text(w);
    // A tool item carries the tooltip of its button.
    for (GtkWidget *p = gtk_widget_get_parent(w); !tip && p && p != top; p = gtk_widget_get_parent(p))
      if (GTK_IS_TOOL_ITEM(p)) tip = gtk_widget_get_tooltip_text(p);
    const char *name = atk_object_get_name(acc);
    const std::string n = name ? name : "";
    if (!tip || !*tip) out.push_back("no tooltip: " + ui_conv_button_describe(w));
    if (n.empty() || n == "Menu") out.push_back("no accessible name: " + ui_conv_button_describe(w) + " (\"" + n + "\")");
  });
  return out;
}

// The window's default response button is that of the response.
inline std::vector<std::string> ui_conv_default_response(GtkDialog *dialog, int response) {
  GtkWidget *want = gtk_dialog_get_widget_for_response(dialog, response);
  GtkWidget *got = gtk_window_get_default_widget(GTK_WINDOW(dialog));
  if (want && got == want) return {};
  std::string had = got && GTK_IS_BUTTON(got) && gtk_button_get_label(GTK_BUTTON(got)) ? gtk_button_get_label(GTK_BUTTON(got))
                                                                                     : (got ? "?" : "none");
  return {"default response is not " + std::to_string(response) + " (default: " + had + ")"};
}

// Whether the key asks the window to close: its close request is caught
// and stopped, so the window stays for the checks after.
inline bool ui_conv_key_closes(GtkWidget *window, guint keyval, GdkModifierType state) {
  int asked = 0;
  const gulong id = g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer n) -> gboolean {
                                       ++*static_cast<int *>(n);
                                       return TRUE;
                                     }),
                                     &asked);
  test_key_send(window, keyval, state);
  ui_conv_settle(3);
  g_signal_handler_disconnect(window, id);
  return asked > 0;
}

// Shrinks the window to the screen size and checks that it got there with
// every action button inside.
inline std::vector<std::string> ui_conv_fits(GtkWidget *window, int width, int height) {
  std::vector<std::string> out;
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window), &w, &h);
  gtk_window_resize(GTK_WINDOW(window), std::min(w, width), std::min(h, height));
  ui_conv_settle(20);
  const int aw = gtk_widget_get_allocated_width(window), ah = gtk_widget_get_allocated_height(window);
  if (aw > width || ah > height)
    out.push_back("window is " + std::to_string(aw) + "x" + std::to_string(ah) + ", larger than " +
                  std::to_string(width) + "x" + std::to_string(height));
  if (!GTK_IS_DIALOG(window) && !GTK_IS_ASSISTANT(window)) return out;
  ui_conv_walk(window, [&](GtkWidget *b) {
    if (!GTK_IS_BUTTON(b) || !gtk_widget_get_mapped(b)) return;
    GtkWidget *parent = gtk_widget_get_parent(b);
    const bool action = GTK_IS_BUTTON_BOX(parent) || (GTK_IS_DIALOG(window) && gtk_dialog_get_response_for_widget(
                                                                                   GTK_DIALOG(window), b) != GTK_RESPONSE_NONE);
    if (!action) return;
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(b, window, 0, 0, &x, &y);
    const int right = x + gtk_widget_get_allocated_width(b), bottom = y + gtk_widget_get_allocated_height(b);
    if (x < 0 || y < 0 || right > std::min(aw, width) || bottom > std::min(ah, height)) {
      const char *label = gtk_button_get_label(GTK_BUTTON(b));
      out.push_back(std::string("button \"") + (label ? label : "?") + "\" lies outside the screen at " +
                    std::to_string(x) + "," + std::to_string(y));
    }
  });
  return out;
}
