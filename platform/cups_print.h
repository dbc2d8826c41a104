// Printing through CUPS: a PostScript file sent to the default destination
// of the CUPS server. Text printing and graph printing share it.
#pragma once
#include <string>

// True when the CUPS server names a default destination (false also when
// no server can be reached).
bool plat_print_have_default();
// Sends the file to the default destination as one job; 0 when the job was
// taken, 1 when there is no default destination, 2 when the job was
// refused (error holds the server's reason).
int plat_print_file(const char *path, const char *title, std::string *error);
