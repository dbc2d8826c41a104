// Checks that a picture file can be read whole before a document library
// that cannot survive a damaged file is given it: libharu hands PNG files
// to libpng without an error return, and libpng then ends the process on
// the first damaged row.
#pragma once
#include <cstddef>
#include <string>

// True when the bytes are a PNG image that libpng decodes whole (every
// row of every pass); false for anything else, with libpng's reason in
// *why when given. Never ends the process.
bool img_png_reads_whole(const unsigned char *bytes, size_t n, std::string *why = nullptr);
// The same for a file; false too when it cannot be read.
bool img_png_file_reads_whole(const std::string &path, std::string *why = nullptr);
// True when the name ends in ".png" (any letter case).
bool img_is_png_name(const std::string &path);
