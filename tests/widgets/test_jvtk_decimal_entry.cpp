// The amount entry: typing and pasting filters, the sum evaluator, digits,
// focus and the "value-changed" signal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <string>

#include "widgets/jvtk-decimal-entry.h"
#include "widgets_test_util.h"

namespace {

// Drives one amount entry in a test window through typing, pasting, Enter and focus changes, and
// reads back its text, value, error mark and signals. Typed text passes a filter and is judged at
// each key, but the stored value moves only when Enter or loss of focus applies the text, or when
// code sets the value or the digits. One test calls the parser directly, without the filter in
// front of it. The fixture builds a fresh entry for each test, and the tests rely on its starting
// value of zero with two digits.
class DecimalEntryTest : public GtkWalletTest {
 protected:
  GtkWidget *window = nullptr;
  GtkWidget *widget = nullptr;
  JvtkDecimalEntry *entry = nullptr;

  void SetUp() override {
    widget = jvtk_decimal_entry_new(nullptr);
    entry = JVTK_DECIMAL_ENTRY(widget);
    window = test_window_with(widget);
  }
  void TearDown() override {
    gtk_widget_destroy(window);
    // The locale belongs to the whole process, so the German one chosen by a test below would
    // otherwise stay on for the tests after it.
    setlocale(LC_ALL, "C");
  }
  const char *text() const { return gtk_entry_get_text(GTK_ENTRY(widget)); }
  bool error_shown() const { return test_has_class(widget, "error"); }
  // Replaces the text as typing would after select-all and delete.
  void retype(const char *typed) {
    // An end of -1 means up to the end of the text, so the typed keys start from an empty field.
    gtk_editable_delete_text(GTK_EDITABLE(widget), 0, -1);
    test_type_text(widget, typed);
  }
};

}  // namespace

TEST_F(DecimalEntryTest, StartsAtZeroRightAligned) {
  EXPECT_STREQ(text(), "0.00");
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 0);
  EXPECT_EQ(jvtk_decimal_entry_get_valid(entry), 1);
  EXPECT_FLOAT_EQ(gtk_entry_get_alignment(GTK_ENTRY(widget)), 1.0f);
  GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Amount:"));
  GtkWidget *other = owned(jvtk_decimal_entry_new(label));
  // A label handed to the constructor gets the new entry as its mnemonic widget, so its underlined
  // letter leads to the field.
  EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), other);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(other)), "0.00");
  g_object_unref(other);
  g_object_unref(label);
}

TEST_F(DecimalEntryTest, TypedTextIsEvaluatedOnEnter) {
  struct Case {
    const char *typed;
    const char *shown;   // the text after typing
    bool valid;
    const char *after;   // the text after Enter
    double value;
    // 1 when the text is a lone number, or the start of one, that opens with a sign: "-12", "+7"
    // and "-" give 1. Once an operator follows, as in "-5+3", the sign is part of a sum and the
    // result is 0.
    int forced;
  };
  const Case cases[] = {
      {"12,5", "12.5", true, "12.50", 12.5, 0},
      {"1a2 b", "12", true, "12.00", 12, 0},
      {"10/4", "10/4", true, "2.50", 2.5, 0},
      {"2+3*4", "2+3*4", true, "20.00", 20, 0},  // left to right
      {"12+", "12+", true, "12.00", 12, 0},
      {"-12", "-12", true, "-12.00", -12, 1},
      {"+7", "+7", true, "7.00", 7, 1},
      {"-5+3", "-5+3", true, "-2.00", -2, 0},
      {"5*-2", "5*-2", true, "-10.00", -10, 0},
      {"3--2", "3--2", true, "5.00", 5, 0},
      {"3-+2", "3-+2", true, "1.00", 1, 0},
      {".5", ".5", true, "0.50", 0.5, 0},
      {"1.005", "1.005", false, "1.005", 99, 0},  // three decimals
      {"5/0", "5/0", false, "5/0", 99, 0},        // division by zero
      {"1..5", "1..5", false, "1..5", 99, 0},
      {"3*/2", "3*/2", false, "3*/2", 99, 0},
      {"1.2.3", "1.2.3", false, "1.2.3", 99, 0},
      {"-", "-", true, "0.00", 0, 1},  // the first key of "-5"
      {".", ".", true, "0.00", 0, 0},
      {"*5", "*5", false, "*5", 99, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // 99 is the result of no valid row, so a rejected text is seen to keep it and an accepted one
    // must signal exactly once.
    jvtk_decimal_entry_set_value(entry, 99);
    // Counting starts after the reset to 99, which can itself emit the signal.
    SignalCount changed(widget, "value-changed");
    retype(c.typed);
    EXPECT_STREQ(text(), c.shown);
    EXPECT_EQ(jvtk_decimal_entry_get_valid(entry), c.valid ? 1 : 0);
    EXPECT_EQ(error_shown(), !c.valid);
    EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 99);  // typing alone changes nothing
    g_signal_emit_by_name(widget, "activate");
    EXPECT_STREQ(text(), c.after);
    EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), c.value);
    EXPECT_EQ(changed.count, c.value != 99 ? 1 : 0);
    // Rejected rows carry only a filler in the last column, so the forced sign is compared for
    // valid text alone.
    if (c.valid) {
      EXPECT_EQ(jvtk_decimal_entry_get_forcedsign(entry), c.forced);
    }
    EXPECT_EQ(error_shown(), !c.valid);
  }
}

// The field is marked only when the text typed so far can no longer become
// a number or a sum: a sign or a point that begins one is no error.
TEST_F(DecimalEntryTest, EachKeyTypedKeepsTheFieldUnmarkedWhileANumberCanFollow) {
  struct Case {
    const char *keys;
    const char *marked;  // per key: '.' unmarked, 'x' marked
  };
  const Case cases[] = {
      {"-5", ".."},       {".5", ".."},     {"-.5", "..."},   {"+7", ".."},
      {"5+-3", "...."},   {"5*.5", "...."}, {"12.50", "....."}, {"1..5", "..xx"},
      {"1.234", "....x"}, {"3*/2", "..xx"}, {"-*", ".x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    gtk_editable_delete_text(GTK_EDITABLE(widget), 0, -1);
    // Each prefix is judged as it appears. For "1..5" the texts "1" and "1." stay unmarked, then
    // "1.." and "1..5" are marked, which gives "..xx".
    for (size_t i = 0; c.keys[i]; i++) {
      SCOPED_TRACE(std::string(c.keys, i + 1));
      const char key[2] = {c.keys[i], '\0'};
      test_type_text(widget, key);
      EXPECT_EQ(error_shown(), c.marked[i] == 'x');
      EXPECT_EQ(jvtk_decimal_entry_get_valid(entry), c.marked[i] == 'x' ? 0 : 1);
    }
  }
}

TEST_F(DecimalEntryTest, ValueChangedOnlyWhenTheValueChanges) {
  SignalCount changed(widget, "value-changed");
  retype("10/4");
  g_signal_emit_by_name(widget, "activate");
  EXPECT_EQ(changed.count, 1);
  g_signal_emit_by_name(widget, "activate");  // "2.50" again
  EXPECT_EQ(changed.count, 1);
  // With two digits 2.504 becomes 2.50, the value already stored, so no signal follows, while
  // 2.506 below becomes 2.51 and counts.
  jvtk_decimal_entry_set_value(entry, 2.504);  // rounds to the same
  EXPECT_EQ(changed.count, 1);
  jvtk_decimal_entry_set_value(entry, 2.506);
  EXPECT_EQ(changed.count, 2);
  EXPECT_STREQ(text(), "2.51");
  jvtk_decimal_entry_set_value(entry, -0.001);  // rounds to zero, shown without a sign
  EXPECT_STREQ(text(), "0.00");
  EXPECT_EQ(changed.count, 3);

  // An invalid text left by focus keeps the value; setting a value clears
  // the mark.
  jvtk_decimal_entry_set_value(entry, 8);
  retype("8..");
  test_focus_change(widget, false);
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 8);
  EXPECT_STREQ(text(), "8..");
  EXPECT_TRUE(error_shown());
  jvtk_decimal_entry_set_value(entry, 3);
  EXPECT_FALSE(error_shown());
  EXPECT_EQ(jvtk_decimal_entry_get_valid(entry), 1);
  EXPECT_STREQ(text(), "3.00");
  // After a value is set from code the cursor stands at the start of the text.
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(widget)), 0);
}

TEST_F(DecimalEntryTest, PastedTextIsFiltered) {
  struct Case {
    const char *pasted;
    const char *shown;
  };
  // Separators are read differently with and without an operator. In "1.234,56" the point is
  // grouping and the comma becomes the decimal point. In a sum only the unusable characters drop
  // out, so the digits around them join: "=SUM(1;2)*3" leaves "12*3".
  const Case cases[] = {
      {"1 234,56", "1234.56"},   // a number loses its grouping
      {"1.234,56", "1234.56"},
      {"-1.234,5", "-1234.5"},
      {"EUR 12,50", "12.50"},
      {"10+5", "10+5"},          // a sum keeps its operators
      {"10 + 5,5", "10+5.5"},    // and loses what typing would drop
      {"0x10+1", "010+1"},
      {"=SUM(1;2)*3", "12*3"},
      {"\xe2\x82\xac", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pasted);
    // Each paste must land in an empty field, or the text of the previous row would mix with it.
    gtk_editable_delete_text(GTK_EDITABLE(widget), 0, -1);
    test_paste_text(widget, c.pasted);
    EXPECT_STREQ(text(), c.shown);
  }
  // Text set from outside goes through the same filter.
  gtk_entry_set_text(GTK_ENTRY(widget), "x1+2");
  EXPECT_STREQ(text(), "1+2");
}

// These texts reach the parser unfiltered, so "x1+2", which the entry would clean to "1+2", is
// refused here. An operand that is empty or has no digit yet counts as zero: "5*-" gives 0, while
// a trailing operator as in "12+" is ignored. The digits limit the decimals of an operand, not
// those of the result, so "1/3" comes back unrounded.
TEST_F(DecimalEntryTest, OperandsAreStrictNumbers) {
  // 400 nines exceed the largest double, about 1.8e308. The string is static, so the pointer held
  // by the table stays valid.
  static const std::string huge(400, '9');  // beyond a double
  struct Case {
    const char *text;
    guint digits;
    bool valid;
    double value;
    bool expression;
  };
  const Case cases[] = {
      {"", 2, true, 0, false},
      {"12", 2, true, 12, false},
      {"5.", 2, true, 5, false},
      {"-.5", 2, true, -0.5, false},
      {"2+3*4", 2, true, 20, true},
      {"12+", 2, true, 12, true},
      {"1.75", 0, true, 1.75, false},  // no limit of decimals with 0 digits
      {"1.234", 2, false, 0, false},
      {"0x10+1", 2, false, 0, true},
      {"x1+2", 2, false, 0, true},
      {"1e5", 2, false, 0, false},
      {"1e5+1", 2, false, 0, true},
      {" 5", 2, false, 0, false},
      {"inf", 2, false, 0, false},
      {"nan", 2, false, 0, false},
      {".", 2, true, 0, false},
      {"+", 2, true, 0, false},
      {"-.", 2, true, 0, false},
      {"5*-", 2, true, 0, true},
      {"..", 2, false, 0, false},
      {"5/0", 2, false, 0, true},
      {"5/0.00", 2, false, 0, true},
      {"1/3", 2, true, 1.0 / 3, true},
      {"1+2.3.4", 2, false, 0, true},
      {"5.+3", 2, false, 0, false},
      {"1,5", 2, false, 0, false},
      {huge.c_str(), 2, false, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1, which matches neither 0 nor 1, shows that the parser really wrote its
    // results.
    gint valid = -1, expression = -1;
    const double v = _parse_amount_test(c.text, c.digits, &valid, &expression);
    EXPECT_EQ(valid, c.valid ? 1 : 0);
    EXPECT_DOUBLE_EQ(v, c.value);
    if (c.valid) {
      EXPECT_EQ(expression, c.expression ? 1 : 0);
    }
  }
  // Both result pointers may be null when the caller wants only the number.
  EXPECT_DOUBLE_EQ(_parse_amount_test("3-+2", 2, nullptr, nullptr), 1);
  LogCapture log;
  EXPECT_DOUBLE_EQ(_parse_amount_test(nullptr, 2, nullptr, nullptr), 0);
  EXPECT_TRUE(log_has_part(log, "_parse_amount_test"));
  EXPECT_TRUE(log_has_part(log, "assertion 'string != NULL' failed"));
}

TEST_F(DecimalEntryTest, DigitsRoundTheStoredValue) {
  jvtk_decimal_entry_set_value(entry, 2.5);
  SignalCount changed(widget, "value-changed");
  // Fewer digits round the stored value and not just the display: 2.5 becomes 3, which counts as a
  // change.
  jvtk_decimal_entry_set_digits(entry, 0);
  EXPECT_STREQ(text(), "3");
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 3);
  EXPECT_EQ(changed.count, 1);
  retype("1.75");
  EXPECT_EQ(jvtk_decimal_entry_get_valid(entry), 1);
  g_signal_emit_by_name(widget, "activate");
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 2);
  EXPECT_STREQ(text(), "2");

  // 1027 keeps only 3 after masking with 1023. The value stays 2, so the longer text emits no
  // signal.
  jvtk_decimal_entry_set_digits(entry, 1024 + 3);  // the low 10 bits
  EXPECT_STREQ(text(), "2.000");
  jvtk_decimal_entry_set_digits(entry, 12);
  // The value is stored as 1.23456789, and the remaining four of the twelve decimals are shown as
  // zeros.
  jvtk_decimal_entry_set_value(entry, 1.23456789123);  // rounding stops at 8 digits
  EXPECT_STREQ(text(), "1.234567890000");
  // The three changes are 2.5 to 3, 3 to 2, and 2 to 1.23456789.
  EXPECT_EQ(changed.count, 3);
}

TEST_F(DecimalEntryTest, FocusEmptiesAZeroForTyping) {
  test_focus_change(widget, true);
  EXPECT_STREQ(text(), "");
  test_type_text(widget, "42");
  test_focus_change(widget, false);  // leaving the field applies the text
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 42);
  EXPECT_STREQ(text(), "42.00");
  // Only a zero is emptied on focus. Another amount stays in place for editing.
  test_focus_change(widget, true);
  EXPECT_STREQ(text(), "42.00");
  test_focus_change(widget, false);

  // An empty field left alone reads as zero again.
  jvtk_decimal_entry_set_value(entry, 0);
  test_focus_change(widget, true);
  test_focus_change(widget, false);
  EXPECT_STREQ(text(), "0.00");
}

TEST_F(DecimalEntryTest, ShownTextUsesAPointInEveryLocale) {
  // German writes a decimal comma, so formatting or parsing that followed the locale would break
  // the texts below.
  ASSERT_TRUE(test_locale_use("de_DE"));
  jvtk_decimal_entry_set_value(entry, 1234.5);
  EXPECT_STREQ(text(), "1234.50");
  // The filter turns the comma into a point, so the sum evaluated is 1.5+1.
  retype("1,5+1");
  g_signal_emit_by_name(widget, "activate");
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(entry), 2.5);
  EXPECT_STREQ(text(), "2.50");
}

TEST_F(DecimalEntryTest, WrongArgumentsWarnAndGiveNothing) {
  GtkWidget *label = owned(gtk_label_new(""));
  // A plain cast skips the check of the GObject cast macro, so the wrong type reaches the type
  // check inside each function.
  auto *fake = reinterpret_cast<JvtkDecimalEntry *>(label);
  LogCapture log;
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(fake), 0);
  EXPECT_TRUE(log_has_part(log, "jvtk_decimal_entry_get_value"));
  EXPECT_TRUE(log_has_part(log, "assertion 'JVTK_IS_DECIMAL_ENTRY (decimalentry)' failed"));
  jvtk_decimal_entry_set_value(fake, 3);
  jvtk_decimal_entry_set_digits(fake, 3);
  EXPECT_EQ(jvtk_decimal_entry_get_forcedsign(fake), 0);
  // One message for each of the four calls: none of them goes past its type check.
  EXPECT_EQ(log.messages.size(), 4u);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "");
  g_object_unref(label);
}
