// Estimation matrices as ordinary labelled matrices, and the constraint
// subcommands of the matrix command.
//
// The current estimation results keep their coefficients, variance and
// constraints as the estimation-class (kind 5) matrices "_b", "VCE" and
// "Cns", with the coefficient labels in the stripe "colnames" (kind 49).
// emat_materialise makes one of them (or any other kind-5 matrix) the
// global scratch "<mat1>" with row and column labels, as e(b), e(V),
// e(Cns) and get() show them. matrix dispCns shows the constraints of the
// results (with r, as r() macros), matrix makeCns builds e(Cns) from a
// matrix or from numbered constraints.
#pragma once
#include <cstdint>

struct cns_request;

// "<mat1>" holds the estimation matrix name with labels (work: matsize x
// matsize doubles). 0; 301 without results, 908, 950, 111 ("matrix NAME
// not found", "matrix e(Cns) not found").
int emat_materialise(const char *name, double *work);
// Labels of a materialised coefficient or variance matrix: n elements of
// "colnames" for the rows and/or columns. 0, or a code.
int emat_stripes(bool rows, bool cols, int32_t n);
// Labels of a materialised constraint matrix: rows r1.., columns the
// coefficient names and "_r" (in the equation "_Cns" when the coefficients
// have equations).
int cns_apply_colnames();
// The residual variance of regression-type results (the sixth double of the
// kind-5 record "regress"); false when there is no such record.
bool reg_residual_variance(double *out);
// The residual degrees of freedom of the same record (its 64-bit integer
// after the fourteen leading doubles); false without the record.
bool reg_residual_df(int64_t *out);

// The request for the constraints of the current results: 0, 9501 (a class
// without constraints), 9502 (no "colnames"), 9503 (no "_b").
int cns_request_init(cns_request *req);
// matrix dispCns: with a text buffer the rows become r() results.
int cns_dispcns(int32_t state, char *text_buffer);
// matrix makeCns with the rest of the line.
int cns_makecns(int32_t state, const char *text);
int makecns_from_numbers(const char *spec, char *scratch);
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
