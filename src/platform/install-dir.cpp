#include "platform/install-dir.h"

#include <glib.h>

std::string jv_exe_path_get() {
  GError *err = nullptr;
  char *target = g_file_read_link("/proc/self/exe", &err);
  if (!target) {
    g_clear_error(&err);
    return {};
  }
  std::string s(target);
  g_free(target);
  return s;
}

std::string jv_install_dir_from_exe(const std::string &exe_path) {
  if (exe_path.empty()) return {};
  char *dir = g_path_get_dirname(exe_path.c_str());
  char *base = g_path_get_basename(dir);
  std::string out(dir);
  if (g_strcmp0(base, "bin") == 0) {
    char *up = g_path_get_dirname(dir);
    out = up;
    g_free(up);
  }
  g_free(base);
  g_free(dir);
  return out;
}

std::string jv_install_dir_get() {
  std::string dir = jv_install_dir_from_exe(jv_exe_path_get());
  if (!dir.empty()) return dir;
  char *cwd = g_get_current_dir();
  std::string s(cwd);
  g_free(cwd);
  return s;
}

bool jv_install_dir_has_share(const std::string &dir) {
  if (dir.empty()) return false;
  char *p = g_build_filename(dir.c_str(), "share", "jarvelle", nullptr);
  bool ok = g_file_test(p, G_FILE_TEST_IS_DIR);
  g_free(p);
  return ok;
}
