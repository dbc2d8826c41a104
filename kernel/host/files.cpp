// The desktop's entries to file names and the kernel's folders.
#include "include/korva/host/files.h"

#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/core/files/path_helpers.h"

int host_file_split_path(const char *path, char *dir, char *file) { return path_split(path, dir, file); }

int host_file_list_bcal(std::vector<std::string> &names) { return adopath_list_bcal(names); }

int host_file_unlink(const char *path) { return file_unlink(path); }
