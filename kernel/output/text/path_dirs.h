// Making and removing folders by UTF-8 path: one folder, a folder with its
// missing parents, and the removal of one empty folder. The installers, the
// update and the folder commands use them. Only "/" separates folders.
// Each routine prints nothing and returns 0 on success, 1 on failure.
#pragma once

// One folder is made by ustr_mkdir (kernel/expr/unicode/ustr_convert.h).

// Creates the folder path (a final "/" is ignored; "/" alone fails). With
// make_writable the folder is then made readable, writable and searchable
// by its owner. A folder that already exists counts as a failure.
int path_make_dir(const char *path, int make_writable);

// Creates the folder path and every missing parent, parents first, each
// made writable. A path whose folders all exist already fails, since the
// last creation fails.
int textwin_shortcut_copy(const char *path);

// Removes the empty folder path (a final "/" is ignored; "/" alone fails
// without touching the file system).
int path_remove_dir(const char *path);
