/*
 * Checks that the installation folder is the executable's folder, less a final "bin". This is
 * tried on fixed paths and on the running test program. A root counts as installed only when
 * share/jarvelle below it is a folder.
 */
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <string>

#include "platform/install-dir.h"

// Only a whole last component "bin" is dropped, so "binaries" stays. "/bin/jarvelle" must give
// "/", not an empty string, which is kept for an empty path.
TEST(InstallDir, FolderOfTheExecutableWithoutBin) {
  struct Case {
    const char *exe, *dir;
  } cases[] = {
      {"/usr/local/bin/jarvelle", "/usr/local"},
      {"/opt/jv/bin/jarvelle-portable", "/opt/jv"},
      {"/home/u/build/src/jarvelle", "/home/u/build/src"},
      {"/home/u/binaries/jarvelle", "/home/u/binaries"},
      {"/bin/jarvelle", "/"},
  };
  for (const Case &c : cases) EXPECT_EQ(jv_install_dir_from_exe(c.exe), c.dir) << c.exe;
  EXPECT_EQ(jv_install_dir_from_exe(""), "");
}

TEST(InstallDir, RunningProgram) {
  std::string exe = jv_exe_path_get();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(g_path_is_absolute(exe.c_str()));
  EXPECT_TRUE(g_file_test(exe.c_str(), G_FILE_TEST_IS_EXECUTABLE));
  char *dir = g_path_get_dirname(exe.c_str());
  // The test program lives in the build tree, not in a "bin" folder.
  EXPECT_EQ(jv_install_dir_get(), dir);
  g_free(dir);
}

TEST(InstallDir, ShareFolderMarksAnInstallation) {
  char *root = g_dir_make_tmp("jv-inst-XXXXXX", nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(jv_install_dir_has_share(root));
  EXPECT_FALSE(jv_install_dir_has_share(""));
  char *share = g_build_filename(root, "share", "jarvelle", nullptr);
  char *shr = g_build_filename(root, "share", nullptr);
  // A file of that name is no installation.
  ASSERT_EQ(g_mkdir(shr, 0755), 0);
  ASSERT_TRUE(g_file_set_contents(share, "x", 1, nullptr));
  EXPECT_FALSE(jv_install_dir_has_share(root));
  g_remove(share);
  ASSERT_EQ(g_mkdir(share, 0755), 0);
  EXPECT_TRUE(jv_install_dir_has_share(root));
  // g_rmdir removes only empty folders, so the innermost goes first.
  g_rmdir(share);
  g_rmdir(shr);
  g_rmdir(root);
  g_free(share);
  g_free(shr);
  g_free(root);
}
