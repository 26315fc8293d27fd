/*
 * Holds the one set of functions through which the core asks the layer above it, built with the
 * headless defaults on first use and changed in place through the returned reference. A reset
 * replaces the whole set, so everything registered before is lost.
 */
#include "core/callouts.h"

#include <glib.h>

#include "core/gown.h"
#include "jv-paths.h"

namespace {

CoreCallouts make_defaults() {
  CoreCallouts c;
  c.config_dir = [] { return jv_build_filename(g_get_user_config_dir(), "jarvelle"); };
  c.datas_dir = [] { return jv_build_filename(JV_SOURCE_SHARE, "jarvelle", "datas"); };
  // The row functions below ignore their model, so a null store does no harm to them.
  c.filter_model_new = []() -> GObject * { return nullptr; };
  c.filter_model_add = [](GObject *, uint32_t, const std::string &) {};
  c.filter_model_remove = [](GObject *, uint32_t) {};
  c.filter_model_rename = [](GObject *, uint32_t, const std::string &) {};
  // Headless: no one to ask, so create the other side.
  c.xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **chosen) {
    if (chosen) *chosen = nullptr;
    return static_cast<int>(XFER_CHOOSER_CREATE);
  };
  c.base_currency_ask = [] {};
  return c;
}

CoreCallouts &storage() {
  static CoreCallouts c = make_defaults();
  return c;
}

}  // namespace

CoreCallouts &core_callouts() { return storage(); }

void core_callouts_reset() { storage() = make_defaults(); }

