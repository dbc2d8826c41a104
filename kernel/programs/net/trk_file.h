// The tracking file korva.trk of an ado folder: per installed package its
// site, package file name, date, serial, description lines and installed
// files, after a six-line header whose first line counts installations.
// It is replaced safely through next.trk and backup.trk in the same
// folder. Lines are written with CR LF; "f" lines carry the file's ado
// subfolder, "/" and its name, and are read with "/" or "\".
#pragma once

#include "kernel/programs/net/pkg_files.h"
#include "kernel/interp/core/files/textline_reader.h"

// Opens the folder's korva.trk for line reading; true when it cannot be
// opened.
bool trk_open(textline_reader *reader, const char *folder);
// Creates a new file at path (it must not exist) with the six header lines
// and the given counter. 0, 603 or 699 after the message.
int trk_write_header(const char *path, int serial);
// Appends one entry to an open writer; with qualify each "f" line gets the
// file's ado subfolder in front of its name. A failed write leaves the
// writer failed, which its close reports.
void trk_write_entry(textline_reader *writer, const pkg_desc *pkg, bool qualify);
// Copies korva.trk to next.trk with the counter raised by one, the new
// value in *serial. 0, 1 on Break, or a return code after its message.
int trk_copy_bump(const char *trk_path, const char *next_path, int *serial);
// Adds an entry for a package being installed into folder, its serial set
// to the new counter. 0 or a return code after its message.
int trk_add_entry(const char *folder, pkg_desc *pkg);
// Whether a file of the entry numbered entry may be deleted when that
// entry goes: 0 yes, -1 no (another entry lists it, in any letter case, or
// the tracking file cannot be read), -2 the file is not there.
int trk_file_shared(const char *folder, const char *file, int entry);
// Removes an installed package (its entry number set): deletes its files
// that no other entry lists and rewrites the tracking file without it. A
// recorded path that is absolute or has a ".." component is never deleted.
// 0 or a return code after its message.
int trk_remove_entry(const pkg_desc *pkg, const char *folder);
// Moves source to destination: with replace an existing destination is
// replaced (rename), without it the move fails when the destination
// exists. 0, or 699 (nothing printed).
int file_move(const char *source, const char *destination, bool replace);
