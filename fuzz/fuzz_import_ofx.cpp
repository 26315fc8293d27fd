// libFuzzer target: a buffer read as an OFX statement through libofx,
// applied to an empty wallet, exported as QIF and read back.
#include <libofx/libofx.h>

#include "fuzz_import_run.h"

// libofx keeps some of its own allocations to the end of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libofx.so\nleak:libosp.so\n"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_logs_quiet();
  // libofx's own console messages
  ofx_ERROR_msg = ofx_WARNING_msg = ofx_INFO_msg = ofx_STATUS_msg = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_import::run(data, size, IMPORT_FORMAT_OFX, ".ofx");
  return 0;
}
