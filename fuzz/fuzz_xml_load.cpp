// libFuzzer target: a buffer loaded as a data file into an empty wallet and
// written back.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>

#include <glib.h>

#include "core/xml-file.h"
#include "fuzz_wallet.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The reader prints a line for every damaged document to the standard
  // output, as it must; here that is noise: libFuzzer reports on stderr.
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    fflush(stdout);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  fuzz_logs_quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  WalletEnv wallet(kFuzzToday);
  int rc = xml_buffer_load(reinterpret_cast<const char *>(data), size, "fuzz");
  if (rc == XML_LOAD_OK || rc == XML_LOAD_DAMAGED) {
    std::string doc = xml_document_build();
    // what the writer makes is always valid UTF-8 and loads again
    if (!g_utf8_validate(doc.data(), (gssize)doc.size(), nullptr)) __builtin_trap();
    wallet_cleanup(true);
    wallet_setup(1);
    int again = xml_buffer_load(doc.data(), doc.size(), "fuzz-again");
    if (again != XML_LOAD_OK) __builtin_trap();
  }
  return 0;
}
