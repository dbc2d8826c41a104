// The recent-files list: files the user opens interactively, most recent
// first, kept in the settings file so that they survive the session (the
// display form of their paths, path_display_form, is in
// kernel/interp/core/files/adopath.h). The terminal host has no main window, so the window title that
// goes with these on a windowed host is not kept.
#pragma once
#include <cstddef>
#include <string>

// The most entries a list keeps and the settings sections of the lists,
// which the desktop's door holds.
#include "include/korva/host/recent_files.h"

// Adds path to the recent-files list by the recording level: -2 never
// records, any other negative level always, a level n of 0 or more only
// outside programs at a do-file nesting depth of at most n. Nothing is
// recorded in batch mode, and no temporary file (recent_file_is_tmp).
void recent_file_note(const char *path, int rlevel);

// Whether the path names a temporary file, which no recent list keeps: the
// text from its last "." to the end, white space trimmed at both ends, is
// ".tmp" in any case. False without a ".".
bool recent_file_is_tmp(const std::string &path);

// The entries of one list, most recent first (empty when none or when the
// settings file cannot be read).
void recent_files_read(const char *key, std::string out[RECENT_FILES_MAX], int *count);

// Replaces one list with count entries, most recent first (at most
// RECENT_FILES_MAX; empty entries skipped). 0, or the settings store's code.
int recent_files_write(const char *key, const std::string *entries, int count);

// window menu add_recentfiles: the rest of the line after the two words,
// a path and optionally ", rlevel(#)". 0, or the code of a missing path.
int recent_files_cmd();
