// The path operations done in Java (com/korva/PathUtility): each calls one
// method and answers 0 with its text in *out (at most 2,055 bytes, cut at a
// whole character), -1 when the method answered null, or the code of the
// Java call (the negated start-up code of the virtual machine, -5101).
#pragma once
#include <string>

// path relative to base with sep between its parts (flags: base is a
// folder, normalise first).
int java_path_find_relative(const std::string &path, const std::string &base, const std::string &sep, int base_is_dir,
                            int normalize, std::string *out);
int java_path_urlencode(const std::string &text, const std::string &charset, int as_percent, std::string *out);
int java_path_urldecode(const std::string &text, const std::string &charset, std::string *out);
// name resolved against the folder base.
int java_path_resolve(const std::string &base, const std::string &name, std::string *out);
// other resolved against the folder holding path.
int java_path_resolve_sibling(const std::string &path, const std::string &other, std::string *out);
// A name in dir from name and ext that names no existing file.
int java_path_unique_name(const std::string &dir, const std::string &name, const std::string &ext, std::string *out);
