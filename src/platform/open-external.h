// Opening a file or web address with the desktop's default handler.
#pragma once

#include <functional>
#include <string>

// The URI that jv_open_external would hand to the desktop for a text: a
// local path becomes a "file://" URI; a URI is kept when its scheme is file,
// http or https (any letter case). Empty when the text is refused.
std::string jv_open_external_uri(const char *text);

// Opens a file path or a file, http or https address with the default
// handler. False for NULL, for any other scheme and when the launch failed.
bool jv_open_external(const char *text);

// Replaces the launcher (tests); an empty function restores the desktop's.
// The launcher gets the checked URI and returns whether it was opened.
void jv_open_external_launcher_set(std::function<bool(const std::string &uri)> launcher);
