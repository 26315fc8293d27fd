// Internal transfers: the two linked sides, the candidate search, creation of
// the other side, following edits and removal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/records.h"

// Dialog answer of a refused association.
constexpr int XFER_RESPONSE_CANCEL = -6;

// Resolves the other side of a new transfer: 1 linked to a chosen candidate,
// 2 a new other side created. Any other result refuses: -6 for a cancel or a
// "use" answer without a valid choice, else the chooser's own answer.
int txn_xfer_associate(void *parent, bool interactive, Transaction *src, uint32_t ktarget);

// Transactions that fit as the other side, each with its score in matchrate.
std::vector<Transaction *> txn_xfer_candidates_get(const Transaction *src, uint32_t ktarget);
bool txn_xfer_match_score(const Transaction *src, const Transaction *other, int *score);

void txn_xfer_link(Transaction *src, Transaction *other);
// The record fields of a link with the given number, without marks or
// balances (txn_xfer_link and the reader of older files): both sides get
// TXN_INTXFER, the number and each other's account; in one currency the
// other's amount becomes the negated source amount, between two each side's
// damt holds the other's amount and both get TXN_ADVXFER.
void txn_xfer_link_fields(Transaction *src, Transaction *other, uint32_t kxfer);
// Creates, inserts and counts the other side; 0 without a target account.
int txn_xfer_pair_create(Transaction *src);
std::unique_ptr<Transaction> txn_xfer_mirror_create(const Transaction *src);
Transaction *txn_xfer_partner_get(const Transaction *txn);
void txn_xfer_unlink(Transaction *txn);
void txn_xfer_partner_sync(const Transaction *edited, Transaction *other);
void txn_xfer_partner_remove(Transaction *txn);
Transaction *txn_xfer_old_partner_find(const Transaction *txn);
uint32_t txn_xfer_get_max_kxfer();

// While one is alive, the largest link number is found once and then kept
// by the linking functions, so that adding many transfers does not walk
// the wallet for each (bulk adds such as an import). Nothing else may set
// link numbers meanwhile.
class XferKeyScope {
 public:
  XferKeyScope();
  ~XferKeyScope();
  XferKeyScope(const XferKeyScope &) = delete;
  XferKeyScope &operator=(const XferKeyScope &) = delete;

 private:
  uint32_t max_;
  uint32_t *outer_;
};
