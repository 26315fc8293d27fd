// The data file: one XML document holding the whole wallet.
//
// xml_file_save writes the document atomically (temporary file in the same
// folder, fsync, rename); xml_file_load reads it into the open wallet and
// brings older documents up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Results of xml_file_load.
enum : int {
  XML_LOAD_OK = 1,
  XML_LOAD_UNREADABLE = 2,
  XML_LOAD_NOT_DATAFILE = 3,
  XML_LOAD_NEWER = 4,
  XML_LOAD_DAMAGED = 6,  // the parser stopped with an error; what was read is kept
};

// Results of xml_file_save.
enum : int {
  XML_SAVE_OK = 1,
  XML_SAVE_FAILED = 2,
  XML_SAVE_NOT_WRITABLE = 5,
};

constexpr double XML_FILE_VERSION = 1.6;
constexpr int XML_DATA_VERSION = 51004;

int xml_file_save(const char *path);
int xml_file_load(const char *path);

// Loads a document held in memory; name is used in messages only.
int xml_buffer_load(const char *data, size_t len, const char *name);

// The whole document of the open wallet (with the same changes to the wallet
// as a save).
std::string xml_document_build();

// Header test on raw bytes: 1 when it is a data file, filling the file and
// data versions (version 0 becomes 0.1, version 5 becomes 1.0).
bool xml_header_parse(const char *data, size_t len, double *version, int *dataversion);

// The text form of an attribute value: markup escaped, tab, line feed and
// carriage return as character references, invalid UTF-8 replaced by U+FFFD.
void xml_text_escape_append(std::string &out, const char *text, size_t len);
std::string xml_notes_escape(const char *text);

// Appends a double in the amount form (17 significant digits, C locale).
void xml_amount_append(std::string &out, double v);

// Integer reading like atoi, bounded: saturates at the int32 range.
int32_t xml_atoi(const char *text);

// Test seam: replaces write(2) for the data file (nullptr restores it).
using XmlWriteFn = std::function<long(int fd, const void *buf, size_t len)>;
void xml_save_write_fn_set(XmlWriteFn fn);
