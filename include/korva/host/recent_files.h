// The recent-files lists kept in the settings file: every file the user
// opens interactively, and datasets and path diagrams besides, most recent
// first (kernel/winhost/window/recent_files.h).
#pragma once
#include <string>

// Most entries each list keeps.
constexpr int RECENT_FILES_MAX = 20;
// Settings sections of the lists: every file; datasets (".dta") and path
// diagrams (".krsem") besides.
inline constexpr char RECENT_FILES_KEY[] = "Recent_Files";
inline constexpr char RECENT_DATASETS_KEY[] = "Recent_Datasets";
inline constexpr char RECENT_DIAGRAMS_KEY[] = "Recent_PathDiagrams";

// Adds a file to the recent-files list by the recording level: -2 never
// records, any other negative level always, a level n of 0 or more only
// outside programs at a do-file nesting depth of at most n.
void host_recent_file_note(const char *path, int rlevel);
// Whether the path names a temporary file (its extension, blanks trimmed,
// is ".tmp" in any case), which no recent list keeps.
bool host_recent_file_is_tmp(const std::string &path);
// The entries of one list (empty when none or when the settings file cannot
// be read); replaces one list with count entries (empty ones skipped): 0,
// or the settings store's code.
void host_recent_files_read(const char *key, std::string out[RECENT_FILES_MAX], int *count);
int host_recent_files_write(const char *key, const std::string *entries, int count);
