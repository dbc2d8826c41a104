// Matrix routines of the vector-autoregression variance commands.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/var/var_matlib.h"

#include <climits>
#include <cstdio>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/output/text/disp.h"

namespace {

// Provides dense matrix arithmetic on handles, plus lookup, temporary matrices and option reading
// for the variance commands. The arithmetic routines write into an output the caller has already
// allocated, and they check shapes before touching a cell, so a mismatch leaves the output as it
// was. Failures print a message and return a nonzero code for the caller to pass on; success is 0.
// For symmetric outputs skip_cell leaves out the upper triangle.
constexpr uint8_t LEVEL_ERROR = 3;

// Symmetric outputs are written on their lower triangle only.
bool skip_cell(const matrix_handle *out, int32_t i, int32_t j) { return out->storage == MAT_SYMMETRIC && j > i; }

bool shape_is(const matrix_handle *h, int32_t r, int32_t c) { return h->rows == r && h->cols == c; }

}  // namespace

int fevd_dim_error(const char *name)
{
    // The name is escaped so that its characters print literally instead of being read as markup.
    disp_kmcl_at(LEVEL_ERROR, "{p 0 4 2}" + kmcl_escape(name) + "\ndoes not have the correct dimensions{p_end}\n");
    return err_report(503);
}

int var_alloc_error(const char *name, int32_t er, int32_t ec, int32_t r, int32_t c)
{
    std::string t = "{p 0 4 2}" + kmcl_escape(name) + " improperly allocated";
    if (er == r || ec == c) {
        t += "\n";
    } else {
        char buf[160];
        std::snprintf(buf, sizeof buf, ":  expected\n%d by %d; received %d by %d", er, ec, r, c);
        t += buf;
    }
    t += "{p_end}\n";
    disp_kmcl_at(LEVEL_ERROR, t);
    return err_report(503);
}

int var_error_line(const std::string &text, int code)
{
    disp_text_at(LEVEL_ERROR, text + "\n");
    return err_report(code);
}

// out has to be a different matrix from A and B: cells are written while later cells still read
// the inputs, and nothing here checks for that.
int var_matmul(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out)
{
    if (A->cols != B->rows)
        return var_error_line("matrices not conformable, matrix product cannot be computed", 503);
    if (!shape_is(out, A->rows, B->cols)) return fevd_dim_error("output of matrix product");
    for (int32_t i = 0; i < A->rows; ++i)
        for (int32_t j = 0; j < B->cols; ++j) {
            if (skip_cell(out, i, j)) continue;
            double s = 0;
            for (int32_t l = 0; l < A->cols; ++l) s += mat_el(A, i, l) * mat_el(B, l, j);
            mat_put_el(out, i, j, s);
        }
    return 0;
}

// Forms A W B' in two passes, with W B' held in work. For a 2 by 3 A, W is 3 by 3, B is 2 by 3,
// work is 3 by 2 and out is 2 by 2.
int var_quadform(const matrix_handle *A, const matrix_handle *W, const matrix_handle *B, const matrix_handle *work,
                 const matrix_handle *out)
{
    const int32_t c = A->cols, r = A->rows;
    if (!shape_is(W, c, c)) return fevd_dim_error("weight matrix in quadratic form");
    if (!shape_is(B, r, c)) return fevd_dim_error("third matrix in quadratic form");
    if (!shape_is(work, c, r)) return fevd_dim_error("work matrix for quadratic form");
    if (!shape_is(out, r, r)) return fevd_dim_error("output matrix for quadratic form");
    for (int32_t i = 0; i < c; ++i)
        for (int32_t j = 0; j < r; ++j) {
            if (skip_cell(work, i, j)) continue;
            double s = 0;
            // B is read as (j, l), which gives its transpose without building one.
            for (int32_t l = 0; l < c; ++l) s += mat_el(W, i, l) * mat_el(B, j, l);
            mat_put_el(work, i, j, s);
        }
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < r; ++j) {
            // A symmetric out receives the lower triangle only, which describes the whole result
            // when the product is symmetric, as with B equal to A and a symmetric W.
            if (skip_cell(out, i, j)) continue;
            double s = 0;
            for (int32_t l = 0; l < c; ++l) s += mat_el(A, i, l) * mat_el(work, l, j);
            mat_put_el(out, i, j, s);
        }
    return 0;
}

// Each cell of A becomes a block the size of B. For rows [1 2] and [3 4] the result is [3 4 6 8];
// the 6 comes from j = 1, l = 0 and lands in column 1 * 2 + 0 = 2.
int var_kron(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out)
{
    const int32_t er = A->rows * B->rows, ec = A->cols * B->cols;
    if (!shape_is(out, er, ec)) return var_alloc_error("space for kroneker product", er, ec, out->rows, out->cols);
    for (int32_t i = 0; i < A->rows; ++i)
        for (int32_t j = 0; j < A->cols; ++j) {
            const double a = mat_el(A, i, j);
            for (int32_t k = 0; k < B->rows; ++k)
                for (int32_t l = 0; l < B->cols; ++l) {
                    const int32_t r = i * B->rows + k, c = j * B->cols + l;
                    if (!skip_cell(out, r, c)) mat_put_el(out, r, c, a * mat_el(B, k, l));
                }
        }
    return 0;
}

void var_fill(const matrix_handle *M, double x)
{
    for (int32_t i = 0; i < M->rows; ++i)
        for (int32_t j = 0; j < M->cols; ++j)
            if (!skip_cell(M, i, j)) mat_put_el(M, i, j, x);
}

// out may be A itself, because each cell depends only on the same cell of the input. fevdstd_run
// scales in place this way.
int var_scale(const matrix_handle *A, double x, const matrix_handle *out)
{
    if (!shape_is(out, A->rows, A->cols)) {
        disp_text_at(LEVEL_ERROR, "output matrix not conformable\n    scalar times matrix cannot be computed\n");
        return err_report(503);
    }
    for (int32_t i = 0; i < A->rows; ++i)
        for (int32_t j = 0; j < A->cols; ++j)
            if (!skip_cell(out, i, j)) mat_put_el(out, i, j, x * mat_el(A, i, j));
    return 0;
}

// Computes A + sign * B, so -1 subtracts. out may be A or B, and the two names serve only the
// error messages.
int var_add(const matrix_handle *A, const matrix_handle *B, const matrix_handle *out, double sign,
            const char *second_name, const char *out_name)
{
    if (!shape_is(B, A->rows, A->cols)) return fevd_dim_error(second_name);
    if (!shape_is(out, A->rows, A->cols)) return fevd_dim_error(out_name);
    for (int32_t i = 0; i < A->rows; ++i)
        for (int32_t j = 0; j < A->cols; ++j)
            if (!skip_cell(out, i, j)) mat_put_el(out, i, j, mat_el(A, i, j) + sign * mat_el(B, i, j));
    return 0;
}

// Computes x Y' by pairing rows with rows, so it is the column counts that have to agree. out has
// to be separate from both inputs.
int var_mul_transpose(const matrix_handle *x, const matrix_handle *Y, const matrix_handle *out)
{
    if (x->cols != Y->cols)
        return var_error_line("matrices not conformable\n    matrix product with transpose cannot be computed", 503);
    if (!shape_is(out, x->rows, Y->rows)) return fevd_dim_error("output matrix of product with transpose");
    for (int32_t i = 0; i < x->rows; ++i)
        for (int32_t j = 0; j < Y->rows; ++j) {
            if (skip_cell(out, i, j)) continue;
            double s = 0;
            for (int32_t l = 0; l < x->cols; ++l) s += mat_el(x, i, l) * mat_el(Y, j, l);
            mat_put_el(out, i, j, s);
        }
    return 0;
}

// Computes x W y' for row vectors, putting W y' in work first. x and y may be the same matrix,
// since neither is written, but work has to be separate. result is set only on success.
int var_scalar_quadform(const matrix_handle *x, const matrix_handle *W, const matrix_handle *y,
                        const matrix_handle *work, double *result)
{
    if (x->rows != 1) return var_error_line("first matrix in quadratic form is not a vector", 503);
    const int32_t n = x->cols;
    if (!shape_is(W, n, n)) return fevd_dim_error("weight matrix in scalar quadratic form");
    if (!shape_is(y, 1, n)) return fevd_dim_error("third matrix in scalar quadratic form");
    if (!shape_is(work, n, 1)) return fevd_dim_error("work matrix for scalar quadratic form");
    for (int32_t i = 0; i < n; ++i) {
        double s = 0;
        for (int32_t l = 0; l < n; ++l) s += mat_el(W, i, l) * mat_el(y, 0, l);
        mat_put_el(work, i, 0, s);
    }
    double s = 0;
    for (int32_t l = 0; l < n; ++l) s += mat_el(x, 0, l) * mat_el(work, l, 0);
    *result = s;
    return 0;
}

// Switches the current matrix class to global as a side effect, and the setting stays after the
// call.
int var_lookup(const std::string &name, matrix_handle *h)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return mat_find_checked(name.c_str(), h);
}

int var_workset::create(const std::string &name, int32_t rows, int32_t cols)
{
    matrix_handle h;
    const int rc = mat_create_global(&h, name.c_str(), MAT_FULL, rows, cols);
    // Recorded only on success, so the destructor never drops a matrix under a name this set
    // failed to create.
    if (rc == 0) created.push_back(name);
    return rc;
}

// Runs on every way out of the owner's scope, so early error returns need no cleanup of their own.
// Handles to these matrices must not be used afterwards.
var_workset::~var_workset()
{
    for (const std::string &n : created) mat_drop_global(n.c_str());
}

// An absent option and an empty one both give an empty string, so callers cannot tell them apart.
std::string var_name_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int min)
{
    // Room for 128 bytes and the terminator; the first byte is cleared so that the buffer starts
    // as a valid empty string.
    char buf[129];
    buf[0] = 0;
    const char *got = opt_string_arg(tok, sc, name, min, buf, sizeof buf, 1);
    return got ? std::string(buf) : std::string();
}

// VAR_INT_MISSING is handed over as the default, so callers have to test for it before using the
// number.
int var_int_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int min)
{
    return opt_int_arg(tok, sc, name, min, VAR_INT_MISSING);
}
