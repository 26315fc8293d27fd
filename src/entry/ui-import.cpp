// The import assistant: welcome, file choice, one page per import account,
// confirmation; the wallet changes only on "Apply".
#include <glib/gi18n.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/account.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "entry/entry-services.h"
#include "entry/ui-import.h"
#include "shell/app.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// GtkTargetEntry holds a non-const string, hence the cast. The last 0 is the info value that
// ui_import_file_drop compares before it reads the dropped data, so a second entry would need its
// own number and its own branch there.
const GtkTargetEntry kDropTargets[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};

// The three special targets are ruled out before the lookup, so only the number of an account
// found in the wallet gives true. A number without an account gives false.
bool is_existing_account(uint32_t target) {
  return target != IMPORT_TARGET_IMPORTED && target != IMPORT_TARGET_NEW && target != IMPORT_TARGET_SKIP &&
         account_get(target) != nullptr;
}

// Counts from 0 in the current order of the pages. The account pages are inserted between the
// import page and the confirmation, so the first three indexes stay fixed while that of the
// confirmation moves.
GtkWidget *page_nth(ImportAssistant *data, int index) {
  return gtk_assistant_get_nth_page(GTK_ASSISTANT(data->assistant), index);
}

GtkWidget *label_wrapped(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  return label;
}

// ---------------------------------------------------------------- welcome page

void intro_toggled(GtkToggleButton *button, gpointer) { PREFS->DoIntro = gtk_toggle_button_get_active(button); }

GtkWidget *ui_import_page_intro_create(ImportAssistant *data) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  GtkWidget *label = gtk_label_new(_("Import transactions from bank or credit card"));
  ui_label_set_attributes(label, {{PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD}, {PANGO_ATTR_SCALE, 1.2}});
  ui_box_pack_start(box, label);
  ui_box_pack_start(box, label_wrapped(_("With this assistant you will be guided through the process of importing "
                                         "one or several\ndownloaded statements from your bank or credit card, in "
                                         "the following formats:")));
  label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), _("<b>Recommended:</b> .OFX or .QFX\n"
                                           "<i>(exported by most banks and finance programs)</i>\n"
                                           "<b>Supported:</b> .QIF\n"
                                           "<i>(common interchange file)</i>\n"
                                           "<b>Advanced users only:</b> .CSV\n"
                                           "<i>(format is specific to Jarvelle, see the documentation)</i>"));
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  ui_box_pack_start(box, label);
  ui_box_pack_start(box, label_wrapped(_("No changes will be made until you click \"Apply\" at the end of this "
                                         "assistant.")));
  data->cm_no_intro = gtk_check_button_new_with_label(_("Don't show this again"));
  // A true DoIntro means that the welcome page is skipped: ui_import_assistant_new then opens on
  // the file page. The box is set before its handler is connected, so filling it does not write
  // the preference back.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data->cm_no_intro), PREFS->DoIntro);
  g_signal_connect(data->cm_no_intro, "toggled", G_CALLBACK(intro_toggled), nullptr);
  gtk_box_pack_end(GTK_BOX(box), data->cm_no_intro, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  return box;
}

// ---------------------------------------------------------------- file page

void file_cell_valid(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // The row only borrows its ImportFile, which the context owns. A row without a file gets the
  // same icon as a file of unknown format.
  gpointer p = nullptr;
  gtk_tree_model_get(model, iter, LST_IMPFILE_DATAS, &p, -1);
  const auto *file = static_cast<const ImportFile *>(p);
  const bool known = file && file->format != IMPORT_FORMAT_UNKNOWN;
  g_object_set(cell, "icon-name", known ? "jv-file-valid" : "jv-file-invalid", "stock-size",
               GTK_ICON_SIZE_LARGE_TOOLBAR, nullptr);
}

GtkWidget *ui_import_file_list_new() {
  // The view takes its own reference to the store; the one dropped at the end of this function is
  // only that of the creation, so the list lives as long as the view.
  g_autoptr(GtkListStore) store = gtk_list_store_new(NUM_LST_IMPFILE, G_TYPE_POINTER, G_TYPE_STRING, G_TYPE_STRING);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), TRUE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_tooltip_column(GTK_TREE_VIEW(view), LST_IMPFILE_TOOLTIP);

  GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
  GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(_("Valid"), cell, nullptr);
  gtk_tree_view_column_set_cell_data_func(column, cell, file_cell_valid, nullptr, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  cell = gtk_cell_renderer_text_new();
  column = gtk_tree_view_column_new_with_attributes(_("Name"), cell, "text", LST_IMPFILE_NAME, nullptr);
  // A click on the header reorders the rows, so a row's position says nothing about the place of
  // its file in the context. Handlers have to go through the pointer in LST_IMPFILE_DATAS.
  gtk_tree_view_column_set_sort_column_id(column, LST_IMPFILE_NAME);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  // With GTK_DEST_DEFAULT_ALL, GTK itself accepts the motion, asks for the data and finishes the
  // drag. The drop handler therefore only reads what it is given.
  gtk_drag_dest_set(view, GTK_DEST_DEFAULT_ALL, kDropTargets, G_N_ELEMENTS(kDropTargets), GDK_ACTION_COPY);
  return view;
}

void filechooser_complete_update(ImportAssistant *data) {
  // Switches the Next button of the file page. Whatever changes the list of files has to call this
  // afterwards, or the button keeps its old state.
  gtk_assistant_set_page_complete(GTK_ASSISTANT(data->assistant), page_nth(data, IMPORT_PAGE_FILES),
                                  ui_import_page_filechooser_complete(data));
}

void file_selection_changed(GtkTreeSelection *, gpointer user_data) {
  ui_import_assistant_update(static_cast<ImportAssistant *>(user_data));
}

GtkWidget *ui_import_page_filechooser_create(ImportAssistant *data) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget *hint = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(box, hint);
  ui_box_pack_start(hint, make_image_toolbar("jv-quicktips"));
  ui_box_pack_start(hint, make_label_left(_("Drag&Drop one or several files to import.\n"
                                            "You can also use the add/delete buttons of the list.")));

  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  data->lv_files = ui_import_file_list_new();
  ui_scrolled_set_child(scrolled, data->lv_files);

  GtkWidget *inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start_expand(box, inner);
  ui_box_pack_start_expand(inner, scrolled);
  GtkWidget *toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(toolbar), GTK_STYLE_CLASS_INLINE_TOOLBAR);
  ui_box_pack_start(inner, toolbar);
  data->bt_add = make_image_button("list-add-symbolic", _("Add"));
  ui_box_pack_start(toolbar, data->bt_add);
  data->bt_delete = make_image_button("list-remove-symbolic", _("Delete"));
  ui_box_pack_start(toolbar, data->bt_delete);

  // The button and drop handlers get no user data and find the assistant from the widget they are
  // called on. A tree selection is not a widget, so its handler needs the pointer passed along.
  g_signal_connect(data->bt_add, "clicked", G_CALLBACK(ui_import_file_add_dialog), nullptr);
  g_signal_connect(data->bt_delete, "clicked", G_CALLBACK(ui_import_file_remove), nullptr);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(data->lv_files)), "changed",
                   G_CALLBACK(file_selection_changed), data);
  g_signal_connect(data->lv_files, "drag-data-received", G_CALLBACK(ui_import_file_drop), nullptr);
  gtk_widget_show_all(box);
  return box;
}

// ---------------------------------------------------------------- import and confirmation pages

GtkWidget *ui_import_page_import_create(ImportAssistant *data) {
  GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_valign(page, GTK_ALIGN_CENTER);
  // This box and bx_reading share the page. Both are shown at the end of this function, and
  // ui_import_assistant_update then hides what does not apply; the error needs a finished read, so
  // the two are not visible together.
  data->hb_too_many = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(data->hb_too_many, make_image_dialog("dialog-error"));
  GtkWidget *label = gtk_label_new(_("There is too much account in the files you choose,\n"
                                     "please use the back button to select less files."));
  gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
  ui_box_pack_start(data->hb_too_many, label);
  ui_box_pack_start(page, data->hb_too_many);

  data->bx_reading = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_box_pack_start(data->bx_reading, gtk_label_new(_("Reading the statement files...")));
  data->pb_reading = gtk_progress_bar_new();
  gtk_widget_set_margin_start(data->pb_reading, 48);
  gtk_widget_set_margin_end(data->pb_reading, 48);
  ui_box_pack_start(data->bx_reading, data->pb_reading);
  ui_box_pack_start(page, data->bx_reading);
  gtk_widget_show_all(page);
  return page;
}

GtkWidget *ui_import_page_confirmation_create(ImportAssistant *data) {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);

  GtkWidget *scrolled = make_scrolled_window(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_NONE);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  // Stays empty until the page is prepared, when ui_import_summary_update writes the whole text
  // anew.
  data->lb_summary = gtk_label_new(nullptr);
  gtk_widget_set_halign(data->lb_summary, GTK_ALIGN_START);
  gtk_widget_set_valign(data->lb_summary, GTK_ALIGN_START);
  gtk_label_set_line_wrap(GTK_LABEL(data->lb_summary), TRUE);
  // Long warnings wrap instead of running past the page.
  gtk_label_set_max_width_chars(GTK_LABEL(data->lb_summary), 100);
  ui_scrolled_set_child(scrolled, data->lb_summary);
  gtk_grid_attach(GTK_GRID(grid), scrolled, 0, 0, 4, 1);

  gtk_grid_attach(GTK_GRID(grid), make_label_heading(_("Option")), 3, 1, 1, 1);
  // Starts unchecked with each assistant, unlike the two automation options below, which start
  // from the preferences and are written back to them on "Apply".
  data->cm_pending = gtk_check_button_new_with_mnemonic(_("Import as pending"));
  gtk_widget_set_margin_start(data->cm_pending, 12);
  gtk_grid_attach(GTK_GRID(grid), data->cm_pending, 3, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(_("Run automation")), 3, 3, 1, 1);
  data->cm_payee_defaults = gtk_check_button_new_with_mnemonic(_("1) Enrich with _payee default"));
  gtk_widget_set_margin_start(data->cm_payee_defaults, 12);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data->cm_payee_defaults), PREFS->DoDefPayee);
  gtk_grid_attach(GTK_GRID(grid), data->cm_payee_defaults, 3, 4, 1, 1);
  data->cm_assign_rules = gtk_check_button_new_with_mnemonic(_("2) Run automatic _assigment rules"));
  gtk_widget_set_margin_start(data->cm_assign_rules, 12);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data->cm_assign_rules), PREFS->DoAutoAssign);
  gtk_grid_attach(GTK_GRID(grid), data->cm_assign_rules, 3, 5, 1, 1);
  GtkWidget *label = gtk_label_new(_("Click \"Apply\" to update your accounts."));
  ui_label_set_attributes(label, {{PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD}});
  gtk_widget_set_margin_top(label, 18);
  gtk_widget_set_margin_bottom(label, 18);
  gtk_grid_attach(GTK_GRID(grid), label, 3, 6, 1, 1);
  gtk_widget_show_all(grid);
  return grid;
}

// The name of the target shown in the summary.
std::string target_text(uint32_t target) {
  // The special targets have no account record, so they get fixed words. Any other number is
  // looked up, and one that no longer leads to an account gives an empty name instead of a null
  // access.
  switch (target) {
    case IMPORT_TARGET_IMPORTED:
      return _("new global account");
    case IMPORT_TARGET_NEW:
      return _("new account");
    case IMPORT_TARGET_SKIP:
      return _("skipped");
    default: {
      const Account *acc = account_get(target);
      return acc ? acc->name : std::string();
    }
  }
}

// A paragraph of the summary in the warning colour; nothing for "".
void summary_warning_append(GString *text, const std::string &message) {
  if (message.empty()) return;
  // Messages can contain file names, so they are escaped before they enter the markup. Without a
  // warning colour the span is left out altogether, since an empty colour is not valid Pango
  // markup and would make the label reject the whole summary.
  g_autofree gchar *line = PREFS->ColorWarn.empty()
                               ? g_markup_printf_escaped("%s\n\n", message.c_str())
                               : g_markup_printf_escaped("<span foreground=\"%s\">%s</span>\n\n",
                                                         PREFS->ColorWarn.c_str(), message.c_str());
  g_string_append(text, line);
}

// ---------------------------------------------------------------- account pages

void account_pages_remove(ImportAssistant *data) {
  // Removing a page shifts the following ones down, so the same index is removed again and again
  // until only the four fixed pages are left. With three accounts there are seven pages, and the
  // page at index 3 is removed three times.
  GtkAssistant *assistant = GTK_ASSISTANT(data->assistant);
  while (gtk_assistant_get_n_pages(assistant) > IMPORT_PAGE_FIRST_ACCOUNT + 1)
    gtk_assistant_remove_page(assistant, IMPORT_PAGE_FIRST_ACCOUNT);
  data->pages.clear();
}

// The page of one import account of the loaded context.
void account_page_build(ImportAssistant *data, int i) {
  GtkAssistant *assistant = GTK_ASSISTANT(data->assistant);
  const ImportAccount *acc = import_account_get_by_id(data->ctx.accounts, i);
  // Account numbers start at 1, so account 1 lands right behind the import page at index 2, that
  // is at index 3, and account 2 at index 4. Pages must be built in rising order, as each position
  // counts on the earlier pages being there.
  GtkWidget *page = ui_import_page_account_create(data->assistant, i, data);
  // The assistant passes over hidden pages when it looks for the next one, so a page has to be
  // visible to be reached.
  gtk_widget_show(page);
  gtk_assistant_insert_page(assistant, page, i + IMPORT_PAGE_IMPORT);
  g_autofree gchar *title = g_strdup_printf("%s %d", acc && acc->unidentified ? _("Unknown") : _("Account"), i);
  gtk_assistant_set_page_title(assistant, page, title);
  gtk_assistant_set_page_type(assistant, page, GTK_ASSISTANT_PAGE_CONTENT);
}

// ---------------------------------------------------------------- reading on a thread

std::atomic<int> loads_running{0};

// The hold of ui_import_read_hold.
GMutex hold_mutex;
// Guards nothing by itself: a waiting thread must look at hold and at its cancellable again after
// each wake, under hold_mutex. Static GMutex and GCond need no init call.
GCond hold_cond;
bool hold = false;

// Cancelling does not signal the condition, so load_stop calls this after it. Taking the mutex
// matters: a thread that has just found itself not cancelled keeps the mutex until it really
// waits, so the broadcast cannot fall between its check and its wait and get lost.
void hold_wake() {
  g_mutex_lock(&hold_mutex);
  g_cond_broadcast(&hold_cond);
  g_mutex_unlock(&hold_mutex);
}

}  // namespace

// A read of the statements on a thread of its own. The thread reads into a
// context over copies of the assistant's files and touches nothing else;
// what it found moves into the assistant's context on the main loop.
struct ImportLoadJob {
  // Read and written on the main loop only, which is why it needs no lock. The thread must not use
  // it.
  ImportAssistant *data = nullptr;  // nullptr once nobody waits for the read
  ImportContext ctx;
  // Written by the thread and read by the timer on the main loop, hence atomic.
  std::atomic<double> fraction{0};
  // The count covers the whole life of the job, so a read that was given up still counts until its
  // task is freed. It is atomic because the last reference to the task need not be dropped on the
  // main thread.
  ImportLoadJob() { loads_running++; }
  ~ImportLoadJob() { loads_running--; }
  // A copy would upset the count, and the progress callback keeps the address of the job it was
  // made for.
  ImportLoadJob(const ImportLoadJob &) = delete;
  ImportLoadJob &operator=(const ImportLoadJob &) = delete;
};

namespace {

// Runs on the worker thread and must not touch widgets or the assistant. The task holds the job
// until the thread has returned, so the job outlives even an assistant that is closed in the
// middle of the read.
void load_thread(GTask *task, gpointer, gpointer task_data, GCancellable *cancellable) {
  auto *job = static_cast<ImportLoadJob *>(task_data);
  g_mutex_lock(&hold_mutex);
  while (hold && !g_cancellable_is_cancelled(cancellable)) g_cond_wait(&hold_cond, &hold_mutex);
  g_mutex_unlock(&hold_mutex);
  // Serves both directions: it leaves the fraction for the progress bar and tells the reader, by
  // returning false, to stop once the read is cancelled.
  job->ctx.progress = [job, cancellable](double f) {
    job->fraction.store(f);
    return !g_cancellable_is_cancelled(cancellable);
  };
  import_context_read(&job->ctx);
  // The result carries no news: load_done does not look at it, and decides by the data pointer of
  // the job whether somebody still wants what was read.
  g_task_return_boolean(task, TRUE);
}

void job_free(gpointer job) { delete static_cast<ImportLoadJob *>(job); }

// Fetches the fraction instead of being told, so the thread never has to reach into GTK. It runs
// until load_stop removes the timer.
gboolean load_progress_tick(gpointer user_data) {
  auto *data = static_cast<ImportAssistant *>(user_data);
  if (data->job) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(data->pb_reading), data->job->fraction.load());
  return G_SOURCE_CONTINUE;
}

// The assistant stops waiting for its read; the thread ends at its next
// look at the progress and what it read is dropped.
void load_stop(ImportAssistant *data) {
  // May be called at any time and more than once, as each part checks whether there is something
  // to stop. The job is not deleted here: the task owns it and the thread may still be using it,
  // so the assistant only lets go of its pointer.
  if (data->job) {
    g_cancellable_cancel(data->cancellable);
    data->job->data = nullptr;
    data->job = nullptr;
    // Has to follow the cancelling. A thread waiting on the hold would otherwise wake, find itself
    // not cancelled and wait on.
    hold_wake();
  }
  g_clear_object(&data->cancellable);
  if (data->progress_timer) g_source_remove(data->progress_timer);
  data->progress_timer = 0;
  // A build cut short leaves only some of the account pages, so those are taken away again. Pages
  // of a finished build have no idle source any more and stay.
  if (data->build_idle) {
    g_source_remove(data->build_idle);
    data->build_idle = 0;
    account_pages_remove(data);
  }
  ui_import_assistant_update(data);
}

// One account page per turn of the main loop, the progress bar following;
// after the last, on to the first account page.
gboolean build_step(gpointer user_data) {
  auto *data = static_cast<ImportAssistant *>(user_data);
  const int m = static_cast<int>(data->ctx.accounts.size());
  // With four accounts, the first turn builds page 1 and sets the bar to 1/4. The division is
  // reached only with at least one account, since build_next starts at 1. Without accounts, the
  // first turn goes straight to the end below.
  if (data->build_next <= m) {
    account_page_build(data, data->build_next++);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(data->pb_reading), (double)(data->build_next - 1) / m);
    return G_SOURCE_CONTINUE;
  }
  // Cleared before the update, which would otherwise still see a load going on and keep the
  // reading box visible. It also keeps load_stop from removing a source that ends by itself with
  // this return.
  data->build_idle = 0;
  ui_import_assistant_update(data);
  GtkAssistant *a = GTK_ASSISTANT(data->assistant);
  gtk_assistant_set_page_complete(a, page_nth(data, IMPORT_PAGE_IMPORT), TRUE);
  // Going on happens only if the import page is still in front. The move makes the assistant
  // prepare the next page, which is the confirmation when no account was found.
  if (gtk_assistant_get_current_page(a) == IMPORT_PAGE_IMPORT) gtk_assistant_next_page(a);
  return G_SOURCE_REMOVE;
}

// Called on the main loop when the thread has ended, for a read that was given up as well. Such a
// job has no assistant left, so nothing is taken from it, and a late result cannot mix with that
// of a newer read.
void load_done(GObject *, GAsyncResult *result, gpointer) {
  auto *job = static_cast<ImportLoadJob *>(g_task_get_task_data(G_TASK(result)));
  ImportAssistant *data = job->data;
  if (!data) return;
  // Used here to tidy up after a completed read: it removes the timer and lets go of the job,
  // which clears job->data, so the assistant was fetched first. The job itself stays valid, as the
  // task behind the result still holds it.
  load_stop(data);
  import_context_load_take(&data->ctx, &job->ctx);
  import_context_load_end(&data->ctx);
  // With too many accounts no pages are built. The import page stays incomplete and the update
  // shows the error box, so the way on is back to the file list.
  if (!ui_import_account_count_check(data)) {
    ui_import_assistant_update(data);
    return;
  }
  // the pages next, the bar counting them
  data->pages.resize(data->ctx.accounts.size() + 1);
  data->build_next = 1;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(data->pb_reading), 0);
  data->build_idle = g_idle_add(build_step, data);
  ui_import_assistant_update(data);
}

// Drops the earlier results and starts reading the files on a thread.
void load_start(ImportAssistant *data) {
  // The order counts: first nothing may be running that could still deliver or build, then the
  // pages go, and only then the accounts they show. The list of files outlasts the reset and is
  // copied below.
  load_stop(data);
  account_pages_remove(data);
  import_context_reset(&data->ctx);

  auto *job = new ImportLoadJob();
  job->data = data;
  job->ctx.date_order = data->ctx.date_order;
  // Copies each file itself and not just its pointer, so the user can go back and remove files
  // while the thread is still reading.
  for (const auto &f : data->ctx.files) job->ctx.files.push_back(std::make_unique<ImportFile>(*f));
  import_context_load_begin(&job->ctx);

  // The job must be set before the update, which shows the reading box only while a load is going
  // on.
  data->job = job;
  data->cancellable = g_cancellable_new();
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(data->pb_reading), 0);
  ui_import_assistant_update(data);
  data->progress_timer = g_timeout_add(100, load_progress_tick, data);
  // The task remembers the main context it was created in, and load_done is called there and not
  // on the thread.
  GTask *task = g_task_new(nullptr, data->cancellable, load_done, nullptr);
  g_task_set_task_data(task, job, job_free);
  g_task_run_in_thread(task, load_thread);
  // Running the task took a reference of its own, so this one can go. The job is freed with the
  // task by job_free.
  g_object_unref(task);
}

// A read still running forgets the assistant, whose record goes after this.
void assistant_destroy(GtkWidget *, gpointer user_data) { load_stop(static_cast<ImportAssistant *>(user_data)); }

}  // namespace

// Covers both stages, the read on the thread and the building of the pages after it. Between them,
// load_done clears the job and sets the idle source in one go, so no event sees a gap.
bool ui_import_assistant_loading(const ImportAssistant *data) { return data && (data->job || data->build_idle); }

// Can be above zero while no assistant is loading, as reads that were given up count until their
// task is freed.
int ui_import_loads_running() { return loads_running.load(); }

// While held, a new read waits before it looks at a file; a read already past that point runs on.
// Cancelling lets a waiting read through in spite of the hold, and letting go wakes all that wait.
void ui_import_read_hold(bool held) {
  g_mutex_lock(&hold_mutex);
  hold = held;
  g_cond_broadcast(&hold_cond);
  g_mutex_unlock(&hold_mutex);
}

// The limit itself is still allowed. No assistant gives false, the same answer as too many
// accounts.
bool ui_import_account_count_check(ImportAssistant *data) {
  return data && data->ctx.accounts.size() <= IMPORT_ACCOUNTS_MAX;
}

// Brings the widgets in line with the state and changes no state itself, so it can be called after
// any change. It needs a valid assistant with the file and import pages built. The part below the
// early return applies only when an account page is in front.
void ui_import_assistant_update(ImportAssistant *data) {
  const bool loading = ui_import_assistant_loading(data);
  GtkTreeSelection *files = gtk_tree_view_get_selection(GTK_TREE_VIEW(data->lv_files));
  gtk_widget_set_sensitive(data->bt_delete, gtk_tree_selection_get_selected(files, nullptr, nullptr));
  gtk_widget_set_visible(data->bx_reading, loading);
  gtk_widget_set_visible(data->hb_too_many, !loading && !ui_import_account_count_check(data));

  ImportAccountPage *p = nullptr;
  const ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  const bool ofx = acc->format == IMPORT_FORMAT_OFX;
  // The lookup can come back empty, so the log is tied to a file being found and having lines that
  // could not be used.
  const ImportFile *file = import_file_get_by_key(data->ctx.files, acc->file_key);
  gtk_widget_set_visible(p->im_warn, acc->unidentified && acc->format != IMPORT_FORMAT_CSV);
  gtk_widget_set_visible(p->ex_log, file && file->invalid_lines > 0);
  gtk_widget_set_visible(p->hb_date_order, !ofx);
  gtk_widget_set_visible(p->hb_ofx, ofx);
  gtk_widget_set_visible(p->hb_qif, acc->format == IMPORT_FORMAT_QIF);
  gtk_widget_set_visible(p->hb_date_error, acc->n_bad_dates > 0);
  gtk_widget_set_visible(p->lk_valid, acc->n_similar > 0 || acc->n_existing > 0);
  gtk_widget_set_visible(p->ex_duplicates, is_existing_account(acc->target));
  // A skipped account keeps the visibility chosen above, but its controls turn grey. Choosing
  // another target and updating again brings them back.
  const bool active = acc->target != IMPORT_TARGET_SKIP;
  for (GtkWidget *w : {p->lv_staged, p->ex_duplicates, p->gr_case_sign, p->hb_date_order, p->hb_ofx, p->hb_qif,
                       p->hb_select})
    gtk_widget_set_sensitive(w, active);
}

ImportAssistant *ui_import_assistant_get(GtkWidget *widget) {
  return record_get_top<ImportAssistant>(widget);
}

// ---------------------------------------------------------------- files

void ui_import_file_list_add(ImportAssistant *data, ImportFile *file) {
  // The row keeps the bare pointer, so the file must stay in the context for as long as the row
  // exists. A file of known format has a null tooltip and shows none. GTK copies the strings, so
  // both can be freed on return.
  g_return_if_fail(data != NULL && file != NULL);
  g_autofree gchar *name = g_path_get_basename(file->path.c_str());
  // the tooltip is markup: the message names the file, which is user text
  g_autofree gchar *tip = file->format == IMPORT_FORMAT_UNKNOWN
                              ? g_markup_escape_text(import_file_message(file).c_str(), -1)
                              : nullptr;
  GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(data->lv_files)));
  gtk_list_store_insert_with_values(store, nullptr, -1, LST_IMPFILE_DATAS, file, LST_IMPFILE_NAME, name,
                                    LST_IMPFILE_TOOLTIP, tip, -1);
}

// Returns true only when a row was added. A refused file with an error text brings up a dialog,
// one without is passed over silently. The Next button is left to the caller, so that a batch
// updates it once at the end.
bool ui_import_file_add_path(ImportAssistant *data, const char *path) {
  g_return_val_if_fail(data != NULL, false);
  std::string error;
  ImportFile *file = import_file_add(data->ctx.files, path, &error);
  if (file) {
    ui_import_file_list_add(data, file);
    return true;
  }
  if (!error.empty())
    ui_dialog_message(GTK_WINDOW(data->assistant), GTK_MESSAGE_ERROR, _("File error"), "%s", error.c_str());
  return false;
}

// One file of a known format is enough; unknown ones beside it do not block the way on and are
// reported in the summary instead.
bool ui_import_page_filechooser_complete(ImportAssistant *data) {
  for (const auto &f : data->ctx.files)
    if (f->format == IMPORT_FORMAT_OFX || f->format == IMPORT_FORMAT_QIF || f->format == IMPORT_FORMAT_CSV)
      return true;
  return false;
}

void ui_import_file_add_dialog(GtkWidget *widget, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  if (!data) return;
  GtkWidget *chooser = gtk_file_chooser_dialog_new("Open File", GTK_WINDOW(data->assistant),
                                                   GTK_FILE_CHOOSER_ACTION_OPEN, _("_Cancel"), GTK_RESPONSE_CANCEL,
                                                   _("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!PREFS->ImportPath.empty())
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), PREFS->ImportPath.c_str());
  GtkFileFilter *known = ui_dialog_filechooser_add_filter(chooser, _("Known files"), "*.[Qq][Ii][Ff]");
  // The brackets make the pattern match in any case and cover two endings at once: both "may.ofx"
  // and "May.QFX" fit.
  gtk_file_filter_add_pattern(known, "*.[OoQq][Ff][Xx]");
  gtk_file_filter_add_pattern(known, "*.[Cc][Ss][Vv]");
  ui_dialog_filechooser_add_filter(chooser, _("QIF files"), "*.[Qq][Ii][Ff]");
  ui_dialog_filechooser_add_filter(chooser, _("OFX/QFX files"), "*.[OoQq][Ff][Xx]");
  ui_dialog_filechooser_add_filter(chooser, _("CSV files"), "*.[Cc][Ss][Vv]");
  ui_dialog_filechooser_add_filter(chooser, _("All files"), "*");
  if (ui_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList *names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList *l = names; l; l = l->next) ui_import_file_add_path(data, static_cast<const char *>(l->data));
    g_slist_free_full(names, g_free);
    // The folder is remembered only after files were accepted. It can be null when the chooser is
    // not showing a real folder, and then the old path stays.
    g_autofree gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    if (folder) PREFS->ImportPath = folder;
  }
  gtk_widget_destroy(chooser);
  filechooser_complete_update(data);
}

void ui_import_file_remove(GtkWidget *widget, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  if (!data) return;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(data->lv_files)), &model, &iter)) {
    gpointer p = nullptr;
    gtk_tree_model_get(model, &iter, LST_IMPFILE_DATAS, &p, -1);
    // The row goes before the file, because the list would otherwise hold a pointer to a freed
    // file while it redraws or reports the changed selection. The pointer was fetched beforehand,
    // and the file is still alive when its key is read.
    gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
    if (p) import_file_remove(data->ctx.files, static_cast<ImportFile *>(p)->key);
  }
  ui_import_assistant_update(data);
  filechooser_complete_update(data);
}

// Returns how many files were really added. Of three URIs, one being a web address and two being
// readable local files, the first is logged and skipped and the result is 2. A null list counts as
// an empty one.
int ui_import_file_uris_add(ImportAssistant *data, const char *uri_list) {
  g_return_val_if_fail(data != NULL, 0);
  int added = 0;
  g_auto(GStrv) uris = g_uri_list_extract_uris(uri_list ? uri_list : "");
  for (gchar **u = uris; u && *u; ++u) {
    g_autoptr(GError) err = nullptr;
    g_autofree gchar *path = g_filename_from_uri(*u, nullptr, &err);
    if (!path) {
      g_warning("Could not convert uri to local path: %s", err ? err->message : *u);
      continue;
    }
    added += ui_import_file_add_path(data, path) ? 1 : 0;
  }
  filechooser_complete_update(data);
  return added;
}

void ui_import_file_drop(GtkWidget *widget, GdkDragContext *, gint, gint, GtkSelectionData *selection, guint info,
                         guint, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  if (!data || info != 0 || !selection) return;
  const gint length = gtk_selection_data_get_length(selection);
  if (length <= 0) return;
  // Copied by its length, so the text is properly ended whatever the sender supplied. A zero byte
  // inside would end the list there.
  const std::string text(reinterpret_cast<const char *>(gtk_selection_data_get_data(selection)),
                         static_cast<size_t>(length));
  ui_import_file_uris_add(data, text.c_str());
}

// Saves a click on reaching an empty file page. If the chooser is cancelled, the page stays empty
// and the chooser opens again the next time the page is shown.
void ui_import_page_filechooser_map(GtkWidget *widget, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  if (data && data->ctx.files.empty()) ui_import_file_add_dialog(widget, nullptr);
}

// ---------------------------------------------------------------- summary

// What the engine says of each file that was not read as it should be
// (naming it), then each import account and its target.
void ui_import_summary_update(ImportAssistant *data) {
  GString *text = g_string_new(nullptr);
  for (const auto &f : data->ctx.files) summary_warning_append(text, import_file_message(f.get()));
  for (const auto &acc : data->ctx.accounts) {
    const std::string target = target_text(acc->target);
    // The account name comes from the statement or the user and is escaped here. The entry then
    // reads, for example, 'Savings' => 'new account', 12 of 15 transactions; a skipped account
    // gets no numbers.
    g_autofree gchar *head = g_markup_printf_escaped(_("<b>'%s'</b>\n => '%s'"), acc->name.c_str(), target.c_str());
    g_string_append(text, head);
    if (acc->target != IMPORT_TARGET_SKIP) {
      const int total = import_account_txn_count(&data->ctx, acc.get());
      g_autofree gchar *count = g_strdup_printf(_(", %d of %d transactions"), acc->n_selected, total);
      g_string_append(text, count);
    }
    g_string_append(text, "\n\n");
  }
  // Works out beforehand what applying would refuse or warn about, so the user learns of it while
  // cancelling is still possible.
  const ImportApplyPreview preview = import_context_apply_preview(&data->ctx);
  if (preview.refused > 0)
    summary_warning_append(text, take_string(g_strdup_printf(
                                     ngettext("%d selected transaction cannot be imported: its date is unreadable "
                                              "or its target account is closed.",
                                              "%d selected transactions cannot be imported: their date is "
                                              "unreadable or their target account is closed.",
                                              preview.refused),
                                     preview.refused)));
  for (const std::string &w : preview.warnings) summary_warning_append(text, w);
  gtk_label_set_markup(GTK_LABEL(data->lb_summary), text->str);
  g_string_free(text, TRUE);
}

// ---------------------------------------------------------------- assistant

void ui_import_assistant_prepare(GtkWidget *assistant, GtkWidget *page, gpointer) {
  // Called by the assistant each time a page is about to be shown, in either direction. Going back
  // to the files stops a running read, and arriving at the import page starts a new one from
  // scratch.
  ImportAssistant *data = ui_import_assistant_get(assistant);
  if (!data) return;
  GtkAssistant *a = GTK_ASSISTANT(assistant);
  const int c = gtk_assistant_get_current_page(a);
  const int n = gtk_assistant_get_n_pages(a);
  if (c == IMPORT_PAGE_INTRO) {
    gtk_assistant_set_page_complete(a, page, TRUE);
  } else if (c == IMPORT_PAGE_FILES) {
    load_stop(data);
    gtk_assistant_set_page_complete(a, page, FALSE);
    filechooser_complete_update(data);
  } else if (c == IMPORT_PAGE_IMPORT) {
    // Next stays off until build_step has made the last page, so the user cannot run ahead of the
    // read.
    gtk_assistant_set_page_complete(a, page, FALSE);
    load_start(data);
  } else if (c == n - 1) {
    ui_import_summary_update(data);
    gtk_assistant_set_page_complete(a, page, TRUE);
  } else {
    // GTK shows no Back button on an intro page. Going back from here would prepare the import
    // page again, which drops all account pages and the choices made on them.
    if (c == IMPORT_PAGE_FIRST_ACCOUNT) gtk_assistant_set_page_type(a, page, GTK_ASSISTANT_PAGE_INTRO);
    ui_import_page_account_fill(data);
    ui_import_page_account_update(data);
  }
}

// The options are taken from the check buttons only now, as they have no handlers of their own.
// They must be in the context before it is applied.
void ui_import_assistant_apply(GtkWidget *assistant, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(assistant);
  if (!data) return;
  ImportContext &ctx = data->ctx;
  ctx.pending = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(data->cm_pending));
  ctx.payee_defaults = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(data->cm_payee_defaults));
  ctx.assign_rules = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(data->cm_assign_rules));
  PREFS->DoDefPayee = ctx.payee_defaults;
  PREFS->DoAutoAssign = ctx.assign_rules;
  PREFS->DayGap = ctx.date_gap;
  import_context_apply(&ctx);
  // Tells ui_import_assistant_close that the ledgers need refreshing too. The confirmation is the
  // last page, so GTK emits "close" right after "apply".
  data->applied = true;
}

// Serves both "cancel" and "close". The load is stopped first, because a build step still queued
// would work on the freed context. The window is destroyed last, since data belongs to it and must
// not be used afterwards.
void ui_import_assistant_close(GtkWidget *, gpointer user_data) {
  GtkWidget *assistant = GTK_WIDGET(user_data);
  ImportAssistant *data = ui_import_assistant_get(assistant);
  if (!data) return;
  load_stop(data);
  import_context_free(&data->ctx);
  data->pages.clear();
  account_balances_compute(false);
  // Ledgers left open under the assistant collect the imported rows.
  app_wallet_changed(data->applied ? WalletChange::Accounts | WalletChange::Ledgers : WalletChange::Accounts);
  gtk_widget_destroy(assistant);
}

// Takes over the null-terminated array of paths and frees it; nullptr means no files to start
// with. The record is attached to the window, so data lives as long as the window does.
GtkWidget *ui_import_assistant_new(gchar **files) {
  GtkWidget *assistant = gtk_assistant_new();
  auto *data = record_attach(assistant, std::make_unique<ImportAssistant>());
  data->assistant = assistant;
  // Catches the ways in which the window can go without passing through ui_import_assistant_close.
  // After a normal close it finds nothing left to stop.
  g_signal_connect(assistant, "destroy", G_CALLBACK(assistant_destroy), data);
  gtk_window_set_modal(GTK_WINDOW(assistant), TRUE);
  ui_window_close_accel_add(assistant);
  gtk_window_set_title(GTK_WINDOW(assistant), _("Import assistant"));
  if (GtkWindow *main = ui_main_window_get()) {
    gtk_window_set_transient_for(GTK_WINDOW(assistant), main);
    gint w = 0, h = 0;
    gtk_window_get_size(main, &w, &h);
    // Four fifths of the main window: 1000 by 800 gives 800 by 640. Without a main window GTK
    // chooses the size.
    gtk_window_set_default_size(GTK_WINDOW(assistant), static_cast<int>(w * 0.8), static_cast<int>(h * 0.8));
  }

  GtkAssistant *a = GTK_ASSISTANT(assistant);
  GtkWidget *page = ui_import_page_intro_create(data);
  gtk_assistant_append_page(a, page);
  gtk_assistant_set_page_type(a, page, GTK_ASSISTANT_PAGE_INTRO);
  gtk_assistant_set_page_title(a, page, _("Welcome"));
  gtk_assistant_set_page_complete(a, page, TRUE);

  GtkWidget *file_page = ui_import_page_filechooser_create(data);
  gtk_assistant_append_page(a, file_page);
  gtk_assistant_set_page_type(a, file_page, GTK_ASSISTANT_PAGE_CONTENT);
  gtk_assistant_set_page_title(a, file_page, _("Select file(s)"));

  page = ui_import_page_import_create(data);
  gtk_assistant_append_page(a, page);
  gtk_assistant_set_page_type(a, page, GTK_ASSISTANT_PAGE_CONTENT);
  gtk_assistant_set_page_title(a, page, _("Import"));

  page = ui_import_page_confirmation_create(data);
  gtk_assistant_append_page(a, page);
  gtk_assistant_set_page_type(a, page, GTK_ASSISTANT_PAGE_CONFIRM);
  gtk_assistant_set_page_title(a, page, _("Confirmation"));

  if (files) {
    // Must come after the file page was created, as each added file puts a row into its list, and
    // before that page is shown, or it would find no files and open the chooser.
    for (gchar **f = files; *f; ++f) ui_import_file_add_path(data, *f);
    g_strfreev(files);
  }

  g_signal_connect(assistant, "prepare", G_CALLBACK(ui_import_assistant_prepare), nullptr);
  g_signal_connect(file_page, "map", G_CALLBACK(ui_import_page_filechooser_map), nullptr);
  g_signal_connect(assistant, "cancel", G_CALLBACK(ui_import_assistant_close), assistant);
  g_signal_connect(assistant, "close", G_CALLBACK(ui_import_assistant_close), assistant);
  g_signal_connect(assistant, "apply", G_CALLBACK(ui_import_assistant_apply), nullptr);
  ui_assistant_reorder_buttons(assistant);
  ui_import_assistant_update(data);
  gtk_widget_show(assistant);
  if (PREFS->DoIntro) gtk_assistant_set_current_page(a, IMPORT_PAGE_FILES);
  return assistant;
}
