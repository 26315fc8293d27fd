#include "shell/app.h"

#include <gtk/gtk.h>

int jarvelle_main(int argc, char **argv, bool portable) {
  (void)portable;
  gtk_init(&argc, &argv);
  return 0;
}
