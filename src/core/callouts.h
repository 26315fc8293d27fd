// The four places where the core asks the layer above it. The upper layer
// registers its functions at start; each has a headless default so the core
// and its tests run without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glib-object.h>

struct Transaction;

// Answers of the transfer target chooser.
enum XferChooserResult : int {
  XFER_CHOOSER_USE = 1,     // link the chosen transaction
  XFER_CHOOSER_CREATE = 2,  // create the other side
  XFER_CHOOSER_CANCEL = 0,  // anything else refuses the add
};

struct CoreCallouts {
  // Folders of the application (configuration folder and the "datas" folder).
  std::function<std::string()> config_dir;
  std::function<std::string()> datas_dir;

  // Saved-filter list model: create the store (may return nullptr headless),
  // add a row, remove the row of a key, rename the row of a key.
  std::function<GObject *()> filter_model_new;
  std::function<void(GObject *model, uint32_t key, const std::string &name)> filter_model_add;
  std::function<void(GObject *model, uint32_t key)> filter_model_remove;
  std::function<void(GObject *model, uint32_t key, const std::string &name)> filter_model_rename;

  // Transfer target chooser: shows the candidates for the other side of src;
  // sets *chosen when the user picked one. Returns an XferChooserResult.
  std::function<int(Transaction *src, const std::vector<Transaction *> &candidates, Transaction **chosen)>
      xfer_choose;

  // Base currency of a file from before version 1.1: may replace the base
  // currency of the wallet. Default: keep the current one.
  std::function<void()> base_currency_ask;
};

// The registered call-outs; filled with the headless defaults on first use.
CoreCallouts &core_callouts();

// Restores the headless defaults (tests).
void core_callouts_reset();
