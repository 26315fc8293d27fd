// The assignment rule editor "Assignment": the condition of one rule and
// what it sets on a matching transaction. The caller builds it, fills it,
// applies the sensitivity, runs it and reads it back on accept.
#pragma once

#include <gtk/gtk.h>

#include "core/records.h"

struct AsgDialog {
  Assignment *rule = nullptr;  // borrowed from the caller
  GtkWidget *dialog = nullptr;
  GtkWidget *search = nullptr;
  GtkWidget *msg_box = nullptr;
  GtkWidget *msg_label = nullptr;
  GtkWidget *field = nullptr;  // "Memo" / "Payee" switcher
  GtkWidget *exact = nullptr;
  GtkWidget *regex = nullptr;
  GtkWidget *and_amount = nullptr;
  GtkWidget *amount = nullptr;

  // Payee, category and payment mode rows.
  struct Row {
    GtkWidget *set = nullptr;
    GtkWidget *caption = nullptr;
    GtkWidget *input = nullptr;
    GtkWidget *overwrite = nullptr;
  };
  Row payee, category, paymode;
  GtkWidget *tags_set = nullptr;
  GtkWidget *tags_caption = nullptr;
  GtkWidget *tags = nullptr;
  GtkWidget *tags_button = nullptr;
  GtkWidget *tags_overwrite = nullptr;
  GtkWidget *notes = nullptr;
};

GtkWidget *ui_asg_dialog_new(GtkWindow *parent, Assignment *rule);
AsgDialog *ui_asg_dialog_get(GtkWidget *widget);
// Each takes any widget of the dialog.
void ui_asg_dialog_set_rule(GtkWidget *widget);
void ui_asg_dialog_update(GtkWidget *widget);
void ui_asg_dialog_get_rule(GtkWidget *widget);
