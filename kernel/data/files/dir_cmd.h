// dir (ls) lists the entries of a folder, erase (rm) deletes one file, and
// datatimer is the internal timing loop that stores a value into a variable
// many times.
#pragma once

// The listing of dir for the folder and pattern already resolved; 0, or 1
// when Break was pressed.
int dir_list(const char *folder, const char *pattern, bool wide);
// The size column of a listing entry: 7 characters.
void dir_size_text(char out[16], unsigned long long bytes, bool folder);
