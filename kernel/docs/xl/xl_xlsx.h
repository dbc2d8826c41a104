// .xlsx files of the workbook model: the writer puts the parts (workbook,
// styles, shared strings, sheets with columns, rows, merges and gridlines)
// into a zip archive through minizip; the reader takes them apart with
// minizip and the package's XML reader.
#pragma once
#include <cstdint>
#include <string>

struct xl_book;

// Writes the book to path: the archive is made beside it and renamed over
// it, so a failed save leaves an existing file as it was. 0, or 1 with the
// reason in *err.
int xl_xlsx_save(const xl_book *b, const char *path, std::string *err);
// Reads path into b (made anew); 0, or 1 with the reason in *err and b
// left as an empty workbook.
int xl_xlsx_load(xl_book *b, const char *path, std::string *err);

// The same for .xls (BIFF8) files through libgsf's compound files; BIFF5
// files load (b->biff5 set) and cannot be saved (the reason holds "BIFF5").
int xl_xls_save(const xl_book *b, const char *path, std::string *err);
int xl_xls_load(xl_book *b, const char *path, std::string *err);

// The records of a BIFF workbook stream (the compound file's "Workbook" or
// "Book" stream) into b, which holds an empty workbook of the .xls kind;
// 0, or 1 with the reason in *err (b then partly filled).
int xl_xls_parse_stream(xl_book *b, const std::string &stream, bool biff5, std::string *err);
// The shared-string part and one sheet part of an .xlsx workbook (bytes
// as they are in the archive, unpacked) into b, an empty workbook of the
// .xlsx kind, as its one sheet; 0, or 1 with the reason in *err.
int xl_xlsx_parse_parts(xl_book *b, const std::string &shared_strings, const std::string &sheet, std::string *err);

// Column letters of a 0-based column ("A", "Z", "AA") and the A1 label of
// a cell.
void xl_col_name(int32_t col, std::string *out);
// Parses an A1-style reference ("$B$7" accepted); false when it is none.
bool xl_parse_ref(const char *s, int32_t *row, int32_t *col);

// The kind of picture bytes: 0 png, 1 jpeg, 2 gif, -1 none of them; the
// size in pixels when the header gives it (else 0).
int32_t xl_picture_kind(const std::string &bytes, int32_t *width, int32_t *height);
