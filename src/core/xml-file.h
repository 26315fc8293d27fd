// The data file: one XML document holding the whole wallet.
//
// xml_file_save writes the document atomically (hidden temporary file in the
// same folder, fsync, rename); xml_file_load reads it into the open wallet
// and brings older documents up to date. The value forms and the writer's
// test seam are in xml-file-internal.h.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The notes form of a text (markup escaped, line breaks as references).
std::string xml_notes_escape(const char *text);
