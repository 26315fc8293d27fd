// A seeded random walk over the commands of the main window, the ledgers
// and the managers on the household wallet: select, add, edit, delete,
// merge, open and close windows, save and reload. After every step each key
// names a record, every balance is what a fresh computation finds, no list
// holds a row of a freed record and nothing logged a warning or critical.
//
// A failure names the seed and the step. JV_WALK_SEED=n runs that seed
// alone, JV_WALK_STEPS=n sets the number of steps per seed.
#include "ledger_test_util.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>

#include "core/assign.h"
#include "core/payee.h"
#include "core/tag.h"
#include "entry/ui-txn-dialog.h"
#include "manage/manage_test_util.h"
#include "manage/ui-acc-manage.h"
#include "manage/ui-asg-manage.h"
#include "manage/ui-assign-dialog.h"
#include "manage/ui-cat-manage.h"
#include "manage/ui-pay-manage.h"
#include "manage/ui-tag-manage.h"
#include "shell/hub-account.h"
#include "shell/hub-transaction.h"
#include "support/wallet_refs.h"
#include "widgets/ui-spin.h"

namespace {

// Weighted random choice drives the wallet through its menus and dialogs, with a full set of
// checks after each step. walk() seeds the generator and picks a command; the step queues its
// dialog answers first and then triggers the command, which meets them as its dialogs open.
// check() then drops unused answers, compares displayed pointers with the live records, draws the
// windows and tests the wallet. Random decisions come from one shared generator and new names from
// one counter, so adding, removing or reordering a draw changes what an existing seed does.
int env_int(const char *name, int fallback) {
  const char *v = g_getenv(name);
  return v && *v ? atoi(v) : fallback;
}

// The parameter is the seed, and GoogleTest builds a new fixture for each one, so seeds share no
// generator, counter or names. SetUp draws nothing from the generator; walk() seeds it before the
// first draw.
class RandomWalkTest : public LedgerTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  ExtraLogWatch extra;
  std::mt19937 rng;
  int serial = 0;  // numbers the names the walk makes
  std::string file;

  void SetUp() override {
    LedgerTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be asked about
    // here; otherwise the lines below would use household accounts that may not have been built.
    if (HasFatalFailure()) return;
    file = join(work, "walk.xjv");
    // Saved filters and a vehicle category to keep whole.
    auto flt = filter_new();
    // The filters refer to accounts, categories, payees and tags by key, so a merge or delete of
    // one of those records has references to follow outside the transactions as well.
    flt->name = "Cards and fuel";
    flt->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
    flt->acc_sel = {h.card->key, h.cash->key};
    flt->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
    flt->cat_sel = {11, 4, 0};
    flt->option[FLT_GRP_PAYEE] = FLT_INCLUDE;
    flt->pay_sel = {11, 1};
    ASSERT_EQ(filter_saved_append(flt), 1);
    put_tag(1, "holiday");
    put_tag(2, "family");
    auto tags = filter_new();
    tags->name = "Tagged";
    tags->option[FLT_GRP_TAG] = FLT_INCLUDE;
    tags->tag_sel = {1, 2};
    ASSERT_EQ(filter_saved_append(tags), 1);
    GLOBALS->car_category = 11;
    // One rule points at a category, a payee and a tag together, so it is touched by operations in
    // three of the managers.
    auto rule = assign_new();
    rule->name = "Station";
    rule->flags = ASGF_DOCAT | ASGF_DOPAY | ASGF_DOTAG;
    rule->category = 11;
    rule->payee = 11;
    rule->tags = {2};
    ASSERT_EQ(assign_append(rule), 1);
    // The records above were made directly and not through a window command, so the accounts panel
    // and the state of the menu items are brought up to date before the first step relies on them.
    hub_account_populate(window);
    mainwin_update(window, MAINWIN_UPD_REFRESH | MAINWIN_UPD_SENSITIVE);
    settle();
  }

  // ---------------------------------------------------------------- picking

  int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // pick(100) gives 0 to 99, so coin(15) is true for 0 to 14, which is 15 values in 100.
  bool coin(int percent = 50) { return pick(100) < percent; }

  template <class T>
  T *pick_of(const KeyedTable<T> &table, bool with_zero = false) {
    // The key-0 record is left out unless asked for. The result is null when nothing remains,
    // without a draw from the generator, so callers test it before use.
    std::vector<T *> all;
    for (const auto &[key, rec] : table)
      if (with_zero || key != 0) all.push_back(rec.get());
    return all.empty() ? nullptr : all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
  }

  // The counter is shared by all kinds of name and never goes back, so no number is used twice in
  // a walk: "Walk 1" may be followed by "Payee 2". The space before the number matters to
  // step_accounts, which finds its own accounts by the prefix "Account ".
  std::string fresh(const char *what) { return std::string(what) + " " + std::to_string(++serial); }

  // The name of an existing category (its full path) or a new one.
  std::string category_text() {
    // A quarter of the calls make a new name, and half of those a path of two levels, so each form
    // has a chance of 12.5 percent. The text is empty when there is no category besides key 0.
    if (coin(25)) return coin() ? fresh("Walk") : fresh("Walk") + ":" + fresh("sub");
    Category *cat = pick_of(GLOBALS->category_table);
    return cat ? cat->fullname : "";
  }

  // ---------------------------------------------------------------- windows

  static std::vector<GtkWidget *> reports() {
    // The pointers are copied out, so a caller can close windows while going through the result
    // without depending on the global list.
    std::vector<GtkWidget *> out;
    for (void *w : GLOBALS->report_windows) out.push_back(GTK_WIDGET(w));
    return out;
  }

  // Null when no ledger is open; step_ledger then opens a window instead.
  LedgerWindow *some_ledger() {
    std::vector<GtkWidget *> all = ledger_windows();
    return all.empty() ? nullptr : ledger_get(all[static_cast<size_t>(pick(static_cast<int>(all.size())))]);
  }

  // Draws every shown window into an image, as the display would: every
  // visible cell's data function runs on its row.
  static void draw_all() {
    // Only the list itself is freed at the end; the windows in it still belong to GTK.
    g_autoptr(GList) tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next) {
      GtkWidget *w = GTK_WIDGET(l->data);
      if (!gtk_widget_get_visible(w) || !gtk_widget_get_realized(w) || GTK_IS_MENU(w)) continue;
      // Laid out first, as the frame clock would before it paints.
      gtk_container_check_resize(GTK_CONTAINER(w));
      const int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
      // A widget that has not been given a size yet reports 1 by 1, and there is nothing to draw
      // in it.
      if (width <= 1 || height <= 1) continue;
      cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_t *cr = cairo_create(surface);
      gtk_widget_draw(w, cr);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  }

  // ---------------------------------------------------------------- checks

  // Rows of the home lists, the accounts panel and the open ledgers that
  // point at no record of the wallet (compared as addresses, never read).
  std::vector<std::string> stale_rows() const {
    // The sets are rebuilt from the tables on every call and hold each live account and each
    // transaction in an account's queue. A displayed pointer is only looked up in them, so a row
    // whose record is gone can be reported without touching its memory. A null transaction in a
    // row is reported too, as null is in neither set.
    std::set<const void *> accounts, txns;
    for (const auto &[key, acc] : GLOBALS->account_table) {
      accounts.insert(acc.get());
      for (const auto &t : acc->txn_queue) txns.insert(t.get());
    }
    std::vector<std::string> out;
    if (rec->selected_account && !accounts.count(rec->selected_account)) out.push_back("main window: selected account");
    GtkTreeModel *panel = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view));
    GtkTreeIter group, child;
    for (gboolean g = gtk_tree_model_get_iter_first(panel, &group); g; g = gtk_tree_model_iter_next(panel, &group))
      for (gboolean c = gtk_tree_model_iter_children(panel, &child, &group); c;
           c = gtk_tree_model_iter_next(panel, &child)) {
        // Other kinds of row in the panel are passed over, since only account rows are expected to
        // carry an account.
        int kind = -1;
        gpointer acc = nullptr;
        gtk_tree_model_get(panel, &child, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &acc, -1);
        if (kind == HUB_ACC_ROW_ACCOUNT && !accounts.count(acc)) out.push_back("accounts panel: a freed account");
      }
    // A list without a model counts as empty, because the test of m ends the loop before its first
    // row.
    auto txn_rows = [&](GtkTreeModel *m, const char *where) {
      GtkTreeIter it;
      for (gboolean ok = m && gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it))
        if (!txns.count(list_txn_model_get_txn(m, &it))) out.push_back(std::string(where) + ": a freed transaction");
    };
    for (GtkWidget *view : {hub_txn_list_get(rec, HUB_TXN_FUTURE), hub_txn_list_get(rec, HUB_TXN_REMIND)})
      txn_rows(GTK_TREE_MODEL(list_txn_view_get_store(view)), "home list");
    for (GtkWidget *w : ledger_windows())
      if (LedgerWindow *l = ledger_get(w)) {
        txn_rows(model(l), "ledger");
        if (l->acc && !accounts.count(l->acc)) out.push_back("ledger of a freed account");
      }
    return out;
  }

  // The order matters. Stale rows are looked for before drawing, because drawing runs the cell
  // functions, which would read a freed record; a failed assertion returns at once and so keeps
  // draw_all() from running. The logs come last, so that they also cover messages caused by the
  // drawing and by the consistency check.
  void check(const std::string &step) {
    SCOPED_TRACE(step);
    // Answers a step queued for dialogs that did not come are dropped.
    ui_dialog_script().answers.clear();
    ASSERT_THAT(stale_rows(), ::testing::IsEmpty());
    draw_all();
    ASSERT_THAT(wallet_consistency_faults(), ::testing::IsEmpty());
    ASSERT_TRUE(log->criticals.empty()) << log->criticals.front();
    ASSERT_TRUE(log->warnings.empty()) << log->warnings.front();
    ASSERT_TRUE(extra.messages.empty()) << extra.messages.front();
  }

  // ---------------------------------------------------------------- main window steps

  void step_select_account() {
    std::vector<Account *> all;
    for (const auto &[key, acc] : GLOBALS->account_table) all.push_back(acc.get());
    // With no accounts the selection is cleared without a draw; otherwise this happens in 15 of
    // 100 cases, so commands also get to run with no account selected.
    if (all.empty() || coin(15)) {
      gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view)));
    } else {
      select_account(all[static_cast<size_t>(pick(static_cast<int>(all.size())))]);
    }
    settle();
  }

  // An insensitive item makes the step do nothing, as it would for a user. Answers queued for it
  // stay unused until check() clears them.
  void item_if(int i) {
    if (!gtk_widget_get_sensitive(rec->item[i])) return;
    gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[i]));
    settle();
  }

  void step_open_window() {
    // At six open windows the step closes one instead, which bounds the time check() spends on
    // drawing and on ledger rows.
    if (ledger_windows().size() + reports().size() >= 6) return step_close_window();
    // MW_MI_SHOW is listed twice to double its chance: 2 of 8 entries, against 1 of 8 for each of
    // the others.
    static const int items[] = {MW_MI_SHOW,      MW_MI_SHOW,        MW_MI_SHOW_ALL,   MW_MI_REP_STATS,
                                MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE};
    item_if(items[pick(G_N_ELEMENTS(items))]);
  }

  void step_close_window() {
    const std::vector<GtkWidget *> ledgers = ledger_windows(), shown = reports();
    const int n = static_cast<int>(ledgers.size() + shown.size());
    if (n == 0) return;
    // One index runs over both lists, ledgers first. With 2 ledgers and 3 reports, index 3 is past
    // the ledgers and means shown[1].
    const size_t i = static_cast<size_t>(pick(n));
    // Report windows carry records of their own: only ledgers are ledger_get's.
    if (i < ledgers.size())
      act(ledger_get(ledgers[i]), "close");
    else
      gtk_window_close(GTK_WINDOW(shown[i - ledgers.size()]));
    settle();
  }

  // Both lists are copies taken before their loops begin, so windows that go away do not disturb
  // the iteration.
  void close_every_window() {
    for (GtkWidget *w : ledger_windows()) act(ledger_get(w), "close");
    for (GtkWidget *w : reports()) gtk_window_close(GTK_WINDOW(w));
    settle();
  }

  // The transaction dialog's form filled as a person would.
  void fill_txn(GtkDialog *d) {
    char amount[32];
    // The whole part runs from -1 to -300 and the cents from 00 to 99, so amounts lie between
    // -1.00 and -300.99. The extra 1 keeps the whole part from being 0, which would print without
    // its minus sign.
    g_snprintf(amount, sizeof amount, "%d.%02d", -pick(300) - 1, pick(100));
    txn_form_type(d, amount, fresh("walk").c_str());
    TxnDialog *f = txn_form(d);
    if (coin(70))
      gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(f->pk_cat)), category_text().c_str());
    if (coin(50)) {
      Payee *pay = pick_of(GLOBALS->payee_table);
      // The new name is also the fallback when the table has no payee besides key 0, so pay is not
      // read when it is null.
      const std::string name = coin(20) || !pay ? fresh("Payee") : pay->name;
      gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(f->pk_payee)), name.c_str());
    }
    if (coin(30)) {
      Tag *tag = pick_of(GLOBALS->tag_table);
      const std::string text = coin(30) || !tag ? "walk" + std::to_string(++serial) : tag->name;
      gtk_entry_set_text(GTK_ENTRY(f->ed_tags), text.c_str());
    }
  }

  void step_main_add() {
    // Tested before anything is queued, so that no answers are left over for a command that cannot
    // run.
    if (!gtk_widget_get_sensitive(rec->item[MW_MI_ADD])) return;
    // Answers are used in the order they are queued: the first fills the form and adds, the second
    // turns down the prompt that follows, so that the command ends after one transaction.
    script->answer(TXN_DLG_RESPONSE_ADD, [this](GtkDialog *d) { fill_txn(d); });
    script->answer(GTK_RESPONSE_REJECT);
    item_if(MW_MI_ADD);
  }

  void step_save() {
    // A new wallet has no file to save to, so it goes through Save As. The name is typed as
    // "walk", while step_reload looks for walk.xjv in the same directory.
    if (GLOBALS->is_new) {
      answer_chooser(work, "walk");
      item_if(MW_MI_SAVEAS);
    } else {
      item_if(MW_MI_SAVE);
    }
  }

  void step_reload() {
    // Until the wallet has been saved once there is nothing to reload, so the step saves instead.
    if (GLOBALS->is_new || !exists(file)) return step_save();
    // The question about unsaved changes comes before the file chooser, so its answer is queued
    // first. Half of the time the changes are discarded, and the wallet goes back to the file's
    // older state.
    if (GLOBALS->changes_count != 0) script->answer(coin() ? SAVE_CHANGES_SAVE : SAVE_CHANGES_WITHOUT);
    script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "walk.xjv"); });
    item_if(MW_MI_OPEN);
  }

  // ---------------------------------------------------------------- ledger steps

  void step_ledger() {
    LedgerWindow *l = some_ledger();
    if (!l) return step_open_window();
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
    const int n = rows(l);
    const int what = pick(5);
    if (g_getenv("JV_WALK_VERBOSE")) g_printerr("  ledger %s: %d\n", l->acc ? l->acc->name.c_str() : "all", what);
    switch (what) {
      case 0:  // select a few rows
        gtk_tree_selection_unselect_all(sel);
        // One to three draws are made, but the same row can come up twice, so the count is an
        // upper limit. An empty ledger is skipped, because pick(0) returns 0 and there is no row
        // 0.
        for (int i = 0, count = 1 + pick(3); i < count && n > 0; ++i) {
          g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(pick(n), -1);
          gtk_tree_selection_select_path(sel, path);
        }
        settle();
        break;
      case 1:
        if (!enabled(l, "txnadd")) break;
        script->answer(TXN_DLG_RESPONSE_ADD, [this](GtkDialog *d) { fill_txn(d); });
        script->answer(GTK_RESPONSE_REJECT);
        act(l, "txnadd");
        break;
      case 2:
        // Editing and deleting act on the selection an earlier step left behind, so they often
        // find their action disabled and do nothing.
        if (!enabled(l, "txnedit")) break;
        script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
          char amount[32];
          g_snprintf(amount, sizeof amount, "%d", -pick(500) - 1);
          txn_form_type(d, amount, nullptr);
          if (coin(40))
            gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(txn_form(d)->pk_cat)), category_text().c_str());
        });
        act(l, "txnedit");
        break;
      case 3:
        if (!enabled(l, "txndel")) break;
        script->answer(GTK_RESPONSE_OK);
        act(l, "txndel");
        break;
      default:
        act(l, "close");
        break;
    }
  }

  // ---------------------------------------------------------------- manager steps

  // Runs the manager of the menu item; inside, a few operations of `op`.
  template <class Record, class Get, class Op>
  void run_manager(int i, Get get, Op op) {
    // The ledgers and reports are closed before the item's sensitivity is read, so the test sees
    // the state without them.
    if (GLOBALS->open_windows != 0) close_every_window();
    if (!gtk_widget_get_sensitive(rec->item[i])) return;
    // The callback holds get and op by reference, which works because item_if() below runs the
    // dialog before this function returns. If the dialog does not come, check() drops the answer
    // before a later step could call it.
    script->answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
      Record *m = get(GTK_WIDGET(d));
      ASSERT_NE(m, nullptr);
      for (int k = 0, count = 1 + pick(4); k < count; ++k) {
        op(m);
        // An operation may have queued answers for dialogs that never opened. They are dropped
        // here, or the next operation's dialog would take them.
        ui_dialog_script().answers.clear();
        // Only references and rows are checked between operations; the drawing, the full
        // consistency check and the logs wait for check() after the step. Operations are counted
        // from 0.
        ASSERT_THAT(wallet_dangling_refs(), ::testing::IsEmpty()) << "inside the manager, operation " << k;
        // The windows behind it hold nothing the operation freed.
        ASSERT_THAT(stale_rows(), ::testing::IsEmpty()) << "inside the manager, operation " << k;
      }
    });
    item_if(i);
  }

  // A random row of a frame's list (the key-0 row too) selected.
  void frame_select(ManageFrame *f) {
    // The iterators are copied by value and one of them is used at once, before anything can
    // change the model and make them invalid.
    std::vector<GtkTreeIter> all;
    GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(f->view));
    gtk_tree_model_foreach(
        m,
        [](GtkTreeModel *, GtkTreePath *, GtkTreeIter *it, gpointer data) -> gboolean {
          static_cast<std::vector<GtkTreeIter> *>(data)->push_back(*it);
          // FALSE tells GTK to go on to the next row; TRUE would end the collection early.
          return FALSE;
        },
        &all);
    if (all.empty()) return;
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(f->view)),
                                   &all[static_cast<size_t>(pick(static_cast<int>(all.size())))]);
  }

  // One operation of a list manager on a random row; `target` fills the
  // merge dialog's chooser.
  void frame_op(ManageFrame *f, const std::function<void(GtkWidget *)> &target) {
    frame_select(f);
    // Merging takes two of the six values, so it has a chance of one in three; quick add, edit,
    // delete and show or hide have one in six each.
    switch (pick(6)) {
      case 0:
        if (f->qa_entries.empty()) break;
        gtk_entry_set_text(GTK_ENTRY(f->qa_entries[static_cast<size_t>(pick(static_cast<int>(f->qa_entries.size())))]),
                           fresh("walk").c_str());
        // Every entry holding text is added, not just the one filled above, so the index passed on
        // always belongs to an entry with something in it.
        for (size_t k = 0; k < f->qa_entries.size(); ++k)
          if (gtk_entry_get_text(GTK_ENTRY(f->qa_entries[k]))[0]) ui_manage_frame_quick_add(f, static_cast<int>(k));
        break;
      case 1:
        script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
          std::vector<GtkWidget *> entries = widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY);
          if (!entries.empty()) gtk_entry_set_text(GTK_ENTRY(entries.front()), fresh("renamed").c_str());
        });
        script->answer(GTK_RESPONSE_OK);  // a refusal's message
        ui_manage_frame_edit(f);
        break;
      case 2:
      case 3:
        // target is held by reference: the merge runs its dialog inside this call, and
        // run_manager() clears an unused answer as soon as the operation returns.
        script->answer(GTK_RESPONSE_OK, [&target](GtkDialog *d) { target(manage_merge_chooser(d)); });
        ui_manage_frame_merge(f);
        break;
      case 4:
        script->answer(GTK_RESPONSE_OK);
        ui_manage_frame_delete(f);
        break;
      default:
        // Not every manager has a hide button; without one this case does nothing.
        if (f->bt_hide) ui_manage_frame_show_hide(f);
        break;
    }
  }

  void step_categories() {
    run_manager<CatManageDialog>(MW_MI_CATEGORIES, ui_cat_manage_dialog_get_record, [this](CatManageDialog *m) {
      // The merge target is typed as text, so it may be an existing category, one that does not
      // exist yet, or the very one being merged.
      frame_op(m, [this](GtkWidget *chooser) {
        gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(chooser)), category_text().c_str());
      });
    });
  }

  void step_payees() {
    run_manager<PayManageDialog>(MW_MI_PAYEES, ui_pay_manage_dialog_get_record, [this](PayManageDialog *m) {
      frame_op(m, [this](GtkWidget *chooser) {
        Payee *pay = pick_of(GLOBALS->payee_table);
        const std::string name = coin(20) || !pay ? fresh("Payee") : pay->name;
        gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(chooser)), name.c_str());
      });
    });
  }

  void step_tags() {
    run_manager<TagManageDialog>(MW_MI_TAGS, ui_tag_manage_dialog_get_record, [this](TagManageDialog *m) {
      frame_op(m, [this](GtkWidget *chooser) {
        // Here the target is chosen by key, so it can only be an existing tag; with no tags the
        // chooser stays as it was.
        if (Tag *tag = pick_of(GLOBALS->tag_table)) ui_poplist_set_key(chooser, tag->key);
      });
    });
  }

  void step_accounts() {
    run_manager<AccManageDialog>(MW_MI_ACCOUNTS, ui_acc_manage_dialog_get_record, [this](AccManageDialog *m) {
      // Mostly the accounts the walk made: the household's have transactions.
      std::vector<Account *> made;
      for (const auto &[key, acc] : GLOBALS->account_table)
        if (g_str_has_prefix(acc->name.c_str(), "Account ")) made.push_back(acc.get());
      // With accounts made by the walk, 60 percent of the draws come from them. The rest come from
      // the whole table, which includes them again, so their real share is higher.
      Account *acc = !made.empty() && coin(60) ? made[static_cast<size_t>(pick(static_cast<int>(made.size())))]
                                               : pick_of(GLOBALS->account_table);
      if (acc) ui_acc_listview_select_account(m->view, acc);
      settle();
      switch (pick(4)) {
        case 0:
          // Each entry of the dialog gets a name of its own, and the "Account" prefix lets later
          // operations find the result.
          script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
            for (GtkWidget *e : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY))
              gtk_entry_set_text(GTK_ENTRY(e), fresh("Account").c_str());
          });
          ui_acc_manage_dialog_add(m);
          break;
        case 1:
          script->answer(GTK_RESPONSE_OK);  // confirmation, or the refusal's message
          ui_acc_manage_dialog_delete(m);
          break;
        case 2:
          gtk_spin_button_set_value(GTK_SPIN_BUTTON(m->sp_initial), pick(2000));
          break;
        default:
          ui_acc_manage_dialog_move(m, coin() ? ACC_MOVE_UP : ACC_MOVE_DOWN);
          break;
      }
    });
  }

  void step_assignments() {
    // Beside the ledgers and reports.
    if (!gtk_widget_get_sensitive(rec->item[MW_MI_ASSIGNMENTS])) return;
    script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
      AsgManageDialog *m = ui_asg_manage_dialog_get_record(GTK_WIDGET(d));
      ASSERT_NE(m, nullptr);
      if (Assignment *rule = pick_of(GLOBALS->rule_table)) manage_select(m->view, rule);
      if (coin()) {
        // Queued from inside the manager's own callback, because the rule dialog opens while the
        // manager is still running.
        script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *e) {
          AsgDialog *ed = ui_asg_dialog_get(GTK_WIDGET(e));
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ed->category.set), TRUE);
          gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(ed->category.input)), category_text().c_str());
          if (coin()) gtk_entry_set_text(GTK_ENTRY(ed->tags), fresh("asg").c_str());
        });
        ui_asg_manage_dialog_add(m);
      } else {
        script->answer(GTK_RESPONSE_OK);
        ui_asg_manage_dialog_delete(m);
      }
    });
    item_if(MW_MI_ASSIGNMENTS);
  }

  // ---------------------------------------------------------------- the walk

  void walk(unsigned seed, int steps) {
    rng.seed(seed);
    struct Command {
      const char *name;
      int weight;
      void (RandomWalkTest::*run)();
    };
    // A weight is a command's share of the total, which is 78: the ledger command, at 24, is run
    // in about 31 percent of the steps.
    static const Command commands[] = {
        {"select an account", 8, &RandomWalkTest::step_select_account},
        {"open a window", 8, &RandomWalkTest::step_open_window},
        {"close a window", 4, &RandomWalkTest::step_close_window},
        {"ledger command", 24, &RandomWalkTest::step_ledger},
        {"Transactions > Add", 4, &RandomWalkTest::step_main_add},
        {"categories", 6, &RandomWalkTest::step_categories},
        {"payees", 5, &RandomWalkTest::step_payees},
        {"tags", 5, &RandomWalkTest::step_tags},
        {"accounts", 6, &RandomWalkTest::step_accounts},
        {"assignments", 3, &RandomWalkTest::step_assignments},
        {"save", 3, &RandomWalkTest::step_save},
        {"reload", 2, &RandomWalkTest::step_reload},
    };
    int total = 0;
    for (const Command &c : commands) total += c.weight;
    for (int step = 1; step <= steps; ++step) {
      // The roll is below the total, so the loop always stops within the table. A roll of 17
      // becomes 9 after the first entry and 1 after the second, which is below the third weight of
      // 4: "close a window".
      int roll = pick(total);
      const Command *c = commands;
      while (roll >= c->weight) roll -= (c++)->weight;
      const std::string where =
          "seed " + std::to_string(seed) + ", step " + std::to_string(step) + " (" + c->name + ")";
      const gint64 start = g_get_monotonic_time();
      {
        // The inner block ends this trace before check() sets its own, so a failure there does not
        // name the step twice.
        SCOPED_TRACE(where);
        (this->*c->run)();
      }
      const gint64 ran = g_get_monotonic_time();
      check(where);
      if (g_getenv("JV_WALK_VERBOSE"))
        g_printerr("%s: %d ms, checks %d ms\n", where.c_str(), static_cast<int>((ran - start) / 1000),
                   static_cast<int>((g_get_monotonic_time() - ran) / 1000));
      // Non-fatal failures end the walk as well, since further steps would act on a wallet already
      // known to be wrong. The step number serves as the step count for the repeat, which makes
      // the same draws and ends at the failing step.
      if (HasFatalFailure() || HasFailure()) {
        ADD_FAILURE() << "repeat with JV_WALK_SEED=" << seed << " JV_WALK_STEPS=" << step;
        return;
      }
    }
  }
};

// A JV_WALK_STEPS that atoi reads as 0 runs no step at all.
TEST_P(RandomWalkTest, EveryStepKeepsTheWalletWhole) { walk(GetParam(), env_int("JV_WALK_STEPS", 250)); }

std::vector<unsigned> walk_seeds() {
  // Zero stands for "not set", so seed 0 cannot be asked for this way, and text that is not a
  // number gives the usual three seeds.
  if (const int seed = env_int("JV_WALK_SEED", 0)) return {static_cast<unsigned>(seed)};
  return {1, 2, 3};
}

// GoogleTest numbers the instances by position and not by seed, so with the usual list the test
// ending in /0 runs seed 1.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalkTest, ::testing::ValuesIn(walk_seeds()));

}  // namespace
