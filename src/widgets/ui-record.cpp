#include "widgets/ui-record.h"

#include <string>

namespace ui_record_detail {

namespace {

// What the widget holds under a record's key; deleting it frees an owned
// record.
struct Slot {
  Slot(GQuark k, void *r, Free f) : key(k), rec(r), free(f) {}
  Slot(const Slot &) = delete;
  Slot &operator=(const Slot &) = delete;
  ~Slot() {
    if (free) free(rec);
  }
  GQuark key;
  void *rec;
  Free free;
};

// Runs when the widget is disposed, after its "destroy" emission. The key goes
// first, so that the record's own destructor finds no record either.
void on_dispose(gpointer data, GObject *object) {
  std::unique_ptr<Slot> slot(static_cast<Slot *>(data));
  g_object_steal_qdata(object, slot->key);
}

}  // namespace

GQuark key_of(const std::type_info &type) {
  return g_quark_from_string((std::string("record:") + type.name()).c_str());
}

void attach(GtkWidget *widget, GQuark key, void *rec, Free free) {
  auto slot = std::make_unique<Slot>(key, rec, free);
  g_return_if_fail(GTK_IS_WIDGET(widget));
  GObject *object = G_OBJECT(widget);
  if (std::unique_ptr<Slot> old{static_cast<Slot *>(g_object_steal_qdata(object, key))})
    g_object_weak_unref(object, on_dispose, old.get());
  g_object_set_qdata(object, key, slot.get());
  g_object_weak_ref(object, on_dispose, slot.release());
}

void *get(GtkWidget *widget, GQuark key) {
  if (!GTK_IS_WIDGET(widget)) return nullptr;
  auto *slot = static_cast<Slot *>(g_object_get_qdata(G_OBJECT(widget), key));
  return slot ? slot->rec : nullptr;
}

}  // namespace ui_record_detail
