/*
 * Derives the installation folder from the path of the running executable and checks a folder for
 * the program's shared data.
 */
#include "platform/install-dir.h"

#include <glib.h>

std::string jv_exe_path_get() {
  g_autofree char *target = g_file_read_link("/proc/self/exe", nullptr);
  return target ? std::string(target) : std::string();
}

std::string jv_install_dir_from_exe(const std::string &exe_path) {
  if (exe_path.empty()) return {};
  g_autofree char *dir = g_path_get_dirname(exe_path.c_str());
  g_autofree char *base = g_path_get_basename(dir);
  // Both "/opt/app/bin/prog" and "/opt/app/prog" give "/opt/app". The returned std::string copies
  // the text before g_autofree releases it.
  if (g_strcmp0(base, "bin") != 0) return dir;
  g_autofree char *up = g_path_get_dirname(dir);
  return up;
}

std::string jv_install_dir_get() {
  std::string dir = jv_install_dir_from_exe(jv_exe_path_get());
  if (!dir.empty()) return dir;
  // Reached only when the executable link could not be read.
  g_autofree char *cwd = g_get_current_dir();
  return cwd;
}

bool jv_install_dir_has_share(const std::string &dir) {
  if (dir.empty()) return false;
  g_autofree char *p = g_build_filename(dir.c_str(), "share", "jarvelle", nullptr);
  return g_file_test(p, G_FILE_TEST_IS_DIR);
}
