// Files and folders for the shell tests: path joining, whole-file reads and
// writes, tree removal and a temporary home with its own configuration folder.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <string>

inline std::string join(const std::string &a, const std::string &b) {
  char *p = g_build_filename(a.c_str(), b.c_str(), nullptr);
  std::string s(p);
  g_free(p);
  return s;
}

inline void remove_tree(const std::string &path) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
    if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char *name = g_dir_read_name(dir)) remove_tree(join(path, name));
      g_dir_close(dir);
    }
    g_rmdir(path.c_str());
  } else {
    g_remove(path.c_str());
  }
}

inline std::string read_file(const std::string &path) {
  char *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path.c_str(), &data, &len, nullptr)) return "<missing>";
  std::string s(data, len);
  g_free(data);
  return s;
}

inline void write_file(const std::string &path, const std::string &text) {
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr))
      << path;
}

inline bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// A temporary folder holding an empty home and an empty XDG configuration
// folder; removed whole at the end.
struct TempHomeDirs {
  std::string root, home, xdg;
  explicit TempHomeDirs(const char *tmpl) {
    char *r = g_dir_make_tmp(tmpl, nullptr);
    if (!r) ADD_FAILURE() << "no temporary folder for " << tmpl;
    root = r ? r : "";
    g_free(r);
    home = join(root, "home");
    xdg = join(root, "xdg");
    g_mkdir(home.c_str(), 0755);
    g_mkdir(xdg.c_str(), 0755);
  }
  ~TempHomeDirs() {
    if (!root.empty()) remove_tree(root);
  }
  TempHomeDirs(const TempHomeDirs &) = delete;
  TempHomeDirs &operator=(const TempHomeDirs &) = delete;
};
