// The `translate` command: a KMCL file, a log, a text file or a window
// turned into another format by a named translator.
#pragma once
#include <string>

constexpr int TRANSLATE_NAME_MAX = 128;   // bytes of a translator name
constexpr int TRANSLATE_EXT_SCAN = 127;   // characters an extension is looked for in

// The kind of a file name: the text after its last "." within the last 127
// characters (never the first character, never across "/", "\" or ":"),
// with A to Z folded to lower case; empty without one.
std::string translate_file_kind(const char *name);

// "(file <name> written in <kind> format)" in the text style; 0.
int report_file_written(const char *name, const char *kind);

// The commands.
int cmd_translate(int);
