// Writer of the data file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/filter.h"
#include "core/gown.h"
#include "core/records.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/xml-fields.h"
#include "core/xml-file-internal.h"
#include "core/xml-file.h"
#include "core/xml-utf8.h"

namespace {

// Turns the program's records into the XML data file, in memory or on disk. write_document walks
// the global tables in a fixed order and appends one element per record to the buffer of an Out,
// which drains into a string or a file descriptor. Errors are not returned on the way: Out keeps
// the first one and xml_file_save looks at it once the document is done. The save goes to a
// temporary file beside the target, which is renamed over the target last, so a failed write
// leaves the old file in place.
XmlWriteFn &write_fn() {
  // Built on the first call, so it can be used whatever the order in which globals are
  // initialised.
  static XmlWriteFn fn;
  return fn;
}

// The widest result is 12 characters, three before and one after eight hex digits, so buf never
// cuts it and n is the true length. A tab, value 9, gives &#x9;.
void append_charref(std::string &out, unsigned cp) {
  char buf[16];
  int n = snprintf(buf, sizeof buf, "&#x%x;", cp);
  out.append(buf, (size_t)n);
}

}  // namespace

// Alternates between copying a run of plain printable ASCII in one append and handling the single
// character that stopped the run. Each pass either moves p forward or leaves the loop, so it ends
// for every input. The text is appended; what out held before stays.
void xml_text_escape_append(std::string &out, const char *text, size_t len) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *end = p + len;
  while (p < end) {
    // a run of bytes that stand as they are goes in at once
    const unsigned char *run = p;
    while (p < end && *p >= 0x20 && *p < 0x7F && *p != '&' && *p != '<' && *p != '>' && *p != '\'' && *p != '"') p++;
    if (p != run) out.append(reinterpret_cast<const char *>(run), (size_t)(p - run));
    if (p == end) break;
    unsigned c = *p;
    if (c == 0) break;  // a C text ends here
    if (c < 0x80) {
      switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '\'': out.append("&apos;"); break;
        case '"': out.append("&quot;"); break;
        default: append_charref(out, c); break;  // a control character
      }
      p++;
      continue;
    }
    size_t l = xml_utf8_seq_len(p, (size_t)(end - p));
    // Skips one byte, not the length the lead byte promised, so a good character right after a
    // broken one survives. A text ending in the cut sequence E2 82 gives two replacement
    // characters, one per byte.
    if (l == 0) {
      out.append("\xEF\xBF\xBD");  // U+FFFD for a stray byte
      p++;
      continue;
    }
    // After the lead byte C2 the code point equals the second byte, because C2 contributes exactly
    // 0x80: C2 9B is U+009B and becomes &#x9b;. These are the control characters U+0080 to U+009F;
    // U+0085 is left out and is copied as it stands.
    if (l == 2 && c == 0xC2) {
      unsigned cp = p[1];
      if (cp <= 0x9F && cp != 0x85) {
        append_charref(out, cp);
        p += 2;
        continue;
      }
    }
    out.append(reinterpret_cast<const char *>(p), l);
    p += l;
  }
}

std::string xml_notes_escape(const char *text) {
  std::string out;
  if (text) xml_text_escape_append(out, text, strlen(text));
  return out;
}

// The function takes the place of write() in Out::flush and must follow its contract: the count
// written, or a negative value with errno set. Setting an empty function brings the system call
// back.
void xml_save_write_fn_set(XmlWriteFn fn) { write_fn() = std::move(fn); }

namespace {

// Buffered output to a file descriptor; remembers the first error.
struct Out {
  int fd = -1;
  std::string buf;
  std::string *mem = nullptr;  // in-memory document instead of a file
  int err = 0;

  // Loops because a write may take fewer bytes than it was given; p and left then move on by the
  // part that was taken.
  void flush() {
    if (mem) {
      mem->append(buf);
      buf.clear();
      return;
    }
    const char *p = buf.data();
    size_t left = buf.size();
    while (left > 0 && err == 0) {
      long n = write_fn() ? write_fn()(fd, p, left) : (long)::write(fd, p, left);
      if (n < 0) {
        // Interrupted before anything was written, so the same bytes are tried again.
        if (errno == EINTR) continue;
        err = errno ? errno : EIO;
      } else if (n == 0) {
        // A write that takes nothing is treated as a full disk; without this case the loop would
        // never end.
        err = ENOSPC;
      } else {
        p += n;
        left -= (size_t)n;
      }
    }
    // Emptied after an error too: later elements are still built, but they are dropped here and do
    // not pile up in memory.
    buf.clear();
  }
  void maybe_flush() {
    if (buf.size() >= (1u << 18)) flush();
  }
};

void attr_open(std::string &b, const char *name) {
  b.push_back(' ');
  b.append(name);
  b.append("=\"");
}

void append_int(std::string &b, long long v) {
  // The longest value, the most negative 64-bit number, takes 20 characters, so to_chars cannot
  // run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  b.append(buf, (size_t)(r.ptr - buf));
}

// Nothing is escaped here, so v must hold no double quote, ampersand or less-than sign.
void attr_raw(std::string &b, const char *name, const std::string &v) {
  attr_open(b, name);
  b.append(v);
  b.push_back('"');
}

}  // namespace

// The amount form: what g_ascii_dtostr writes ("%.17g" in the C locale);
// to_chars with a precision is specified as that printf conversion.
void xml_amount_append(std::string &b, double v) {
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  if (!std::isfinite(v)) {
    b.append(g_ascii_dtostr(buf, sizeof buf, v));
    return;
  }
  // Seventeen significant digits are enough to read back the same double: 0.1 is written as
  // 0.10000000000000001. to_chars adds no closing NUL, so the length comes from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  if (r.ec != std::errc())
    b.append(g_ascii_dtostr(buf, sizeof buf, v));
  else
    b.append(buf, (size_t)(r.ptr - buf));
}

void xml_attr_append_int(std::string &b, const char *name, int32_t v) {
  attr_open(b, name);
  append_int(b, v);
  b.push_back('"');
}

void xml_attr_append_amount(std::string &b, const char *name, double v) {
  attr_open(b, name);
  xml_amount_append(b, v);
  b.push_back('"');
}

// Texts keep line breaks and tabs: they are escaped, so that the
// normalisation of attribute values leaves them.
void xml_attr_append_text(std::string &b, const char *name, const std::string &v) {
  attr_open(b, name);
  xml_text_escape_append(b, v.data(), v.size());
  b.push_back('"');
}

namespace {

// Continues an element that is still open, so it has to run between write_element and end_line. A
// record without splits gets none of the three attributes. Only smem is escaped.
void append_splits(std::string &b, const SplitArray &sp) {
  if (sp.empty()) return;
  std::string scat, samt, smem;
  split_array_serialize(sp, &scat, &samt, &smem);
  attr_raw(b, "scat", scat);
  attr_raw(b, "samt", samt);
  xml_attr_append_text(b, "smem", smem);
}

// One element: its name, the attributes of its tables in their order.
template <class Rec, class... Tables>
void write_element(Out &o, const char *tag, const Rec &rec, const Tables &...tables) {
  // The element is left open for further attributes; end_line has to close it before the next one
  // starts.
  std::string &b = o.buf;
  b.push_back('<');
  b.append(tag);
  (xml_attrs_write(b, tables, rec), ...);
}

void end_line(Out &o) {
  o.buf.append("/>\n");
  o.maybe_flush();
}

void xml_write_header(Out &o) {
  char vbuf[G_ASCII_DTOSTR_BUF_SIZE];
  // Formatted apart from the line below, because snprintf with a floating-point format would use
  // the decimal sign of the user's locale.
  g_ascii_dtostr(vbuf, sizeof vbuf, XML_FILE_VERSION);
  char line[128];
  snprintf(line, sizeof line, "<?xml version=\"1.0\"?>\n<jarvelle v=\"%s\" d=\"%06d\">\n", vbuf, XML_DATA_VERSION);
  o.buf.append(line);
}

// An element whose record is written as it stands.
template <class Rec, size_t N>
void write_plain(Out &o, const char *tag, const Rec &rec, const XmlAttr<Rec> (&table)[N]) {
  write_element(o, tag, rec, table);
  end_line(o);
}

void xml_write_account(Out &o, Account *a) {
  // Cleared in the live record, not in a copy, so xml_document_build has this effect as well as a
  // save.
  a->dspflags &= (uint16_t) ~(ACC_TXN_ADDED | ACC_TXN_CHANGED);
  write_element(o, "account", *a, XML_ACCOUNT);
  end_line(o);
}

void xml_write_asg(Out &o, Assignment *r) {
  r->flags &= (uint16_t)~ASGF_PREFILLED;
  write_element(o, "asg", *r, XML_ASG);
  end_line(o);
}

void xml_write_fav(Out &o, const Template *t) {
  write_element(o, "fav", *t, XML_FAV_HEAD, XML_TXN_COMMON, XML_FAV_TAIL);
  append_splits(o.buf, t->splits);
  end_line(o);
}

void xml_write_ope(Out &o, Transaction *t) {
  t->dspflags = 0;
  write_element(o, "ope", *t, XML_OPE_HEAD, XML_TXN_COMMON, XML_OPE_TAIL);
  append_splits(o.buf, t->splits);
  end_line(o);
}

void write_document(Out &o) {
  AppGlobals *g = GLOBALS;
  // Twice the flush limit of 262144 bytes. The limit is tested after each element, so the buffer
  // starts an element below it and does not grow unless one element is itself larger than about
  // 256 KiB.
  o.buf.reserve(1u << 19);
  xml_write_header(o);
  write_plain(o, "properties", *GLOBALS, XML_PROPERTIES);
  for (auto &[k, c] : g->currency_table) write_plain(o, "cur", *c, XML_CUR);
  for (auto &[k, gr] : g->group_table)
    if (k != 0) write_plain(o, "grp", *gr, XML_GRP);
  for (auto &[k, a] : g->account_table) xml_write_account(o, a.get());
  for (auto &[k, p] : g->payee_table)
    if (k != 0) write_plain(o, "pay", *p, XML_PAY);
  // top-level categories by key, each followed by its subcategories
  std::map<uint32_t, std::vector<const Category *>> subs;
  // A category counts as a subcategory only if its parent is set, is not itself and exists. One
  // with a dangling parent key fails the same test in the next loop and is written as a top-level
  // category, so it is not lost.
  for (auto &[k, c] : g->category_table)
    if (k != 0 && c->parent != 0 && c->parent != k && category_get(c->parent)) subs[c->parent].push_back(c.get());
  for (auto &[k, c] : g->category_table) {
    if (k == 0) continue;
    bool is_sub = c->parent != 0 && c->parent != k && category_get(c->parent);
    if (is_sub) continue;
    write_plain(o, "cat", *c, XML_CAT);
    auto it = subs.find(k);
    if (it != subs.end())
      for (const Category *s : it->second) write_plain(o, "cat", *s, XML_CAT);
  }
  // subcategories whose parent is itself a subcategory would be lost above
  for (auto &[pk, list] : subs) {
    // With 1 at the top, 2 under 1 and 3 under 2, the loop above writes 1 and 2. Here the list of
    // parent 2 is taken, since 2 has a parent of its own, and 3 is written; the list of parent 1
    // is passed over, so 2 is not written twice.
    const Category *p = category_get(pk);
    if (p && p->parent != 0 && p->parent != pk && category_get(p->parent))
      for (const Category *s : list) write_plain(o, "cat", *s, XML_CAT);
  }
  for (auto &[k, t] : g->tag_table)
    if (k != 0) write_plain(o, "tag", *t, XML_TAG);
  for (auto &[k, r] : g->rule_table) xml_write_asg(o, r.get());
  template_list_sort(0);
  for (auto &t : g->templates) xml_write_fav(o, t.get());
  for (auto &[k, a] : g->account_table)
    for (auto &t : a->txn_queue) xml_write_ope(o, t.get());
  for (auto &[k, f] : g->filter_table)
    if (k != 0) write_plain(o, "flt", *f, XML_FLT);
  o.buf.append("</jarvelle>\n");
  // Whatever stayed below the flush limit is still in the buffer at this point.
  o.flush();
}

}  // namespace

std::string xml_document_build() {
  std::string doc;
  Out o;
  o.mem = &doc;
  write_document(o);
  return doc;
}

// For /data/my.jv this gives .my.jv.jvsave- without the folder. The save and leftovers_remove both
// build on it, so a change here also changes which old files are recognised.
std::string xml_save_temp_prefix(const std::string &target) {
  return "." + take_string(g_path_get_basename(target.c_str())) + ".jvsave-";
}

namespace {

// The file a path names once its links are followed; a link to a missing
// file gives the path of that file, which the save then creates. False for
// a loop of links.
bool link_target_resolve(std::string &path) {
  // Bounds the walk, which a loop of links would keep going forever. A chain of 39 links still
  // resolves; after following a fortieth the function gives up.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat lst;
    if (::lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return true;
    g_autofree gchar *to = g_file_read_link(path.c_str(), nullptr);
    if (!to) return false;
    if (g_path_is_absolute(to))
      path = to;
    else
      path = jv_build_filename(take_string(g_path_get_dirname(path.c_str())), std::string(to));
  }
  return false;
}

// Removes the leftovers of killed saves of the target: files of the
// temporary-name pattern beside it, older than XML_SAVE_LEFTOVER_AGE.
void leftovers_remove(const std::string &target) {
  const std::string dir = take_string(g_path_get_dirname(target.c_str()));
  const std::string prefix = xml_save_temp_prefix(target);
  const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
  g_autoptr(GDir) d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return;
  while (const gchar *name = g_dir_read_name(d)) {
    // The 6 is the length of the random part that replaces XXXXXX in the save's template.
    if (!g_str_has_prefix(name, prefix.c_str()) || strlen(name) != prefix.size() + 6) continue;
    std::string p = jv_build_filename(dir, std::string(name));
    struct stat st;
    // lstat does not follow links, so a link with a matching name is not a regular file and stays.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - (gint64)st.st_mtime >= XML_SAVE_LEFTOVER_AGE) ::unlink(p.c_str());
  }
}

}  // namespace

int xml_file_save(const char *path) {
  g_return_val_if_fail(path != nullptr, XML_SAVE_FAILED);
  if (GLOBALS == nullptr) return XML_SAVE_FAILED;

  // a link is followed: the file it names is written (or created), the link
  // stays
  std::string target = path;
  if (!link_target_resolve(target)) {
    g_warning("unable to save file %s: %s", path, "too many levels of links");
    return XML_SAVE_FAILED;
  }
  // From here path points into target, which must not be changed until the function returns.
  path = target.c_str();

  // an existing target keeps its mode; a new file is private
  mode_t mode = 0600;
  struct stat st;
  bool exists = ::stat(path, &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      g_warning("unable to save file %s: %s", path, "not a regular file");
      return XML_SAVE_FAILED;
    }
    mode = st.st_mode & 07777;
    // The rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (::access(path, W_OK) != 0 && errno == EACCES) return XML_SAVE_NOT_WRITABLE;
  }

  // In the target's own folder, because rename cannot move a file to another file system.
  std::string tmpl = jv_build_filename(take_string(g_path_get_dirname(path)), xml_save_temp_prefix(target) + "XXXXXX");
  // g_mkstemp_full writes the chosen name into its argument, hence a writable, NUL-ended copy.
  std::vector<char> tmp(tmpl.begin(), tmpl.end());
  tmp.push_back('\0');
  int fd = g_mkstemp_full(tmp.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    int e = errno;
    g_warning("unable to save file %s: %s", path, g_strerror(e));
    return XML_SAVE_FAILED;
  }
  Out o;
  o.fd = fd;
  write_document(o);
  int err = o.err;
  // Each step runs only if those before it succeeded, except close, which always runs. The data is
  // synced before the rename, so that the name does not come to stand for a file whose contents
  // never reached the disk.
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno ? errno : EIO;
  if (err == 0 && ::rename(tmp.data(), path) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.data());
    g_warning("unable to save file %s: %s", path, g_strerror(err));
    return XML_SAVE_FAILED;
  }
  // make the rename itself durable
  const std::string dir = take_string(g_path_get_dirname(path));
  // The new file is already in place, so a failure here does not turn the save into a failed one.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  leftovers_remove(target);
  return XML_SAVE_OK;
}
