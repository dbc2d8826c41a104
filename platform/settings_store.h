// The settings file: the per-user store of the kernel's persistent
// preferences. It holds values by key path (sections joined by "\", as
// "set_w" or "MultipleWinPrefs\Presentation\set_w") and value name, both
// compared without case. The file lives in $XDG_CONFIG_HOME/korva (else
// ~/.config/korva), folder mode 0700, file mode 0600; KORVA_PREFS names
// another file. Every change rewrites the whole file to a temporary file
// beside it and renames it over the old one, under an exclusive lock of a
// lock file, so a concurrent writer or a crash never leaves half a file.
//
// File format, one entry a line:  [key path]  then  name=value  lines.
// In names and values the bytes "\", "=", LF and CR are written as "\\",
// "\=", "\n" and "\r"; a reader accepts LF, CR LF and CR line ends.
//
// A settings file is small: one larger than SETTINGS_MAX_BYTES, or with
// more than SETTINGS_MAX_ENTRIES values, is not read. Readers take it as
// absent; writers fail with errno EOVERFLOW and leave it as it is. A store
// that cannot get the memory for a file fails with ENOMEM; nothing here
// throws.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr size_t SETTINGS_MAX_BYTES = size_t{16} << 20;
constexpr size_t SETTINGS_MAX_ENTRIES = 1000000;

// The path of the settings file in out; 0, or 1 when no home folder is known.
int settings_path(std::string &out);

// Reads one value; 0 when found, 1 when absent or the file is unreadable.
int settings_get(const char *key_path, const char *name, std::string &value);

// The machine-wide settings file, which only an administrator writes: the
// first folder of $XDG_CONFIG_DIRS (else /etc/xdg), then korva/settings.
void settings_system_path(std::string &out);
// Reads one value of the machine-wide file; as settings_get.
int settings_get_system(const char *key_path, const char *name, std::string &value);

// Writes one value, creating its key; 0, or 1 when the file could not be
// written (the store is then unchanged). Every writer here leaves errno
// telling why it failed (ENOSPC, EFBIG or EDQUOT when the disk is full).
int settings_set(const char *key_path, const char *name, const char *value);

// Deletes one value (name non-empty) or, with a null or empty name, the key
// and every key below it. 0 also when nothing was there; 1 on a write failure.
int settings_delete(const char *key_path, const char *name);

// The names of the keys directly below key_path (an empty path: the top
// keys), each once, in the order of the file, and the values of key_path
// itself (name, value). 0, or 1 when the file cannot be read (both empty).
int settings_list(const char *key_path, std::vector<std::string> *subkeys,
                  std::vector<std::pair<std::string, std::string>> *values);

// Makes the key to an exact copy of the key from with every key below it:
// what to held before is removed first. 0 also when from is empty (to is
// then gone); 1 on a write failure.
int settings_copy_tree(const char *from, const char *to);

// Holds back the writes and deletes that follow until the matching
// settings_batch_end, which applies them in order in one rewrite of the
// file (readers in between see them). Batches nest; the outermost end
// writes. settings_batch_end gives 0, or 1 when the file could not be
// written (the store is then unchanged).
void settings_batch_begin();
int settings_batch_end();
