// net install and net get: a package's files, listed by its .pkg file on
// the current site, are all downloaded first and compared with the files
// already at their destinations; then either the conflicts are listed and
// nothing is written, or the files are placed. Installable files go to
// the ado folder (each in its ado subfolder) and are recorded in korva.trk
// under the folder lock; ancillary files go to the other folder (by
// default the current folder) and are not recorded.
#pragma once
#include <cstddef>

#include "kernel/programs/net/pkg_files.h"

// The body of net install (install 1) and net get (install 0), reading
// the rest of the command line. 0 or a return code.
int net_install(int install);
// Downloads every file of the package to a temporary file. 0 or a code.
int pkg_download(pkg_desc *pkg);
// Rewrites download i with CR LF line ends into a new temporary file.
int pkg_text_convert(pkg_desc *pkg, int i);
// The destination of a file of the given kind (1 installable).
void pkg_dest_path(char *out, const char *ado, const char *other, const char *name, int kind);
// Compares the downloads with the files at their destinations: 0, 602,
// 1 on Break or another code.
int pkg_conflicts(pkg_desc *pkg, bool replace, bool force);
// Prints one conflicting file (the heading before the first).
void pkg_conflict_line(const char *path, bool replace, bool first);
// Takes the lock, updates korva.trk and places the files. 0 or a code.
int pkg_install_files(pkg_desc *pkg);
// Creates and checks the destination folders. 0 or a code.
int pkg_make_dirs(const pkg_desc *pkg, const char *ado, const char *other);
// Copies the downloads of one kind into place. 0 or a code.
int pkg_place_files(const char *folder, pkg_desc *pkg, int kind);
// 0 when both files hold the same bytes, -1 when they differ (or skip is
// set), a positive code when either cannot be opened.
int file_compare(const char *a, const char *b, bool skip);
// A package name with ".pkg" appended unless it has an extension (a final
// "." is dropped instead). name holds at least 5,287 bytes.
void pkg_name_default_ext(char *name);
// The name of temporary download n.
void pkg_temp_path(char *out, int n);
