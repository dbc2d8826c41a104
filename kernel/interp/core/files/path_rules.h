// Path rules of the file layer on Linux: only "/" separates folders; a path
// that begins with "/" or "~" is absolute, "~" standing for the home folder
// (HOME, else the password database) and "~user" for that user's; there are
// no drive letters. A result that does not fit its buffer is refused, never
// cut.
#pragma once
#include <cstddef>

// Size of the kernel's path buffers (a path of at most 5,311 bytes).
constexpr size_t PATH_BUF_SIZE = 5312;

// True when the text begins with letters, digits or "-" followed by "://".
bool path_is_url(const char *text);
// True when the text has at least 4 characters and, from its second
// character on, a run of letters ends in ":" that begins "://". The first
// character is not examined. (The file layer's test of a name to download.)
bool is_url(const char *text);
// True for a URL or a path beginning with "/" or "~".
bool path_is_absolute(const char *text);
// Expands a leading "~" ("~", "~/...", "~user", "~user/...") in place. The
// home folder loses one trailing "/" before the rest is appended; unless
// keep_dot is set a final "." of the result is removed. 0, 0 also when the
// path has no "~"; 1 when the home folder is unknown; 2 when the result
// would not fit size bytes (the path is then unchanged).
int path_expand_home(char *path, int keep_dot, size_t size = PATH_BUF_SIZE);
// Joins a folder and a relative path into out (size bytes), resolving
// leading "../": each removes the last component of the folder. A URL
// folder gets "/" between the parts as well. Either part empty (or null)
// gives the other. 0, or 2 when the result would not fit (out is then
// empty).
int path_join(char *out, const char *folder, const char *relative, size_t size = PATH_BUF_SIZE);
// The ado-path subfolder of a file: "jar", "resource" or "style" for those
// extensions, else the first character of the name. out holds at least 9
// bytes. Returns out.
char *adopath_subdir(const char *file, char *out);
// A temporary file name: the temporary folder (unless bare), "KR", the kind
// letter, the process number in hexadecimal, "_", the number as six base-34
// digits and ".tmp". 0, or 2 when it does not fit size bytes.
int temp_filename(char *out, char kind, long number, int bare, size_t size = PATH_BUF_SIZE);
