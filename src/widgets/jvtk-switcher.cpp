/*
 * Keeps a row or column of radio buttons as one group and turns GTK's per-button "toggled" signals
 * into a single "changed" signal with an index. The setup functions append buttons through
 * switcher_button_add, which joins each to the group of the first and connects the shared handler.
 * A user's pick reaches jvtk_switcher_cb_toggled, which stores the new index and then emits.
 * Setting the index from code takes another path, with that handler blocked, so it stays silent.
 * The cached index must therefore be updated on both paths.
 */
#include "widgets/jvtk-switcher.h"

#include <glib/gi18n.h>

#include "widgets/ui-widgets.h"

struct _JvtkSwitcherPrivate {
  GtkWidget *first;  // the group is reached through it
  // Cached index in creation order, which jvtk_switcher_get_active reads without looking at the
  // buttons.
  gint active;
};

enum { SIGNAL_CHANGED, SIGNAL_COUNT };
static guint switcher_signals[SIGNAL_COUNT];

G_DEFINE_TYPE_WITH_PRIVATE(JvtkSwitcher, jvtk_switcher, GTK_TYPE_BOX)

namespace {

GSList *switcher_group(JvtkSwitcher *switcher) {
  GtkWidget *first = switcher->priv->first;
  return first ? gtk_radio_button_get_group(GTK_RADIO_BUTTON(first)) : nullptr;
}

// The group lists the newest button first.
GtkWidget *jvtk_switcher_get_nth(JvtkSwitcher *switcher, gint index) {
  GSList *group = switcher_group(switcher);
  const gint n = static_cast<gint>(g_slist_length(group));
  if (index < 0 || index >= n) return nullptr;
  // GTK prepends each new button to the group, so creation order is read from the end: with 3
  // buttons, index 0 sits at list position 2 and index 2 at position 0.
  return GTK_WIDGET(g_slist_nth_data(group, static_cast<guint>(n - 1 - index)));
}

// Index of the first active button in creation order; -1 when none.
gint jvtk_switcher_get_group_index(JvtkSwitcher *switcher) {
  GSList *group = switcher_group(switcher);
  const gint n = static_cast<gint>(g_slist_length(group));
  for (gint i = 0; i < n; ++i) {
    auto *button = GTK_TOGGLE_BUTTON(g_slist_nth_data(group, static_cast<guint>(n - 1 - i)));
    if (gtk_toggle_button_get_active(button)) return i;
  }
  return -1;
}

void jvtk_switcher_cb_toggled(GtkToggleButton *button, gpointer data) {
  JvtkSwitcher *switcher = JVTK_SWITCHER(data);
  // One pick toggles two buttons, the one going off and the one coming on. Ignoring the first
  // keeps a pick from being reported twice.
  if (!gtk_toggle_button_get_active(button)) return;
  const gint b = jvtk_switcher_get_group_index(switcher);
  if (b == switcher->priv->active) return;
  // Stored before the signal goes out, so a "changed" handler that asks for the active index gets
  // the new one.
  switcher->priv->active = b;
  g_signal_emit(switcher, switcher_signals[SIGNAL_CHANGED], 0);
}

void jvtk_switcher_set_nth_active(JvtkSwitcher *switcher, gint index) {
  GtkWidget *target = jvtk_switcher_get_nth(switcher, index);
  if (!target) return;
  // Activating one radio button also switches off another, so the handler is blocked on the whole
  // group, not just on the target.
  for (GSList *l = switcher_group(switcher); l; l = l->next)
    g_signal_handlers_block_by_func(l->data, reinterpret_cast<gpointer>(jvtk_switcher_cb_toggled), switcher);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(target), TRUE);
  for (GSList *l = switcher_group(switcher); l; l = l->next)
    g_signal_handlers_unblock_by_func(l->data, reinterpret_cast<gpointer>(jvtk_switcher_cb_toggled), switcher);
  // The blocked handler could not record the index, so it is stored here.
  switcher->priv->active = index;
}

GtkWidget *switcher_button_add(JvtkSwitcher *switcher, gboolean buttons) {
  GtkWidget *first = switcher->priv->first;
  GtkWidget *button =
      first ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(first)) : gtk_radio_button_new(nullptr);
  // The first button starts the group and GTK creates it active, which agrees with the initial
  // index 0. Later buttons join it inactive. A further setup call extends the same group and its
  // numbering.
  if (!first) switcher->priv->first = button;
  if (buttons) gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(button), FALSE);
  gtk_box_pack_start(GTK_BOX(switcher), button, FALSE, FALSE, 0);
  g_signal_connect(button, "toggled", G_CALLBACK(jvtk_switcher_cb_toggled), switcher);
  return button;
}

void switcher_style_set(JvtkSwitcher *switcher, gboolean buttons) {
  if (!buttons) return;
  GtkStyleContext *context = gtk_widget_get_style_context(GTK_WIDGET(switcher));
  gtk_style_context_add_class(context, GTK_STYLE_CLASS_LINKED);
  gtk_style_context_add_class(context, GTK_STYLE_CLASS_RAISED);
}

}  // namespace

static void jvtk_switcher_destroy(GtkWidget *object) {
  g_return_if_fail(object != NULL);
  g_return_if_fail(JVTK_IS_SWITCHER(object));
  GTK_WIDGET_CLASS(jvtk_switcher_parent_class)->destroy(object);
}

static void jvtk_switcher_class_init(JvtkSwitcherClass *klass) {
  GTK_WIDGET_CLASS(klass)->destroy = jvtk_switcher_destroy;
  switcher_signals[SIGNAL_CHANGED] =
      ui_signal_new_notify("changed", G_TYPE_FROM_CLASS(klass), G_STRUCT_OFFSET(JvtkSwitcherClass, changed));
}

static void jvtk_switcher_init(JvtkSwitcher *switcher) {
  switcher->priv = static_cast<JvtkSwitcherPrivate *>(jvtk_switcher_get_instance_private(switcher));
  switcher->priv->first = nullptr;
  switcher->priv->active = 0;
}

GtkWidget *jvtk_switcher_new(GtkOrientation orientation) {
  return GTK_WIDGET(g_object_new(JVTK_TYPE_SWITCHER, "orientation", orientation, nullptr));
}

void jvtk_switcher_setup(JvtkSwitcher *switcher, const char *const *labels, gboolean buttons) {
  g_return_if_fail(JVTK_IS_SWITCHER (switcher));
  g_return_if_fail(labels != nullptr && labels[0] != nullptr);
  for (int i = 0; labels[i]; ++i) {
    GtkWidget *button = switcher_button_add(switcher, buttons);
    // An empty label skips the translation, because gettext answers an empty string with the
    // catalogue's header text.
    gtk_button_set_label(GTK_BUTTON(button), *labels[i] ? _(labels[i]) : "");
  }
  switcher_style_set(switcher, buttons);
}

void jvtk_switcher_setup_with_icons(JvtkSwitcher *switcher, const KeyIconLabel *rows, gboolean buttons) {
  g_return_if_fail(JVTK_IS_SWITCHER (switcher));
  g_return_if_fail(rows != nullptr);
  const int n = ui_keyiconlabel_count(rows);
  // At least one button is made: a count of 0 still uses row 0, whose missing icon or label is
  // then simply left out.
  for (int i = 0; i < (n > 0 ? n : 1); ++i) {
    GtkWidget *button = switcher_button_add(switcher, buttons);
    if (rows[i].iconname)
      gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name(rows[i].iconname, GTK_ICON_SIZE_BUTTON));
    if (rows[i].label && *rows[i].label) ui_widget_set_tooltip_name(button, _(rows[i].label));
  }
  switcher_style_set(switcher, buttons);
}

gint jvtk_switcher_get_active(JvtkSwitcher *switcher) {
  g_return_val_if_fail(JVTK_IS_SWITCHER (switcher), 0);
  return switcher->priv->active;
}

void jvtk_switcher_set_active(JvtkSwitcher *switcher, gint index) {
  g_return_if_fail(JVTK_IS_SWITCHER (switcher));
  jvtk_switcher_set_nth_active(switcher, index);
}

void jvtk_switcher_set_nth_sensitive(JvtkSwitcher *switcher, gint index, gboolean sensitive) {
  g_return_if_fail(JVTK_IS_SWITCHER (switcher));
  // Sensitivity does not touch the selection: an active button that is disabled stays active. An
  // index outside the group is ignored.
  if (GtkWidget *button = jvtk_switcher_get_nth(switcher, index)) gtk_widget_set_sensitive(button, sensitive);
}
