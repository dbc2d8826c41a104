// Showing matrices: the built-in listing of matrix list (version 10 and
// earlier), the "matrices:" section of result listings, ereturn display and
// matrix mlout.
#pragma once
#include <cstdint>

struct matrix_handle;

int mat_list_cmd();
// The version of a "matrix list" that the kernel handed to the listing
// program (which lists through the version-10 listing): the results named
// under that version (e(Cns) from 11 on) stay visible to the listing. 0
// outside such a hand-over.
extern int mat_list_handover_version;
// The local-macro kind of the program level that ran that "matrix list"
// (-1 outside a hand-over): a return() reference names the pending results
// of that program, not of the listing program one level below it.
extern int mat_list_handover_local_kind;
// One matrix: shown name and stored name (class-qualified), its view, the
// listing switches, the title (may be empty) and the display format.
int mat_list_body(const char *shown, const char *stored, const matrix_handle *h, int header, int names,
                  int blank, int half, int dotz, const char *title, const char *format);
// The "matrices:" section of the listing of a result class: matrices whose
// stored-result attribute equals attribute, names right-aligned in width.
int mat_dir_list(int width, int class_kind, int32_t attribute);
int eret_display_cmd();
int mat_mlout_cmd();
