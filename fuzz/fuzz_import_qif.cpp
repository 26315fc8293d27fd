// libFuzzer target: a buffer read as a QIF statement, applied to an empty
// wallet, exported as QIF and read back.
#include "fuzz_import_run.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_logs_quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_import::run(data, size, IMPORT_FORMAT_QIF, ".qif");
  return 0;
}
