// Inside the data file: the attributes of each element, one table per
// element in the order the writer puts them. The reader and the writer are
// loops over these tables; what a table cannot say (records set aside, the
// splits, values an upgrade step reads) stays in the element's own code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include <glib.h>

#include "core/filter.h"
#include "core/records.h"
#include "core/tag.h"
#include "core/xml-file-internal.h"
#include "core/xml-number.h"

// ---------------------------------------------------------------- value forms

// Writers of one attribute: each appends ' name="value"'.
void xml_attr_append_int(std::string &out, const char *name, int32_t v);
void xml_attr_append_amount(std::string &out, const char *name, double v);
void xml_attr_append_text(std::string &out, const char *name, const std::string &v);

// An integer field of any width from the attribute text: saturated to the
// field's range; 32-bit keys take the bits as read.
template <class T>
T xml_int_fit(int32_t v) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4) {
    return (T)(uint32_t)v;
  } else {
    constexpr int64_t lo = std::numeric_limits<T>::min();
    constexpr int64_t hi = std::numeric_limits<T>::max();
    return (T)std::clamp<int64_t>(v, lo, hi);
  }
}

// An amount from the attribute text, read as g_ascii_strtod reads it; what
// is not finite reads as 0.
inline double xml_amount_read(const char *v) {
  const double d = xml_number_read(v);
  return std::isfinite(d) ? d : 0;
}

// ---------------------------------------------------------------- descriptors

// One attribute of an element of record type R.
template <class R>
struct XmlAttr {
  const char *name;
  void (*read)(R &rec, const char *value);
  // Appends ' name="value"', or nothing where the value is left out.
  void (*write)(std::string &out, const char *name, const R &rec);
  // Written only where this holds (nullptr: always).
  bool (*when)(const R &rec) = nullptr;
};

template <class M>
struct XmlMember;
template <class R, class T>
struct XmlMember<T R::*> {
  using Rec = R;
};
template <auto M>
using XmlRec = typename XmlMember<decltype(M)>::Rec;

// How a value is left out of the document.
enum class XmlOmit : uint8_t {
  NEVER,    // always written
  DEFAULT,  // a zero number or an empty text is left out
};

// An integer member, written in the int32 form.
template <auto M, XmlOmit O = XmlOmit::DEFAULT>
constexpr XmlAttr<XmlRec<M>> xml_int(const char *name, bool (*when)(const XmlRec<M> &) = nullptr) {
  using R = XmlRec<M>;
  return {name, [](R &r, const char *v) { r.*M = xml_int_fit<std::remove_reference_t<decltype(r.*M)>>(xml_atoi(v)); },
          [](std::string &b, const char *n, const R &r) {
            const int32_t v = (int32_t)(r.*M);
            if (O == XmlOmit::NEVER || v != 0) xml_attr_append_int(b, n, v);
          },
          when};
}

// An amount member, always written.
template <auto M>
constexpr XmlAttr<XmlRec<M>> xml_amount(const char *name, bool (*when)(const XmlRec<M> &) = nullptr) {
  using R = XmlRec<M>;
  return {name, [](R &r, const char *v) { r.*M = xml_amount_read(v); },
          [](std::string &b, const char *n, const R &r) { xml_attr_append_amount(b, n, r.*M); }, when};
}

// How a text reads.
enum class XmlNull : uint8_t {
  KEEP,   // as it stands
  EMPTY,  // "(null)", as older files wrote a missing text, reads as empty
};

// A text member.
template <auto M, XmlOmit O, XmlNull N = XmlNull::KEEP>
constexpr XmlAttr<XmlRec<M>> xml_text(const char *name) {
  using R = XmlRec<M>;
  return {name,
          [](R &r, const char *v) {
            if (N == XmlNull::EMPTY && v[0] == '(' && strcmp(v, "(null)") == 0)
              (r.*M).clear();
            else
              (r.*M).assign(v);
          },
          [](std::string &b, const char *n, const R &r) {
            if (O == XmlOmit::NEVER || !(r.*M).empty()) xml_attr_append_text(b, n, r.*M);
          }};
}

// A tag list member: the tag names, blank-separated, left out when empty.
template <auto M>
constexpr XmlAttr<XmlRec<M>> xml_tags(const char *name) {
  using R = XmlRec<M>;
  return {name,
          [](R &r, const char *v) {
            if (*v && strcmp(v, "(null)") != 0) r.*M = tag_array_from_string(v);
          },
          [](std::string &b, const char *n, const R &r) {
            if (!(r.*M).empty()) {
              const std::string text = tag_array_to_string(r.*M);
              if (!text.empty()) xml_attr_append_text(b, n, text);
            }
          }};
}

// A month of a category's budget, left out when zero.
template <size_t I>
constexpr XmlAttr<Category> xml_budget(const char *name) {
  return {name, [](Category &c, const char *v) { c.budget[I] = xml_amount_read(v); },
          [](std::string &b, const char *n, const Category &c) {
            if (c.budget[I] != 0) xml_attr_append_amount(b, n, c.budget[I]);
          }};
}

// One criterion group of a filter, left out when it has no text.
template <int G>
constexpr XmlAttr<Filter> xml_filter_group(const char *name) {
  return {name, [](Filter &f, const char *v) { filter_group_import(&f, G, v); },
          [](std::string &b, const char *n, const Filter &f) {
            const std::string v = filter_group_export(&f, G);
            if (!v.empty()) xml_attr_append_text(b, n, v);
          }};
}

// ---------------------------------------------------------------- loops

// Reads the attribute into rec when the table names it; false otherwise.
template <class R, size_t N, class Rec>
bool xml_attr_read(const XmlAttr<R> (&attrs)[N], Rec &rec, const char *name, const char *value) {
  for (const XmlAttr<R> &a : attrs)
    if (a.name[0] == name[0] && a.name[1] == name[1] && strcmp(a.name, name) == 0) {
      a.read(rec, value);
      return true;
    }
  return false;
}

// Reads every attribute the table names; others are passed over.
template <class R, size_t N, class Rec>
void xml_attrs_read(const XmlAttr<R> (&attrs)[N], Rec &rec, const char **names, const char **values) {
  for (size_t i = 0; names[i]; i++) xml_attr_read(attrs, rec, names[i], values[i]);
}

// Appends the attributes of the table, in its order.
template <class R, size_t N, class Rec>
void xml_attrs_write(std::string &out, const XmlAttr<R> (&attrs)[N], const Rec &rec) {
  for (const XmlAttr<R> &a : attrs)
    if (!a.when || a.when(rec)) a.write(out, a.name, rec);
}

// ---------------------------------------------------------------- tables

using XO = XmlOmit;
using XN = XmlNull;

inline constexpr XmlAttr<AppGlobals> XML_PROPERTIES[] = {
    xml_text<&AppGlobals::title, XO::DEFAULT>("title"),
    xml_int<&AppGlobals::curr>("curr"),
    xml_int<&AppGlobals::car_category>("car_category"),
    xml_int<&AppGlobals::auto_smode, XO::NEVER>("auto_smode"),
    xml_int<&AppGlobals::auto_weekday>("auto_weekday"),
    xml_int<&AppGlobals::auto_nbmonths>("auto_nbmonths"),
    xml_int<&AppGlobals::auto_nbdays>("auto_nbdays"),
    xml_amount<&AppGlobals::earnbyh>("earnbyh"),
};

inline constexpr XmlAttr<Currency> XML_CUR[] = {
    xml_int<&Currency::key, XO::NEVER>("key"),
    xml_int<&Currency::flags, XO::NEVER>("flags"),
    xml_text<&Currency::iso, XO::NEVER>("iso"),
    xml_text<&Currency::name, XO::NEVER>("name"),
    xml_text<&Currency::symb, XO::NEVER>("symb"),
    xml_int<&Currency::syprf, XO::NEVER>("syprf"),
    xml_text<&Currency::dchar, XO::NEVER>("dchar"),
    xml_text<&Currency::gchar, XO::NEVER>("gchar"),
    xml_int<&Currency::frac, XO::NEVER>("frac"),
    xml_amount<&Currency::rate>("rate"),
    xml_int<&Currency::mdate, XO::NEVER>("mdate"),
};

inline constexpr XmlAttr<Group> XML_GRP[] = {
    xml_int<&Group::key, XO::NEVER>("key"),
    xml_text<&Group::name, XO::NEVER>("name"),
};

inline constexpr XmlAttr<Account> XML_ACCOUNT[] = {
    xml_int<&Account::key>("key"),
    xml_int<&Account::flags>("flags"),
    xml_int<&Account::pos>("pos"),
    xml_int<&Account::type>("type"),
    xml_int<&Account::curr>("curr"),
    xml_text<&Account::name, XO::DEFAULT, XN::EMPTY>("name"),
    xml_text<&Account::number, XO::DEFAULT, XN::EMPTY>("number"),
    xml_text<&Account::bankname, XO::DEFAULT, XN::EMPTY>("bankname"),
    xml_amount<&Account::initial>("initial"),
    xml_amount<&Account::minimum>("minimum"),
    xml_amount<&Account::maximum>("maximum"),
    xml_int<&Account::cheque1>("cheque1"),
    xml_int<&Account::cheque2>("cheque2"),
    xml_text<&Account::website, XO::DEFAULT, XN::EMPTY>("website"),
    xml_text<&Account::notes, XO::DEFAULT, XN::EMPTY>("notes"),
    xml_int<&Account::tpl>("tpl"),
    xml_int<&Account::grp>("grp"),
    xml_int<&Account::ccday>("ccday"),
    xml_int<&Account::rdate>("rdate"),
};

inline constexpr XmlAttr<Payee> XML_PAY[] = {
    xml_int<&Payee::key>("key"),
    xml_int<&Payee::flags>("flags"),
    xml_text<&Payee::name, XO::DEFAULT>("name"),
    xml_int<&Payee::category>("category"),
    xml_int<&Payee::paymode>("paymode"),
    xml_text<&Payee::notes, XO::DEFAULT, XN::EMPTY>("notes"),
};

inline constexpr XmlAttr<Category> XML_CAT[] = {
    xml_int<&Category::key>("key"),
    xml_int<&Category::parent>("parent"),
    xml_int<&Category::flags>("flags"),
    xml_text<&Category::name, XO::DEFAULT>("name"),
    xml_budget<0>("b0"),
    xml_budget<1>("b1"),
    xml_budget<2>("b2"),
    xml_budget<3>("b3"),
    xml_budget<4>("b4"),
    xml_budget<5>("b5"),
    xml_budget<6>("b6"),
    xml_budget<7>("b7"),
    xml_budget<8>("b8"),
    xml_budget<9>("b9"),
    xml_budget<10>("b10"),
    xml_budget<11>("b11"),
    xml_budget<12>("b12"),
};

inline constexpr XmlAttr<Tag> XML_TAG[] = {
    xml_int<&Tag::key, XO::NEVER>("key"),
    xml_text<&Tag::name, XO::NEVER>("name"),
};

// Besides these, files up to 0.7 give "exact" (read by the rule reader).
inline constexpr XmlAttr<Assignment> XML_ASG[] = {
    xml_int<&Assignment::key>("key"),
    xml_int<&Assignment::flags>("flags"),
    xml_int<&Assignment::pos>("pos"),
    xml_int<&Assignment::field>("field"),
    xml_text<&Assignment::name, XO::DEFAULT, XN::EMPTY>("name"),
    xml_text<&Assignment::notes, XO::DEFAULT, XN::EMPTY>("notes"),
    xml_int<&Assignment::payee>("payee"),
    xml_int<&Assignment::category>("category"),
    xml_int<&Assignment::paymode>("paymode"),
    xml_amount<&Assignment::amount>("amount"),
    xml_tags<&Assignment::tags>("tags"),
};

// The attributes templates and transactions share, in their order; each
// element writes its own key or date before them and its splits ("scat",
// "samt", "smem") last.
inline constexpr XmlAttr<TxnCommon> XML_TXN_COMMON[] = {
    xml_amount<&TxnCommon::amount>("amount"),
    xml_int<&TxnCommon::account>("account"),
    xml_amount<&TxnCommon::damt>("damt", [](const TxnCommon &t) { return (t.flags & TXN_ADVXFER) != 0; }),
    xml_int<&TxnCommon::dst_account>("dst_account"),
    xml_int<&TxnCommon::paymode>("paymode"),
    xml_int<&TxnCommon::grpflg>("grpflg"),
    xml_int<&TxnCommon::st>("st"),
    xml_int<&TxnCommon::flags>("flags"),
    xml_int<&TxnCommon::payee>("payee"),
    xml_int<&TxnCommon::category>("category"),
    xml_text<&TxnCommon::wording, XO::DEFAULT, XN::EMPTY>("wording"),
    xml_text<&TxnCommon::info, XO::DEFAULT, XN::EMPTY>("info"),
    xml_tags<&TxnCommon::tags>("tags"),
};

inline constexpr XmlAttr<Template> XML_FAV_HEAD[] = {
    xml_int<&Template::key>("key"),
};

inline constexpr XmlAttr<Template> XML_FAV_TAIL[] = {
    xml_int<&Template::recflg>("recflg"),
    xml_int<&Template::nextdate>("nextdate"),
    xml_int<&Template::every>("every"),
    xml_int<&Template::unit>("unit"),
    xml_int<&Template::limit>("limit", [](const Template &t) { return (t.recflg & TPL_LIMIT) != 0; }),
    xml_int<&Template::weekend>("weekend"),
    xml_int<&Template::gap>("gap"),
    xml_int<&Template::ordn>("ordn", [](const Template &t) { return (t.recflg & TPL_ORDINAL) != 0; }),
    xml_int<&Template::wkdy>("wkdy", [](const Template &t) { return (t.recflg & TPL_ORDINAL) != 0; }),
};

inline constexpr XmlAttr<Transaction> XML_OPE_HEAD[] = {
    xml_int<&Transaction::date>("date"),
};

inline constexpr XmlAttr<Transaction> XML_OPE_TAIL[] = {
    xml_int<&Transaction::kxfer>("kxfer"),
};

inline constexpr XmlAttr<Filter> XML_FLT[] = {
    xml_int<&Filter::key>("key"),
    xml_filter_group<FLT_GRP_DATE>("dat"),
    xml_filter_group<FLT_GRP_ACCOUNT>("acc"),
    xml_filter_group<FLT_GRP_PAYEE>("pay"),
    xml_filter_group<FLT_GRP_CATEGORY>("cat"),
    xml_filter_group<FLT_GRP_TAG>("tag"),
    xml_filter_group<FLT_GRP_TEXT>("txt"),
    xml_filter_group<FLT_GRP_AMOUNT>("amt"),
    xml_filter_group<FLT_GRP_PAYMODE>("mod"),
    xml_filter_group<FLT_GRP_STATUS>("sta"),
    xml_filter_group<FLT_GRP_TYPE>("typ"),
    xml_text<&Filter::name, XO::DEFAULT>("name"),
};
