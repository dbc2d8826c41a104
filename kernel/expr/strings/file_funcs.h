// The file functions of expressions: fileread() reads a whole file into a
// string, filewrite() writes one, fileexists() tests for a file and
// filereaderror() decodes the error a failed read left in its result.
// They open files through the kernel's file layer with its messages off and
// never stop an evaluation: a failed read gives "fileread() error " and the
// return code as its text, a failed write a negative return code.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// Write modes of filewrite().
enum : int {
    FILEWRITE_NEW = 0,      // a new file only (-602 when it exists)
    FILEWRITE_REPLACE = 1,  // replace an existing file
    FILEWRITE_APPEND = 2,   // append, creating the file when absent
};

// The file's bytes as a binary value, an empty text for an empty file, or
// the read-error text; null only when memory ran out.
strval bif_fileread(int k, strval f);
// The file position after writing (the bytes written, or the file's new
// length when appending), or a negative return code. A replacement is
// written beside the old file and renamed over it once complete, so a
// failed write leaves the old file as it was (-691).
double bif_filewrite(strval f, strval s, int mode);
// The mode of filewrite(f, s, r): 1 replace, 2 append, anything else new.
int filewrite_mode(double r);
// 1 when the path exists and is not a directory, else 0.
double bif_fileexists(strval f);
// The return code held in a read-error text, else 0.
double bif_filereaderror(strval s);
