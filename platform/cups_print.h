// Printing through CUPS: a file sent to the default destination of the
// CUPS server, or to a destination named by the user's print dialog. Text
// printing and graph printing share it.
#pragma once
#include <string>

// True when the CUPS server names a default destination (false also when
// no server can be reached).
bool plat_print_have_default();
// Sends the file to the default destination as one job; 0 when the job was
// taken, 1 when there is no default destination, 2 when the job was
// refused (error holds the server's reason).
int plat_print_file(const char *path, const char *title, std::string *error);
// The same for a named destination; a null or empty name is the default.
bool plat_print_have_dest(const char *dest);
int plat_print_file_to(const char *path, const char *title, const char *dest, std::string *error);
