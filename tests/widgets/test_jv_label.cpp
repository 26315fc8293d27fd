// Coloured text and amount labels on real GTK labels.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "core/prefs.h"
#include "core/records.h"
#include "widgets/jv-label.h"

namespace {

// Checks the exact markup and the plain text that the two label setters leave on a GtkLabel. SetUp
// points the program-wide GLOBALS and PREFS at members of the fixture, filled with one currency
// under key 1 and a colour for each sign, and TearDown clears both pointers before those members
// go away. The tests compare whole strings, so the currency format and the colours set here are
// part of every expected amount.
class LabelTest : public ::testing::Test {
 protected:
  AppGlobals globals;
  Preferences prefs;
  GtkWidget *label = nullptr;

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    GLOBALS = &globals;
    PREFS = &prefs;
    auto cur = std::make_unique<Currency>();
    cur->key = 1;
    cur->frac = 2;
    cur->symb = "$";
    cur->syprf = 1;
    cur->dchar = ".";
    cur->gchar = ",";
    g_strlcpy(cur->format, "%.2f", sizeof cur->format);
    globals.currency_table[1] = std::move(cur);
    globals.curr = 1;
    prefs.CustomColors = true;
    prefs.ColorExp = "#c00000";
    prefs.ColorInc = "#008000";
    label = gtk_label_new("");
    // A new widget carries a floating reference. Sinking it makes the fixture an owner, so
    // TearDown needs the unref as well as the destroy.
    g_object_ref_sink(label);
  }
  void TearDown() override {
    gtk_widget_destroy(label);
    g_object_unref(label);
    GLOBALS = nullptr;
    PREFS = nullptr;
  }
  std::string markup() { return gtk_label_get_label(GTK_LABEL(label)); }
  std::string text() { return gtk_label_get_text(GTK_LABEL(label)); }
};

TEST_F(LabelTest, ColourTextSetsMarkupOrPlainText) {
  jv_label_color_text_set(label, "Total", "#ff0000");
  EXPECT_EQ(markup(), "<span color='#ff0000'>Total</span>");
  EXPECT_EQ(text(), "Total");
  // Without a colour the span of the previous call must go too, as the same label is reused.
  jv_label_color_text_set(label, "Plain", nullptr);
  EXPECT_EQ(markup(), "Plain");
  EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(label)));
  // Markup characters of the text are shown, never parsed.
  jv_label_color_text_set(label, "Tom & <b>Jerry</b>", "#ff0000");
  EXPECT_EQ(text(), "Tom & <b>Jerry</b>");
}

TEST_F(LabelTest, AmountIsColouredBySign) {
  jv_label_amount_set(label, -1234.5, 1, false);
  EXPECT_EQ(text(), "$ -1,234.50");
  EXPECT_EQ(markup(), "<span color='#c00000'>$ -1,234.50</span>");
  jv_label_amount_set(label, 12, 1, false);
  EXPECT_EQ(markup(), "<span color='#008000'>$ 12.00</span>");
  // Zero counts as neither expense nor income and gets no span.
  jv_label_amount_set(label, 0, 1, false);
  EXPECT_EQ(markup(), "$ 0.00");
  prefs.CustomColors = false;
  jv_label_amount_set(label, -5, 1, false);
  EXPECT_EQ(markup(), "$ -5.00");
  // SetUp fills only key 1, so 77 finds no currency and the text becomes "nan".
  jv_label_amount_set(label, -5, 77, false);
  EXPECT_EQ(markup(), "nan");
}

}  // namespace
