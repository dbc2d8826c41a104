// The installed update level of the installation.
#pragma once
#include <cstddef>

// The date text of the installed update level (the first line of the file
// "update" in the installation folder) into buffer, "(none)" when that file
// cannot be read; returns buffer.
char *update_dir_path(char *buffer, size_t size);
