// Text routines on file names and memory sizes shared by the file, package
// and settings commands. On Linux only "/" separates folders (as in
// path_rules.h); results go to caller buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernel/interp/core/files/maker_sites.h"

// n as "%llu", or as whole gibibytes, mebibytes or kibibytes ("%llu%c")
// when an exact multiple of 1,024. buffer holds at least 24 bytes.
char *format_bytes_kmg(char *buffer, uint64_t n);

// A memory amount: digits, an optional "." and one to three digits, an
// optional unit letter k, m or g (either case); without a letter the
// default unit applies and a fraction is invalid. True when invalid.
bool parse_bytes_kmg(uint64_t *out, const char *text, uint64_t default_unit);

// Digits only (blanks around allowed), fitting 64 bits. True when invalid.
bool parse_uint_text(uint64_t *out, const char *text);

// Splits a path (or URL) into its folder and file name; either buffer may be
// null (each at least as large as the path). Returns the folder's length;
// 0 for a plain name when a file buffer was given.
int path_split(const char *path, char *dir, char *file);

// The part after the last "/" (the whole text without one).
const char *path_basename(const char *path);

// "CD" (after an optional opening quote) becomes the mount point of the
// first CD-ROM file system, else "/media/cdrom/". text holds at least
// 5,296 bytes. Returns 0.
int path_drive_alias(char *text);

// "KORVA" alone or followed by "/" (after an optional opening quote)
// becomes the maker's web address with the rest appended. 0 when replaced,
// 1 otherwise. text holds at least 5,296 bytes.
int path_site_alias(char *text);

// The extension (with its dot) within the last lookback - 1 characters of
// name, stopping at a separator; empty when none. Returns dest.
char *file_extension(char *dest, const char *name, int lookback);

// True for the text file kinds (extension compared exactly, case included).
bool file_kind_text(const char *name);
// True for the kinds a package may install.
bool file_kind_installable(const char *name);
