// File-system helpers for the kernel's file layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Walks the tree below path depth first without following symbolic links
// and calls remove_file for every entry that is not a directory (a symbolic
// link is handed over as itself, never its target); each directory is
// removed after its contents. 0 when everything went, else the errno of
// the first failure (the walk goes on past failures).
int plat_remove_tree(const char *path, int (*remove_file)(const char *name));
// 1 when path names a directory (symbolic links followed), else 0.
int plat_is_dir(const char *path);
// True when path names something that is there and is no regular file (a
// FIFO, a device, a socket, a folder; symbolic links followed). Nothing is
// opened, so it is asked of a write's target as well as of a file to read.
bool plat_irregular(const char *path);
// True when path is a regular file that opens for reading (symbolic links
// followed), asked without waiting. For names handed to a library that
// opens them blocking, where a FIFO would wait for a writer.
bool plat_regular_readable(const char *path);
// 1 when path opens for reading, else 0. The open does not wait: a FIFO
// without a writer counts as opening.
int plat_file_opens(const char *path);
// Opens path for reading as a file that is read whole: opened without
// waiting (a FIFO without a writer does not hold the caller), then made
// blocking again. The descriptor of a regular file; -1 when the open fails
// (errno set); -2 when path is no regular file (a FIFO, a device, a socket
// or a folder, symbolic links followed), nothing left open. With update
// the file is opened for reading and writing.
int plat_open_regular(const char *path, bool update = false);
// Opens path for reading without waiting: the descriptor (made blocking
// again); -1 when the open fails (errno set); -2 when path is a FIFO, a
// device or a socket (symbolic links followed), which is not kept open: a
// FIFO's open would wait for a writer, and a device such as /dev/zero
// never ends. A folder opens as it does.
int plat_open_no_special(const char *path);

// Reading that a stop request can end: the descriptor is waited for in
// steps of 100 ms, and stop (may be null) is asked before every read and
// between the steps, so that a pipe, a FIFO or a device that sends nothing
// does not hold the caller. Returns the bytes read, 0 at the end, -1 after
// a failed read (errno set), -2 when stop said so.
long plat_read_stoppable(int fd, void *buf, unsigned long n, bool (*stop)());
// Opens path for reading. A FIFO is opened without waiting for a writer
// and then waited for in steps, asking stop, until a writer has sent bytes
// or come and gone; the descriptor then reads as usual (blocking). The
// descriptor, -1 when the open fails (errno set), -2 when stop said so.
int plat_open_read_stoppable(const char *path, bool (*stop)());

// The whole file into text. A missing file reads as empty (true); false when
// it exists but cannot be read, or is no regular file (it is not waited
// for). With no_follow a symbolic link is refused. A file of more than max
// bytes is not read: false with errno EOVERFLOW (its size is checked before
// anything is held, and the read stops past max should it grow meanwhile).
bool plat_read_file(const std::string &path, std::string &text, bool no_follow = false, size_t max = SIZE_MAX);
// Makes dir and its missing parents with the given mode; 0, or 1 when a
// folder cannot be made (or a non-folder is in the way).
int plat_make_dirs(const std::string &dir, unsigned mode);
// Replaces path by text atomically: written to a new file of mode 0600 in
// dir, synced, then renamed over path. 0, or 1 with path unchanged and
// errno telling why (ENOSPC or EFBIG for a full disk, say).
int plat_write_file_atomic(const std::string &dir, const std::string &path, const std::string &text);
// Tries a write lock on an existing file and drops it at once: 0 when it
// could be had, 1 when another process holds a lock on the file, -1 when
// the file does not exist or cannot be opened for writing.
int plat_file_write_locked(const char *path);
// The bytes an unprivileged writer may still put on the file system that
// holds the open folder (or file) dirfd. 0, or the errno of the failure.
int plat_free_bytes(int dirfd, uint64_t *bytes);
