// A one-of-several choice: a row or column of linked radio buttons built
// from labels or icons, read and set by index (creation order, from 0).
// Emits "changed" when the user picks another button.
#pragma once

#include <gtk/gtk.h>

#include "core/key-labels.h"

G_BEGIN_DECLS

#define JVTK_TYPE_SWITCHER (jvtk_switcher_get_type())
#define JVTK_SWITCHER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), JVTK_TYPE_SWITCHER, JvtkSwitcher))
#define JVTK_SWITCHER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), JVTK_TYPE_SWITCHER, JvtkSwitcherClass))
#define JVTK_IS_SWITCHER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), JVTK_TYPE_SWITCHER))
#define JVTK_IS_SWITCHER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), JVTK_TYPE_SWITCHER))
#define JVTK_SWITCHER_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), JVTK_TYPE_SWITCHER, JvtkSwitcherClass))

typedef struct _JvtkSwitcher JvtkSwitcher;
typedef struct _JvtkSwitcherClass JvtkSwitcherClass;
typedef struct _JvtkSwitcherPrivate JvtkSwitcherPrivate;

struct _JvtkSwitcher {
  GtkBox box;
  JvtkSwitcherPrivate *priv;
};

struct _JvtkSwitcherClass {
  GtkBoxClass parent_class;
  void (*changed)(JvtkSwitcher *switcher);
};

GType jvtk_switcher_get_type(void);

GtkWidget *jvtk_switcher_new(GtkOrientation orientation);
// One button per untranslated label of the NULL-ended array (at least one).
// With buttons, they are drawn as linked toggle buttons without indicator.
void jvtk_switcher_setup(JvtkSwitcher *switcher, const char *const *labels, gboolean buttons);
// One icon button per row up to the row whose label is NULL, the translated
// label as its tooltip; the rows' keys are not used.
void jvtk_switcher_setup_with_icons(JvtkSwitcher *switcher, const KeyIconLabel *rows, gboolean buttons);
gint jvtk_switcher_get_active(JvtkSwitcher *switcher);
// Activates the button of that index without emitting "changed"; an index
// that names no button changes nothing.
void jvtk_switcher_set_active(JvtkSwitcher *switcher, gint index);
void jvtk_switcher_set_nth_sensitive(JvtkSwitcher *switcher, gint index, gboolean sensitive);

G_END_DECLS
