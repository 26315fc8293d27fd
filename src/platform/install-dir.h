// Where the running program is installed.
#pragma once

#include <string>

// Full path of the running executable (from /proc/self/exe); empty when it
// cannot be read.
std::string jv_exe_path_get();

// Installation folder for an executable path: the executable's folder, one
// level up when that folder is named "bin".
std::string jv_install_dir_from_exe(const std::string &exe_path);

// Installation folder of the running program (jv_install_dir_from_exe of
// jv_exe_path_get); the current folder when the executable is unknown.
std::string jv_install_dir_get();

// True when dir holds the installed data: dir/share/jarvelle is a folder.
bool jv_install_dir_has_share(const std::string &dir);
