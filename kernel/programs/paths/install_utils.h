// Routines the package commands and the update share: copying a text file
// with CR LF line ends, testing that a folder can be written, and the
// folder lock that keeps two installations out of one folder. The lock is
// the file "locked" in the folder; the caller unlocks by deleting it with
// file_unlink and ignores the outcome.
#pragma once

// Copies a text file (or URL) line by line to a new file, every line end
// written as CR LF (a last line without one gains it). 0; 601 source not
// readable; 603 target not writable (an existing target is not replaced);
// 692 read error; 699 write error; each with its message; 1 when Break
// ended the reading (no message).
int copytextfile(const char *source, const char *target);

// Creates, writes and deletes a probe file "empty<n>" (the first n from 1
// to 499 whose name is free) in the folder. 0 when the folder can be
// written, else 603 with "cannot write in directory <folder>" when verbose.
int dir_check_writable(const char *folder, int verbose);

// Locks the folder for an installation: tests that it can be written
// (with create set, makes it and its parents first), then creates the lock
// file anew. 0 with the lock held; 603 not writable; 689 locked already
// (the file is left as it is); 603 when the lock file cannot be created.
int install_lock(const char *folder, int create);
