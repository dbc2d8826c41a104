// The ado-path and the system folders. The ado-path is the text of the
// global macro S_ADO: folders separated by ";", each possibly a folder word
// (KORVA, UPDATES, BASE, SITE, PLUS, PERSONAL, OLDPLACE) or beginning with
// "~". A file is looked for in each folder and in the folder's subfolder
// named after the file's first letter (or its kind). File names are
// case-sensitive: a file is found only in the case the lookup forms.
#pragma once
#include <cstddef>
#include <string>

#include "kernel/interp/core/files/path_rules.h"

constexpr size_t SYSDIR_MAX = 5311;          // bytes of one system folder
constexpr size_t ADOPATH_TEXT_MAX = 5400;    // bytes of the ado-path text read
constexpr const char ADOPATH_DEFAULT[] = "BASE;SITE;.;PERSONAL;PLUS;OLDPLACE";

// The seven system folders, each ending in "/" once set, and the values
// the system-file search reads at start-up.
struct sysdir_state {
    std::string korva, updates, base, site, plus, personal, oldplace;
    std::string startup_adopath;   // the ado-path until the S_ADO macro exists
    std::string env_path;          // PATH, read at start-up
    std::string env_home;          // the home folder, read at start-up
    bool macro_ready = false;      // the S_ADO macro has been set up
    int init_rc = -1;              // result of adopath_init; -1 before it ran
};
extern sysdir_state sysdirs;

// The ado-path text: the S_ADO macro, or before it exists (with
// startup_ok) the start-up default. False when there is none.
bool adopath_text(std::string &out, bool startup_ok);
// The next folder token of an ado-path text into token (PATH_BUF_SIZE
// bytes); the position after it, or null at the end of the path or when
// the token is longer than 5,156 bytes less reserve.
const char *adopath_next(const char *pos, size_t reserve, char *token);
// The folder that a folder word (KORVA, UPDATES, BASE, SITE, PLUS,
// PERSONAL, OLDPLACE) stands for, or null when w is no folder word.
std::string *sysdir_of_word(const char *w);
// Replaces a folder word by its folder; any other non-empty token gets "/"
// appended unless it ends in one. 0, or 2 when it would not fit.
int sysdir_expand(char *token, size_t size = PATH_BUF_SIZE);
// True when the n-th existing file (from 1) of the walk is found; path_out
// (PATH_BUF_SIZE bytes) holds its path.
bool adopath_find(const char *file, const char *ext, int n, char *path_out);
// True when the last adopath_find could not try a file for want of a file
// descriptor (the process's limit reached): a file not found may be there.
bool adopath_short_of_descriptors();
// adopath_find(name, none, 1, name): the name becomes the full path.
bool adopath_find_first(char *name);
bool adopath_find_literal(const char *file, char *path_out);
// The first existing file of that name in an ado-path folder or in its
// "resource" subfolder; path_out (PATH_BUF_SIZE bytes) holds its path.
bool adopath_find_resource(const char *file, char *path_out);
bool help_find_along_adopath(const char *name, char *path_out);
bool adopath_find_profile(char *name);
// The system-file search outside the ado-path; name becomes the path found.
bool sysfile_find(char *name, int installation_first);
// Makes a relative path absolute in place; URLs are left alone. 0, or 2
// when the result would not fit size bytes (the path unchanged).
int path_make_absolute(char *path, size_t size = PATH_BUF_SIZE);
// The display form of a path, as the recent-files list and the dataset
// commands show it: src loses a trailing double quote in place, a leading
// one is skipped, and the rest, unless it is an http:// or https://
// address, is made absolute. dst holds at least PATH_BUF_SIZE bytes.
void path_display_form(char *dst, char *src);
