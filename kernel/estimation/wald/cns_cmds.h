// The constraint subcommands of the current estimation results: matrix
// dispCns shows the constraints (with r, as r() macros), matrix makeCns
// builds e(Cns) from a matrix or from numbered constraints.
#pragma once
#include <cstdint>

struct cns_request;

// The request for the constraints of the current results: 0, 9501 (a class
// without constraints), 9502 (no "colnames"), 9503 (no "_b").
int cns_request_init(cns_request *req);
// matrix dispCns: with a text buffer the rows become r() results.
int cns_dispcns(int32_t state, char *text_buffer);
// matrix makeCns with the rest of the line.
int cns_makecns(int32_t state, const char *text);
int makecns_from_numbers(const char *list, char *scratch);
// Appends the rows of one stored constraint to "Cns".
int cns_from_text(const char *text);
// The rows of one constraint text appended through a prepared request:
// an equation between two linear expressions or a term form; an empty
// text adds nothing, an unrecognised one is 198.
int cns_apply_text(cns_request *req, const char *text);

// The matrix subcommands (the rest of the line is read from the command
// line).
int mat_dispcns_cmd();
int mat_makecns_cmd();
