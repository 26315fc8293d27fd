// Screening of an OFX document before libofx reads it. The library's parser
// slows down beyond any use on deep nesting, misplaced elements and long
// texts, and it reads amounts and dates its own way (a text that is no
// number becomes 0, an impossible date another day): such documents are
// refused here, every amount is read here and handed to the library as a
// marker, and every impossible date as one that reads as no date.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"

namespace {

// What no bank statement comes near.
constexpr size_t kDepthMax = 32;       // nested aggregates
constexpr int kAnomaliesMax = 100;     // unclosed, misplaced or repeated elements
constexpr size_t kTextMax = 4096;      // bytes of one value
constexpr int kTextBreaksMax = 16;     // line breaks inside one value

// Amounts become 1e15 + their index: no amount reaches 1e15, and doubles
// hold such integers exactly.
constexpr double kMarkerBase = 1e15;
// An impossible date becomes a day before any the wallet stores.
constexpr const char *kNoDate = "10000101";

std::string upper(std::string_view name) {
  std::string out(name);
  for (char &c : out) c = g_ascii_toupper(c);
  return out;
}

bool is_amount_element(const std::string &name) { return name == "TRNAMT" || name == "TOTAL" || name == "BALAMT"; }
bool is_date_element(const std::string &name) { return name == "DTPOSTED" || name == "DTUSER"; }

bool digits_at(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; i++)
    if (!g_ascii_isdigit(s[i])) return false;
  return true;
}

int number_at(std::string_view s, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; i++) v = v * 10 + (s[i] - '0');
  return v;
}

// YYYYMMDD, optionally HHMM, SS and .XXX, optionally a zone in brackets;
// each part within its range.
bool date_valid(std::string_view s) {
  if (!digits_at(s, 0, 8)) return false;
  const int y = number_at(s, 0, 4), m = number_at(s, 4, 2), d = number_at(s, 6, 2);
  if (y < 1 || !g_date_valid_dmy((GDateDay)d, (GDateMonth)m, (GDateYear)y)) return false;
  size_t i = 8;
  if (digits_at(s, i, 4)) {
    if (number_at(s, i, 2) > 23 || number_at(s, i + 2, 2) > 59) return false;
    i += 4;
    if (digits_at(s, i, 2)) {
      if (number_at(s, i, 2) > 60) return false;
      i += 2;
      if (i < s.size() && s[i] == '.') {
        size_t k = i + 1;
        while (k < s.size() && g_ascii_isdigit(s[k])) k++;
        if (k == i + 1) return false;
        i = k;
      }
    }
  }
  while (i < s.size() && s[i] == ' ') i++;
  if (i < s.size() && s[i] == '[') {
    const size_t close = s.find(']', i);
    if (close == std::string_view::npos) return false;
    for (size_t k = i + 1; k < close; k++)
      if (!g_ascii_isalnum(s[k]) && !strchr("+-.: ", s[k])) return false;
    i = close + 1;
  }
  return i == s.size();
}

std::string_view trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && g_ascii_isspace(s[a])) a++;
  while (b > a && g_ascii_isspace(s[b - 1])) b--;
  return s.substr(a, b - a);
}

// One open aggregate, the value elements it holds so far and the line it
// starts on.
struct Frame {
  std::string name;
  std::vector<std::string> values;
  int line = 0;
};

struct Screen {
  const std::string &in;
  OfxScreen &out;
  size_t pos = 0;
  int line = 1;
  std::vector<Frame> stack{Frame{}};  // the first frame holds what is outside any aggregate
  int anomalies = 0;
  std::string last_value;  // the value element just read, whose end tag may follow

  Screen(const std::string &doc, OfxScreen &result) : in(doc), out(result) {}

  void copy_to(size_t end) {
    line += (int)std::count(in.begin() + (std::ptrdiff_t)pos, in.begin() + (std::ptrdiff_t)end, '\n');
    out.doc.append(in, pos, end - pos);
    pos = end;
  }

  bool refuse(std::string reason) {
    out.refusal = std::move(reason);
    return false;
  }

  bool anomaly() {
    out.anomalies = ++anomalies;
    if (anomalies <= kAnomaliesMax) return true;
    return refuse(take_string(g_strdup_printf(_("it holds more than %d unclosed or misplaced elements"),
                                              kAnomaliesMax)));
  }

  // The text after a start tag, up to the next tag: [begin, end) of the
  // text itself (inside a CDATA section when it is one), and where the
  // whole run ends.
  struct Run {
    size_t begin, end, stop;
  };
  Run text_run(size_t from) const {
    const char *cdata = "<![CDATA[";
    size_t i = from;
    while (i < in.size() && g_ascii_isspace(in[i])) i++;
    if (in.compare(i, strlen(cdata), cdata) == 0) {
      const size_t begin = i + strlen(cdata);
      const size_t close = in.find("]]>", begin);
      if (close != std::string::npos) return {begin, close, close + 3};
    }
    const size_t stop = tag_find(from);
    return {from, stop, stop};
  }

  // The next '<' that starts a tag (a name, an end tag, a declaration or a
  // processing instruction), or the end.
  size_t tag_find(size_t from) const {
    for (size_t lt = in.find('<', from); lt != std::string::npos; lt = in.find('<', lt + 1))
      if (lt + 1 < in.size() && (g_ascii_isalpha(in[lt + 1]) || strchr("/!?", in[lt + 1]))) return lt;
    return in.size();
  }

  // A value element: its text checked, and an amount or date replaced.
  bool value(const std::string &name, const Run &run) {
    Frame &parent = stack.back();
    for (const std::string &v : parent.values)
      if (v == name && !anomaly()) return false;
    parent.values.push_back(name);
    last_value = name;

    const std::string_view text = trimmed(std::string_view(in).substr(run.begin, run.end - run.begin));
    if (text.size() > kTextMax)
      return refuse(take_string(g_strdup_printf(_("it holds a text of more than %d bytes"), (int)kTextMax)));
    if (std::count(text.begin(), text.end(), '\n') > kTextBreaksMax)
      return refuse(take_string(g_strdup_printf(_("it holds a text of more than %d lines"), kTextBreaksMax)));

    if (is_amount_element(name)) {
      OfxScreen::Amount a;
      a.text = std::string(text);
      a.line = line;
      a.valid = import_ofx_amount_parse(a.text.c_str(), &a.value);
      replace(run, std::to_string((long long)kMarkerBase + (long long)out.amounts.size()));
      out.amounts.push_back(std::move(a));
    } else if (is_date_element(name) && !text.empty() && !date_valid(text)) {
      replace(run, kNoDate);
      out.dates_replaced++;
    }
    return true;
  }

  // The run of a value, CDATA section included, replaced by `with`.
  void replace(const Run &run, const std::string &with) {
    line += (int)std::count(in.begin() + (std::ptrdiff_t)pos, in.begin() + (std::ptrdiff_t)run.stop, '\n');
    pos = run.stop;
    out.doc += with;
  }

  bool start_tag(const std::string &name, size_t after) {
    const Run run = text_run(after);
    const bool has_text = !trimmed(std::string_view(in).substr(run.begin, run.end - run.begin)).empty();
    copy_to(after);
    if (has_text || is_amount_element(name) || is_date_element(name)) return value(name, run);
    last_value.clear();
    if (stack.size() > kDepthMax)
      return refuse(take_string(g_strdup_printf(_("its elements are nested more than %d deep"), (int)kDepthMax)));
    // no aggregate holds one of its own kind
    if (std::any_of(stack.begin(), stack.end(), [&](const Frame &f) { return f.name == name; }) && !anomaly())
      return false;
    stack.push_back(Frame{name, {}, line});
    out.depth = std::max(out.depth, stack.size() - 1);
    return true;
  }

  // A transaction closes: one without an amount gets a marker that says so,
  // for the library reports it with the amount 0.
  void close(const Frame &f) {
    if (f.name != "STMTTRN" || std::find(f.values.begin(), f.values.end(), "TRNAMT") != f.values.end()) return;
    OfxScreen::Amount a;
    a.line = f.line;
    a.missing = true;
    out.doc += "<TRNAMT>" + std::to_string((long long)kMarkerBase + (long long)out.amounts.size()) + "</TRNAMT>";
    out.amounts.push_back(std::move(a));
  }

  bool end_tag(const std::string &name, size_t after) {
    if (name == last_value) {
      copy_to(after);
      last_value.clear();
      return true;
    }
    last_value.clear();
    for (size_t k = stack.size(); k-- > 1;) {
      if (stack[k].name != name) continue;
      // what is still open above it closes with it
      for (size_t u = stack.size(); u-- > k;) {
        if (u > k && !anomaly()) return false;
        close(stack[u]);
      }
      stack.resize(k);
      copy_to(after);
      return true;
    }
    copy_to(after);
    return anomaly();
  }

  // Skips a section that holds no elements: a comment, a processing
  // instruction, a declaration or a CDATA section outside a value.
  bool skip(const char *open, const char *close) {
    if (in.compare(pos, strlen(open), open) != 0) return false;
    const size_t end = in.find(close, pos + strlen(open));
    copy_to(end == std::string::npos ? in.size() : end + strlen(close));
    return true;
  }

  bool run() {
    size_t start = 0;
    for (const char *head : {"<OFX>", "<ofx>", "<OFX ", "<ofx "})
      if (size_t at = in.find(head); at != std::string::npos && (start == 0 || at < start)) start = at;
    copy_to(start);
    while (pos < in.size()) {
      const size_t lt = tag_find(pos);
      if (lt == in.size()) break;
      copy_to(lt);
      if (skip("<!--", "-->") || skip("<![CDATA[", "]]>") || skip("<?", "?>") || skip("<!", ">")) continue;
      const size_t gt = in.find('>', pos);
      if (gt == std::string::npos) break;
      const bool end = in[pos + 1] == '/';
      std::string_view inner = std::string_view(in).substr(pos + 1 + (end ? 1 : 0), gt - pos - 1 - (end ? 1 : 0));
      const bool empty = !inner.empty() && inner.back() == '/';
      const size_t name_len = inner.find_first_of(" \t\r\n/");
      const std::string name = upper(inner.substr(0, name_len));
      if (name.empty() || empty) {
        copy_to(gt + 1);
        continue;
      }
      if (!(end ? end_tag(name, gt + 1) : start_tag(name, gt + 1))) return false;
    }
    copy_to(in.size());
    // what a statement leaves open at its end counts as unclosed
    for (size_t k = stack.size(); k-- > 1;) {
      if (!anomaly()) return false;
      close(stack[k]);
    }
    return true;
  }
};

}  // namespace

OfxScreen import_ofx_screen(const std::string &doc) {
  OfxScreen result;
  result.doc.reserve(doc.size() + doc.size() / 8);
  Screen screen(doc, result);
  if (!screen.run()) {
    result.doc.clear();
    result.amounts.clear();
  }
  return result;
}

const OfxScreen::Amount *import_ofx_screen_amount(const OfxScreen &screen, double value) {
  const double index = std::fabs(value) - kMarkerBase;
  if (!(index >= 0) || index >= (double)screen.amounts.size() || index != std::floor(index)) return nullptr;
  return &screen.amounts[(size_t)index];
}
