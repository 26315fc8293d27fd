/*
 * Resets and empties the state of the one open wallet, all of it held in GLOBALS, and keeps its
 * path, on-disk stamp and base currency. wallet_setup brings containers and settings to their
 * defaults, and wallet_cleanup releases the containers again. The stamp is a pair of time and
 * size: wallet_file_stamp_store records it, and wallet_file_changed_on_disk later reads the disk
 * afresh and compares, so a store has to follow a read or save.
 */
#include "core/wallet.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gi18n.h>

#include "core/callouts.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"

void wallet_setup(int mode) {
  AppGlobals *g = GLOBALS;
  currency_table_new();
  group_table_new();
  g->account_table.clear();
  payee_table_new();
  category_table_new();
  tag_table_new();
  g->rule_table.clear();
  g_clear_object(&g->filter_model);
  // The filter model is optional: without the callout the pointer is null, the previous model
  // having been released just above.
  g->filter_model = core_callouts().filter_model_new ? core_callouts().filter_model_new() : nullptr;
  g->filter_table.clear();
  g->memo_set.clear();
  g->templates.clear();
  g->report_windows.clear();
  g->deleted_txns.clear();

  if (mode == 1) wallet_path_set_untitled();
  else g->is_new = false;

  g->title = _("Unknown");
  g->curr = 1;
  g->car_category = 0;
  g->auto_smode = 0;
  g->auto_weekday = 1;
  g->auto_nbmonths = 1;
  g->auto_nbdays = 0;
  g->earnbyh = 0;
  g->changes_count = 0;
  g->has_prevfile = false;
}

void wallet_cleanup(bool free_path) {
  AppGlobals *g = GLOBALS;
  g->deleted_txns.clear();
  // clear() keeps the capacity, so this asks for the memory back as well.
  g->deleted_txns.shrink_to_fit();
  g->report_windows.clear();
  for (auto &[key, acc] : g->account_table) acc->txn_queue.clear();
  g->templates.clear();
  g->memo_set.clear();
  g->filter_table.clear();
  g_clear_object(&g->filter_model);
  g->rule_table.clear();
  tag_table_destroy();
  category_table_destroy();
  payee_table_destroy();
  g->account_table.clear();
  group_table_destroy();
  g->currency_table.clear();
  g->title.clear();
  if (free_path) g->path.clear();
}

void wallet_title_set(const char *text) { GLOBALS->title = text ? text : ""; }

void wallet_path_set(const char *text) { GLOBALS->path = text ? text : ""; }

void wallet_path_set_untitled() {
  AppGlobals *g = GLOBALS;
  const char *folder = PREFS ? PREFS->WalletPath.c_str() : "";
  g->path = jv_build_filename(folder, "untitled.xjv");
  g->is_new = true;
  g->is_backup = false;
  // Time 0 and size -1 are what file_stamp_get gives for a missing file, so an untitled wallet
  // counts as unchanged until a file of that name appears.
  g->file_mtime = 0;
  g->file_size = -1;
}

bool wallet_path_is_backup(const char *path) {
  if (!path) return false;
  return g_str_has_suffix(path, "xjv~") || g_str_has_suffix(path, "bak");
}

bool wallet_prevfile_exists() {
  AppGlobals *g = GLOBALS;
  bool exists = false;
  if (!g->path.empty()) {
    std::string prev = jv_filename_new_with_extension(g->path.c_str(), "xjv~");
    exists = !prev.empty() && g_file_test(prev.c_str(), G_FILE_TEST_EXISTS);
  }
  // The answer is also kept in the globals; an empty path resets it to false.
  g->has_prevfile = exists;
  return exists;
}

namespace {

struct FileStamp {
  uint64_t mtime = 0;
  // -1 keeps an unreadable file apart from an empty one, whose size is 0.
  int64_t size = -1;
};

FileStamp file_stamp_get(const char *path) {
  FileStamp stamp;
  if (!path || !*path) return stamp;
  g_autoptr(GFile) file = g_file_new_for_path(path);
  g_autoptr(GFileInfo) info = g_file_query_info(
      file, G_FILE_ATTRIBUTE_TIME_MODIFIED "," G_FILE_ATTRIBUTE_TIME_MODIFIED_NSEC "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  if (!info) return stamp;
  const uint64_t seconds = g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED);
  const uint32_t nsec = g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_TIME_MODIFIED_NSEC);
  // The product is formed in 64 bits; 2 seconds and 5 nanoseconds give 2000000005.
  stamp.mtime = seconds * G_GUINT64_CONSTANT(1000000000) + nsec;
  stamp.size = g_file_info_get_size(info);
  return stamp;
}

}  // namespace

uint64_t wallet_file_mtime_get(const char *path) { return file_stamp_get(path).mtime; }

void wallet_file_stamp_store() {
  AppGlobals *g = GLOBALS;
  const FileStamp stamp = file_stamp_get(g->path.c_str());
  g->file_mtime = stamp.mtime;
  g->file_size = stamp.size;
}

bool wallet_file_changed_on_disk() {
  const AppGlobals *g = GLOBALS;
  const FileStamp stamp = file_stamp_get(g->path.c_str());
  return stamp.mtime != g->file_mtime || stamp.size != g->file_size;
}

void wallet_base_currency_replace(const IsoCurrency *row) {
  AppGlobals *g = GLOBALS;
  uint32_t old_key = g->curr;
  currency_remove(old_key);
  Currency *cur = currency_add_from_iso(row);
  // When no currency was added the key is 0, and both curr and the accounts of the old currency
  // take that 0.
  uint32_t new_key = cur ? cur->key : 0;
  g->curr = new_key;
  // Accounts of the removed currency would otherwise name a missing one.
  if (new_key != old_key) {
    for (auto &[key, acc] : g->account_table)
      if (acc->curr == old_key) acc->curr = new_key;
  }
}

// The switch adds one to changes_count, which wallet_base_currency_replace leaves alone.
void wallet_base_currency_set(uint32_t key) {
  AppGlobals *g = GLOBALS;
  for (auto &[k, cur] : g->currency_table) {
    if (k != g->curr) {
      cur->rate = 0;
      cur->mdate = 0;
    }
  }
  g->curr = key;
  g->changes_count++;
}
