// The version command: shows the command-language version, sets it, or
// runs one command under a given version (prefix form).
#pragma once
#include <string>

constexpr int VERSION_RELEASE = 1510;   // 15.1

// The text of a version times 100: "15.1", "9.12", ".15", "15.0".
std::string version_text(int v);
// A version number as typed (d, d., d.d, d.dd, dd, dd., dd.d, dd.dd); the
// value times 100 or -1.
int version_number(const char *text);
