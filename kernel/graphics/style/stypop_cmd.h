// stypop populate|clear|stylefile: style catalogues for programs and the
// file of one style.
#pragma once

int cmd_stypop(int);
// Finds the file of a style: bit 1 it exists, bit 2 it may be written;
// path receives its path or the empty text.
int style_file_locate(const char *kind, const char *name, char *path);
