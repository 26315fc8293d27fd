/*
 * Enters jarvelle_main with the process arguments; JV_PORTABLE fixes its last argument at compile
 * time.
 */
#include "shell/app.h"

int main(int argc, char **argv) {
#ifdef JV_PORTABLE
  return jarvelle_main(argc, argv, true);
#else
  return jarvelle_main(argc, argv, false);
#endif
}
