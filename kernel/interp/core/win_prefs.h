// Window settings: the kernel's persistent preferences by section and value
// name, kept in the settings file (platform/settings_store.h). While a named
// preference set is active, every call works inside that set's branch
// "MultipleWinPrefs\<set>\<section>".
#pragma once
#include <string>

struct winpref_state {
    // Name of the active preference set; empty when none. Only the main
    // frame's preference-set commands change it.
    std::string active_set;
};

extern winpref_state winpref;

// Reads section/name into out (at most size - 1 bytes and a NUL) and returns
// out. When the value cannot be read: copies dflt (cut likewise) and returns
// out, or, with a null dflt, returns null and leaves out untouched.
char *winpref_get(const char *section, const char *name, const char *dflt, char *out, int size);

// Writes the value, creating the keys on the way. False on success; true
// when the key path could not be formed or the settings file could not be
// written (errno then tells why; nothing is printed, the callers that must
// report it do).
bool winpref_set(const char *section, const char *name, const char *text);

// winpref_set for a value the user asked to keep (set ..., permanently):
// 0, or after its message 699 when the disk is full and 693 ("I/O error
// on write", naming the settings file) for another failure to write it.
int winpref_record(const char *section, const char *name, const char *text);

// Deletes one value, or with a null or empty name the section with every key
// below it. Result as winpref_set.
bool winpref_delete(const char *section, const char *name);

// Deletes the subkey name below parent and everything under it. 0, or 1010
// (bad key) for an empty or missing name.
int winpref_delete_tree(const char *parent, const char *name);

// Holds back the writes and deletes that follow until the matching
// winpref_batch_end, which stores them in one rewrite of the settings file.
void winpref_batch_begin();
void winpref_batch_end();
