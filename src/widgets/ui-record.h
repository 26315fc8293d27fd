// A window's record: the one typed struct of a window, dialog or widget,
// found again from the widget.
//
//   PrefDialog *rec = record_attach(dialog, std::make_unique<PrefDialog>());
//   PrefDialog *same = record_get<PrefDialog>(dialog);
//
// Each record type has its own object-data key (not starting "jv-"), so
// records of two types on one widget do not meet, and a lookup never returns
// a record of another type.
//
// Destroy order, the same for every record: the record lives through the
// whole "destroy" emission of its widget (the window's own handlers, then the
// toolkit's, which destroys the children), so every destroy handler may use
// it; it is deleted once, right after, when the widget is disposed. From then
// on record_get returns nullptr. No handler deletes a record or clears its key.
#pragma once

#include <memory>
#include <typeinfo>

#include <gtk/gtk.h>

namespace ui_record_detail {

using Free = void (*)(void *);

GQuark key_of(const std::type_info &type);
void attach(GtkWidget *widget, GQuark key, void *rec, Free free);
void *get(GtkWidget *widget, GQuark key);

template <class T>
GQuark key() {
  static const GQuark quark = key_of(typeid(T));
  return quark;
}

}  // namespace ui_record_detail

// Gives the widget the record, which it owns from now on; returns the record.
// A record of the same type attached before is deleted and replaced.
template <class T>
T *record_attach(GtkWidget *widget, std::unique_ptr<T> rec) {
  T *raw = rec.release();
  ui_record_detail::attach(widget, ui_record_detail::key<T>(), raw, [](void *p) { delete static_cast<T *>(p); });
  return raw;
}

// Gives the widget a record that its caller owns and that outlives the
// widget; record_get finds it until the widget is disposed, nothing deletes it.
template <class T>
T *record_refer(GtkWidget *widget, T *rec) {
  ui_record_detail::attach(widget, ui_record_detail::key<T>(), rec, nullptr);
  return rec;
}

// The widget's record of type T, or nullptr (no widget, none attached, or
// the widget is disposed).
template <class T>
T *record_get(GtkWidget *widget) {
  return static_cast<T *>(ui_record_detail::get(widget, ui_record_detail::key<T>()));
}

// The record of type T of the toplevel window holding the widget, or nullptr.
template <class T>
T *record_get_top(GtkWidget *widget) {
  return GTK_IS_WIDGET(widget) ? record_get<T>(gtk_widget_get_toplevel(widget)) : nullptr;
}
