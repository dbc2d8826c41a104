// File names and the kernel's folders, as the desktop's dialogs use them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Splits a path (or URL) into its folder and file name; either buffer may
// be null (each at least as large as the path). The folder's length; 0 for
// a plain name when a file buffer was given.
int host_file_split_path(const char *path, char *dir, char *file);
// The names (without extension) of the business calendar files on the
// ado-path, sorted, each once; their number.
int host_file_list_bcal(std::vector<std::string> &names);

// Removes a file by the kernel's rules for removing files; 0, else non-zero.
int host_file_unlink(const char *path);
// Bytes of the kernel's path buffers, the terminating NUL included.
constexpr int HOST_PATH_MAX = 5312;
// Makes a folder current ("~/" expanded); unless quiet, prints the new
// folder, or that it cannot change to it. folder holds HOST_PATH_MAX
// bytes and receives, on success, the folder the system reports. 0, or 170.
int host_file_chdir(char *folder, int quiet);
// The current folder into buffer (HOST_PATH_MAX bytes); null when it
// cannot be read.
char *host_file_getcwd(char *buffer);
// Installs the file associations of the program's file kinds again;
// false when that failed.
bool host_file_assoc_reset();
// The installation's folder ("" when unknown).
std::string host_file_install_dir();
// folder and relative joined into out (size bytes): 0, or 2 when the result
// would not fit.
int host_file_join(char *out, const char *folder, const char *relative, size_t size);

// The path is a URL or begins with "/" or "~" (not relative to a folder).
bool host_file_path_absolute(const char *path);
// The kernel opens the name as a URL (a web file, never a local one).
bool host_file_is_url(const char *path);
// The path with a leading "~" or "~user" turned into that home folder, as
// every file the kernel opens is; any other path (or one whose home is
// unknown) as it is. The desktop opens, lists or makes a folder only by
// such a path.
std::string host_file_local_path(const std::string &path);

// ---- the files the desktop opens itself -----------------------------------
// A file a user names (chosen, typed, dropped, kept in a recent list) that
// the desktop reads or writes itself is held to the kernel's rule: nothing
// is opened in a way that waits, and a name that is no regular file is
// refused with the kernel's sentence.
// True when the local path is there and is no regular file (a FIFO, a
// device, a socket, a folder; symbolic links followed); nothing is opened.
bool host_file_irregular(const char *path);
// Opens the local path for reading when it is a regular file, without
// waiting: the descriptor; -1 when it cannot be opened (errno set); -2 when
// it is no regular file, nothing left open.
int host_file_open_regular(const char *path);
// 1 when the local path opens for reading, asked without waiting (a FIFO
// without a writer counts as opening), else 0.
int host_file_opens(const char *path);
// The kernel's sentence for a name that is no regular file: "file NAME is
// not a regular file".
std::string host_file_not_regular_text(const char *name);
// ---- the graph editor's recordings ---------------------------------------
// The folder that a folder word (KORVA, UPDATES, BASE, SITE, PLUS,
// PERSONAL, OLDPLACE) stands for, as sysdir shows it (PERSONAL begins
// with "~/"); "" when the text is no folder word.
std::string host_file_system_dir(const char *word);
