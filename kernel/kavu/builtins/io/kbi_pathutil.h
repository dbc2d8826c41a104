// The path utilities behind path_relativize(), _pathresolve(), urlencode(),
// urldecode(), path_create() and path_remove(), answered natively (no Java
// virtual machine is hosted). Each returns 0 with its answer, or non-zero
// when it has none.
#pragma once
#include <string>

// target relative to base (both absolute, or both relative, after "." and
// ".." are resolved), its components joined by sep; "." for the same
// folder. Non-zero (no relative path) when one is absolute and the other
// is not, or either is a URL.
int kbi_pu_relative(const std::string &target, const std::string &base, const std::string &sep, std::string *out);
// path resolved against base ("/" separated): an absolute path stands
// alone; "." and ".." components are removed ("..", at the root, stays at
// the root).
std::string kbi_pu_resolve(const std::string &base, const std::string &path);
// Percent-encoding of every byte outside A-Z a-z 0-9 "-._~", with upper-case
// hex digits; a space becomes "+" when plus_space, else "%20".
std::string kbi_pu_urlencode(const std::string &text, bool plus_space);
// The inverse: "%XY" becomes its byte and "+" a space. Non-zero for a
// "%" not followed by two hex digits.
int kbi_pu_urldecode(const std::string &text, std::string *out);
// Makes the folder and every missing parent (mode 0777 less the umask). 0,
// or a negative errno.
int kbi_pu_make_directory(const std::string &path);
// Removes a file or an empty folder, never a tree. 0, or a negative errno.
int kbi_pu_remove(const std::string &path);
