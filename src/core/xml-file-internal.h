// Inside the data file: the value forms shared by the reader and the writer,
// the load context handed from the element readers to the upgrade chain, and
// the test seam of the writer. Not for code outside the data-file modules
// and their tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/records.h"
#include "core/xml-number.h"

// ---------------------------------------------------------------- value forms

// The text form of an attribute value: markup escaped, tab, line feed and
// carriage return as character references, invalid UTF-8 replaced by U+FFFD.
void xml_text_escape_append(std::string &out, const char *text, size_t len);

// Appends a double in the amount form (17 significant digits, C locale).
void xml_amount_append(std::string &out, double v);

// Numbers of the texts (xml_atoi, xml_number_read): core/xml-number.h.

// ---------------------------------------------------------------- writer

// Test seam: replaces write(2) for the data file (nullptr restores it).
using XmlWriteFn = std::function<long(int fd, const void *buf, size_t len)>;
void xml_save_write_fn_set(XmlWriteFn fn);

// Temporary files of a save are hidden beside the target, named this prefix
// followed by six random characters: ".<file name>.jvsave-".
std::string xml_save_temp_prefix(const std::string &target);
// Leftovers of killed saves older than this many seconds are removed by the
// next successful save of the same target.
constexpr int64_t XML_SAVE_LEFTOVER_AGE = 24 * 60 * 60;

// ---------------------------------------------------------------- reader

// The record kinds whose keys a file gives.
enum XmlKeyKind : int { XK_CUR, XK_GRP, XK_ACC, XK_PAY, XK_CAT, XK_TAG, XK_ASG, XK_TPL, XK_FLT, XK_KINDS };

// What the element readers hand to the upgrade chain.
struct XmlLoadCtx {
  double version = 0;
  int dataversion = 0;
  std::vector<std::unique_ptr<Template>> templates;   // document order
  std::vector<std::unique_ptr<Transaction>> pending;  // account not known yet
  Account *last_acc = nullptr;                        // the account of the previous transaction

  // Records whose key lay outside the key range, in document order; they get
  // free keys once the document is read.
  std::vector<std::unique_ptr<Currency>> aside_cur;
  std::vector<std::unique_ptr<Group>> aside_grp;
  std::vector<std::unique_ptr<Account>> aside_acc;
  std::vector<std::unique_ptr<Payee>> aside_pay;
  std::vector<std::unique_ptr<Category>> aside_cat;
  std::vector<std::unique_ptr<Tag>> aside_tag;
  std::vector<std::unique_ptr<Assignment>> aside_asg;
  std::vector<std::unique_ptr<Filter>> aside_flt;
  // The key read (as the record field holds it) -> the key given instead.
  std::array<std::unordered_map<uint32_t, uint32_t>, XK_KINDS> moved;

  // Account keys of files up to 0.1 start at 0 (the upgrade raises them).
  uint32_t key_min(XmlKeyKind kind) const { return kind == XK_ACC && version <= 0.1 ? 0 : 1; }
  uint32_t key_max(XmlKeyKind kind) const { return kind == XK_ACC && version <= 0.1 ? JV_KEY_MAX - 1 : JV_KEY_MAX; }
  bool key_ok(XmlKeyKind kind, uint32_t key) const { return key >= key_min(kind) && key <= key_max(kind); }
};

// Every transaction of the wallet and those still waiting for their account.
template <class F>
void xml_each_txn(XmlLoadCtx &c, F f) {
  for (auto &[k, a] : GLOBALS->account_table)
    for (auto &t : a->txn_queue) f(t.get());
  for (auto &t : c.pending) f(t.get());
}

// Runs after the document is read: the transactions waiting for their
// account are placed, then the steps that the file's versions call for.
void xml_upgrade_chain(XmlLoadCtx &c);
