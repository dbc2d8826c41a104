// File-system helpers for the kernel's file layer.
#pragma once

// Walks the tree below path depth first without following symbolic links
// and calls remove_file for every entry that is not a directory (a symbolic
// link is handed over as itself, never its target); each directory is
// removed after its contents. 0 when everything went, else the errno of
// the first failure (the walk goes on past failures).
int plat_remove_tree(const char *path, int (*remove_file)(const char *name));
// 1 when path names a directory (symbolic links followed), else 0.
int plat_is_dir(const char *path);
// 1 when path opens for reading, else 0.
int plat_file_opens(const char *path);
