/*
 * Builds the editor of one assignment rule and carries values between the rule and its widgets.
 * The record attached to the dialog keeps a pointer to the rule, and the public functions find
 * that record from a widget inside the dialog. A caller creates the dialog, fills it with
 * ui_asg_dialog_set_rule, settles the sensitivity with ui_asg_dialog_update and runs it. The rule
 * itself changes only in ui_asg_dialog_get_rule, so leaving that call out is what makes a cancel.
 * While the user types, search_validate decides whether OK can be pressed.
 */
#include "manage/ui-assign-dialog.h"

#include <glib/gi18n.h>

#include "core/assign.h"
#include "core/jv-utils.h"
#include "core/tag.h"
#include "manage/ui-budget-csv.h"
#include "manage/ui-pickers.h"
#include "manage/ui-tag-picker.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

#include <memory>

namespace {

bool toggle_active(GtkWidget *button) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)); }

void toggle_set(GtkWidget *button, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), on); }

// The search text checks: empty, taken by another rule, leading or
// trailing blanks (shown, not an error).
void search_validate(AsgDialog *rec) {
  // The outcome of the previous check is cleared first, since this runs again at each change of
  // the text.
  gtk_label_set_text(GTK_LABEL(rec->msg_label), "");
  GtkStyleContext *style = gtk_widget_get_style_context(rec->search);
  gtk_style_context_remove_class(style, "error");
  const char *text = gtk_entry_get_text(GTK_ENTRY(rec->search));
  std::string message;
  bool error = false;
  // A stored rule whose text is unchanged is not looked up, because it would find itself and be
  // reported as its own duplicate. If a stored rule "shop" still reads "shop", the lookup is
  // skipped; once it reads "shops", the table is asked.
  if (!*text) {
    message = _("Search cannot be empty");
    error = true;
  } else if (rec->rule->name != text || assign_get(rec->rule->key) != rec->rule) {
    // A new rule is not in the table yet: its proposed text is checked too.
    if (const Assignment *other = assign_get_by_name(text)) {
      // Gives the other rule's position, so that the user can find it in the list.
      g_autofree gchar *m = g_strdup_printf(_("This search text already exists at position %d"),
                                            static_cast<int>(other->pos));
      message = m;
      error = true;
    }
  }
  // Blanks leave the error flag alone: they are pointed out, but OK stays available.
  if (jv_string_has_leading_trailing(text)) {
    std::string shown;
    for (const char *p = text; *p; ++p) {
      // Each space, inner ones too, becomes a visible mark. Going byte by byte is fine for UTF-8,
      // as a space byte never occurs inside a longer character.
      if (*p == ' ')
        shown += "\u2423";
      else
        shown.push_back(*p);
    }
    // Taken text that also ends in a blank gives two lines: the duplicate message, then the marked
    // text.
    if (!message.empty()) message.push_back('\n');
    message += shown;
  }
  gtk_label_set_text(GTK_LABEL(rec->msg_label), message.c_str());
  // The icon and label appear together, and only while there is something to say.
  ui_widget_set_visible(rec->msg_box, !message.empty());
  if (error) gtk_style_context_add_class(style, "error");
  gtk_dialog_set_response_sensitive(GTK_DIALOG(rec->dialog), GTK_RESPONSE_ACCEPT, !error);
}

// The record comes as data here, while the toggle handler below lets update find it from the
// button.
void ui_asg_dialog_cb_search_changed(GtkEditable *, gpointer data) { search_validate(static_cast<AsgDialog *>(data)); }

void ui_asg_dialog_cb_toggled(GtkToggleButton *button, gpointer) { ui_asg_dialog_update(GTK_WIDGET(button)); }

GtkWidget *block_new(GtkWidget *parent) {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  // Adding without coordinates lets the parent grid place the block next to the last one along its
  // orientation, which is vertical for the dialog's content.
  gtk_container_add(GTK_CONTAINER(parent), grid);
  return grid;
}

// A row of the "Assignments" block: set check, caption, input, "Overwrite".
void assign_row_attach(AsgDialog *rec, GtkWidget *grid, int row, AsgDialog::Row &r) {
  // The caller must have set the row's caption and input already; the two check buttons are made
  // here.
  r.set = gtk_check_button_new();
  r.overwrite = gtk_check_button_new_with_label(_("Overwrite"));
  gtk_widget_set_hexpand(r.input, TRUE);
  ui_widget_set_caption(r.set, r.caption);
  gtk_grid_attach(GTK_GRID(grid), r.set, 1, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), r.caption, 2, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), r.input, 3, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), r.overwrite, 4, row, 1, 1);
  // The toggle is what greys or frees the rest of the row, through ui_asg_dialog_update.
  g_signal_connect(r.set, "toggled", G_CALLBACK(ui_asg_dialog_cb_toggled), rec);
}

}  // namespace

// Accepts the dialog or a widget inside it. The functions below return without doing anything when
// it gives null.
AsgDialog *ui_asg_dialog_get(GtkWidget *widget) {
  return record_get_top<AsgDialog>(widget);
}

GtkWidget *ui_asg_dialog_new(GtkWindow *parent, Assignment *rule) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Assignment"), parent, GTK_DIALOG_MODAL, _("_Cancel"),
                                                  GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  // The dialog takes the record over, so the pointer must not be used once the dialog is
  // destroyed.
  auto *rec = record_attach(dialog, std::make_unique<AsgDialog>());
  rec->rule = rule;
  rec->dialog = dialog;
  ui_dialog_size_from_main(dialog, 4, 3);

  GtkWidget *content = gtk_grid_new();
  // Makes the blocks stack from top to bottom; with the default orientation they would stand side
  // by side.
  gtk_orientable_set_orientation(GTK_ORIENTABLE(content), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(content), 18);
  ui_widget_set_margin_all(content, 18);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), content);

  // Condition
  GtkWidget *grid = block_new(content);
  int row = 0;
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(_("Condition")), 0, row, 3, 1);
  ++row;
  GtkWidget *label = make_label_right(_("_Search:"));
  gtk_grid_attach(GTK_GRID(grid), label, 1, row, 1, 1);
  GtkWidget *linked = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(linked), "linked");
  rec->search = make_entry(label);
  ui_box_pack_start_expand(linked, rec->search);
  gtk_widget_set_hexpand(linked, TRUE);
  gtk_grid_attach(GTK_GRID(grid), linked, 2, row, 2, 1);
  ++row;
  rec->msg_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(rec->msg_box, gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_BUTTON));
  rec->msg_label = make_label_xy(nullptr, 0.0f, 0.5f);
  ui_box_pack_start(rec->msg_box, rec->msg_label);
  // Keeps the show_all at the end from revealing the warning before there is a message.
  gtk_widget_set_no_show_all(rec->msg_box, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->msg_box, 2, row, 2, 1);
  ++row;
  gtk_grid_attach(GTK_GRID(grid), make_label_right(_("_In:")), 1, row, 1, 1);
  rec->field = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  // The order of these names carries meaning: the switcher's active value goes to and from the
  // rule's field unchanged, so reordering them would change what stored rules match. The null ends
  // the list.
  const char *fields[] = {N_("Memo"), N_("Payee"), nullptr};
  jvtk_switcher_setup(JVTK_SWITCHER(rec->field), fields, FALSE);
  gtk_widget_set_halign(rec->field, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), rec->field, 2, row, 2, 1);
  ++row;
  rec->exact = gtk_check_button_new_with_mnemonic(_("Case s_ensitive"));
  gtk_grid_attach(GTK_GRID(grid), rec->exact, 2, row, 2, 1);
  ++row;
  rec->regex = gtk_check_button_new_with_mnemonic(_("Regular e_xpression"));
  gtk_grid_attach(GTK_GRID(grid), rec->regex, 2, row, 2, 1);
  ++row;
  label = make_label_right(_("Amou_nt:"));
  gtk_grid_attach(GTK_GRID(grid), label, 1, row, 1, 1);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  rec->and_amount = gtk_check_button_new_with_mnemonic(_("_AND"));
  rec->amount = make_spin_amount(label);
  ui_box_pack_start(box, rec->and_amount);
  ui_box_pack_start(box, rec->amount);
  gtk_grid_attach(GTK_GRID(grid), box, 2, row, 2, 1);

  // Assignments
  grid = block_new(content);
  row = 0;
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(_("Assignments")), 0, row, 3, 1);
  // Each row's caption and input are made before the row is attached, as assign_row_attach places
  // both in the grid.
  rec->payee.caption = make_label_right(_("_Payee:"));
  rec->payee.input = ui_pay_comboentry_new(rec->payee.caption);
  assign_row_attach(rec, grid, ++row, rec->payee);
  rec->category.caption = make_label_right(_("Catego_ry:"));
  rec->category.input = ui_cat_comboentry_new(rec->category.caption);
  assign_row_attach(rec, grid, ++row, rec->category);
  rec->paymode.caption = make_label_right(_("Pay_ment:"));
  rec->paymode.input = make_paymode_combo(rec->paymode.caption);
  assign_row_attach(rec, grid, ++row, rec->paymode);
  // Must follow assign_row_attach, which makes the input expand; this choice keeps its natural
  // width at the left.
  gtk_widget_set_hexpand(rec->paymode.input, FALSE);
  gtk_widget_set_halign(rec->paymode.input, GTK_ALIGN_START);

  ++row;
  // The tags row is built by hand because its input is two widgets, an entry joined to a popover
  // button. It therefore has its own fields, and update treats it apart from the other rows.
  rec->tags_set = gtk_check_button_new();
  gtk_grid_attach(GTK_GRID(grid), rec->tags_set, 1, row, 1, 1);
  rec->tags_caption = make_label_right(_("_Tags:"));
  ui_widget_set_caption(rec->tags_set, rec->tags_caption);
  gtk_grid_attach(GTK_GRID(grid), rec->tags_caption, 2, row, 1, 1);
  linked = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(linked), "linked");
  rec->tags = make_entry(rec->tags_caption);
  ui_box_pack_start_expand(linked, rec->tags);
  rec->tags_button = ui_tag_popover_new(rec->tags);
  ui_box_pack_start(linked, rec->tags_button);
  gtk_widget_set_hexpand(linked, TRUE);
  gtk_grid_attach(GTK_GRID(grid), linked, 3, row, 1, 1);
  rec->tags_overwrite = gtk_check_button_new_with_label(_("Overwrite"));
  gtk_grid_attach(GTK_GRID(grid), rec->tags_overwrite, 4, row, 1, 1);
  g_signal_connect(rec->tags_set, "toggled", G_CALLBACK(ui_asg_dialog_cb_toggled), rec);

  // Notes
  grid = block_new(content);
  gtk_widget_set_margin_top(grid, 12);
  label = make_label_right(_("Notes:"));
  gtk_grid_attach(GTK_GRID(grid), label, 1, 0, 1, 1);
  rec->notes = make_entry(label);
  gtk_widget_set_hexpand(rec->notes, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->notes, 2, 0, 2, 1);

  // Connected last, when the message widgets that the check writes to exist.
  g_signal_connect(rec->search, "changed", G_CALLBACK(ui_asg_dialog_cb_search_changed), rec);
  g_signal_connect(rec->and_amount, "toggled", G_CALLBACK(ui_asg_dialog_cb_toggled), rec);
  gtk_widget_show_all(content);
  return dialog;
}

void ui_asg_dialog_set_rule(GtkWidget *widget) {
  AsgDialog *rec = ui_asg_dialog_get(widget);
  if (!rec) return;
  const Assignment *rule = rec->rule;
  // Setting the text runs the search check through the "changed" signal if the text differs from
  // what the entry holds.
  gtk_entry_set_text(GTK_ENTRY(rec->search), rule->name.c_str());
  jvtk_switcher_set_active(JVTK_SWITCHER(rec->field), rule->field);
  gtk_entry_set_text(GTK_ENTRY(rec->notes), rule->notes.c_str());
  // A check button emits "toggled" only when its state changes. A rule without flags therefore
  // triggers no update, which is why the caller runs ui_asg_dialog_update after this.
  toggle_set(rec->exact, rule->flags & ASGF_EXACT);
  toggle_set(rec->regex, rule->flags & ASGF_REGEX);
  toggle_set(rec->and_amount, rule->flags & ASGF_AMOUNT);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->amount), rule->amount);
  toggle_set(rec->payee.set, rule->flags & ASGF_DOPAY);
  toggle_set(rec->payee.overwrite, rule->flags & ASGF_OVWPAY);
  toggle_set(rec->category.set, rule->flags & ASGF_DOCAT);
  toggle_set(rec->category.overwrite, rule->flags & ASGF_OVWCAT);
  toggle_set(rec->paymode.set, rule->flags & ASGF_DOMOD);
  toggle_set(rec->paymode.overwrite, rule->flags & ASGF_OVWMOD);
  toggle_set(rec->tags_set, rule->flags & ASGF_DOTAG);
  toggle_set(rec->tags_overwrite, rule->flags & ASGF_OVWTAG);
  ui_pay_comboentry_set_active(rec->payee.input, rule->payee);
  ui_cat_comboentry_set_active(rec->category.input, rule->category);
  ui_combo_set_active_key(rec->paymode.input, rule->paymode);
  gtk_entry_set_text(GTK_ENTRY(rec->tags), tag_array_to_string(rule->tags).c_str());
  // Needed for an empty name: setting empty text in an empty entry emits no signal, so OK would
  // stay available.
  search_validate(rec);
}

void ui_asg_dialog_update(GtkWidget *widget) {
  AsgDialog *rec = ui_asg_dialog_get(widget);
  if (!rec) return;
  // Changes sensitivity and nothing else: an amount behind an unticked check keeps its value and
  // comes back when the check is ticked again.
  gtk_widget_set_sensitive(rec->amount, toggle_active(rec->and_amount));
  for (AsgDialog::Row *r : {&rec->payee, &rec->category, &rec->paymode}) {
    // The set check itself stays sensitive, otherwise a row switched off could not be switched on
    // again.
    const bool on = toggle_active(r->set);
    for (GtkWidget *w : {r->caption, r->input, r->overwrite}) gtk_widget_set_sensitive(w, on);
  }
  const bool tags = toggle_active(rec->tags_set);
  for (GtkWidget *w : {rec->tags_caption, rec->tags, rec->tags_button, rec->tags_overwrite})
    gtk_widget_set_sensitive(w, tags);
}

void ui_asg_dialog_get_rule(GtkWidget *widget) {
  AsgDialog *rec = ui_asg_dialog_get(widget);
  if (!rec) return;
  Assignment *rule = rec->rule;
  rule->field = static_cast<uint16_t>(jvtk_switcher_get_active(JVTK_SWITCHER(rec->field)));
  // An empty search leaves the rule's old name in place, so a rule never loses its text here.
  if (*gtk_entry_get_text(GTK_ENTRY(rec->search))) ui_entry_update_string(rec->search, rule->name);
  // Pairs each check with its flag; a new check needs an entry here as well as a line in
  // ui_asg_dialog_set_rule.
  struct {
    GtkWidget *button;
    uint16_t flag;
  } const flags[] = {{rec->exact, ASGF_EXACT},
                     {rec->regex, ASGF_REGEX},
                     {rec->and_amount, ASGF_AMOUNT},
                     {rec->payee.set, ASGF_DOPAY},
                     {rec->payee.overwrite, ASGF_OVWPAY},
                     {rec->category.set, ASGF_DOCAT},
                     {rec->category.overwrite, ASGF_OVWCAT},
                     {rec->paymode.set, ASGF_DOMOD},
                     {rec->paymode.overwrite, ASGF_OVWMOD},
                     {rec->tags_set, ASGF_DOTAG},
                     {rec->tags_overwrite, ASGF_OVWTAG}};
  // The flags are rebuilt from zero, so a bit without a check in the table is dropped. With only
  // the case and payee checks on, the result is ASGF_EXACT | ASGF_DOPAY.
  rule->flags = 0;
  for (const auto &f : flags)
    if (toggle_active(f.button)) rule->flags |= f.flag;
  // Commits an amount that was typed but not yet taken over by the spin button.
  gtk_spin_button_update(GTK_SPIN_BUTTON(rec->amount));
  rule->amount = gtk_spin_button_get_value(GTK_SPIN_BUTTON(rec->amount));
  // The values are stored whether or not their set check is on; the ASGF_DO flags record which
  // checks were on. A row switched off thus shows its former value when the rule is opened again.
  rule->category = ui_cat_comboentry_get_key_add_new(rec->category.input);
  rule->payee = ui_pay_comboentry_get_key_add_new(rec->payee.input);
  rule->paymode = static_cast<uint16_t>(ui_combo_get_active_key(rec->paymode.input));
  // The list of tags is replaced as a whole by what the entry's text gives, so a tag removed from
  // the text leaves the rule.
  rule->tags = tag_array_from_string(gtk_entry_get_text(GTK_ENTRY(rec->tags)));
  ui_entry_update_string(rec->notes, rule->notes);
}
