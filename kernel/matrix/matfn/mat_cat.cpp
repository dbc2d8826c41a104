// matrix cat: a new global matrix joined from global matrices side by side
// (",", or nothing between two names) and in bands one below another ("\"),
// each piece optionally transposed ("'"), with the pieces' row and column
// names.
//
// The work area is complete when every band spans the width; a band in
// progress is narrower. A backslash is taken only when the area is
// complete; a comma then widens the whole result, and in a band in
// progress it extends the band.
#include "kernel/matrix/matfn/mat_cat.h"

#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

namespace {

const char WORK_NAME[] = "|";

struct cat_area {
    double *buf = nullptr;
    int64_t ms = 0;
    ms_stripe *rows = nullptr;   // the result's names as they are collected
    ms_stripe *cols = nullptr;
    int32_t rows_done = 0;       // rows of the completed bands
    int32_t rows_total = 0;      // every row placed so far
    int32_t band_cols = 0;       // how far the band in progress is filled
    int32_t width = 0;
    int32_t pieces = 0;
    bool complete() const { return rows_done == rows_total && band_cols == width; }
};

// Copies the piece (transposed when asked) to (r0, c0) of the buffer.
int place(cat_area *w, const matrix_handle &h, bool transposed, int32_t r0, int32_t c0)
{
    const int32_t e = transposed ? h.cols : h.rows, f = transposed ? h.rows : h.cols;
    if (r0 + e > w->ms || c0 + f > w->ms) return err_report(908);
    for (int32_t i = 0; i < e; ++i) {
        for (int32_t j = 0; j < f; ++j)
            w->buf[(r0 + i) * w->ms + c0 + j] = transposed ? mat_el(&h, j, i) : mat_el(&h, i, j);
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
    }
    return 0;
}

int append_names(ms_stripe *to, const char *piece, int kind, int32_t n)
{
    return ms_copy_range(to, ms_find_stripe(piece, kind), 0, n, 0);
}

// Places one piece; backslash: it follows "\".
int add_piece(cat_area *w, const std::string &name, bool transposed, bool backslash)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name.c_str(), &h) || h.rows == 0 || h.cols == 0 || !ms_find_stripe(name.c_str(), 10) ||
        !ms_find_stripe(name.c_str(), 11))
        return mat_not_found(name.c_str());
    const int32_t e = transposed ? h.cols : h.rows, f = transposed ? h.rows : h.cols;
    const int row_kind = transposed ? 11 : 10, col_kind = transposed ? 10 : 11;
    if (w->pieces++ == 0) {
        if (e > w->ms || f > w->ms) return err_report(908);
        if (int rc = place(w, h, transposed, 0, 0)) return rc;
        if (int rc = append_names(w->rows, name.c_str(), row_kind, e)) return rc;
        if (int rc = append_names(w->cols, name.c_str(), col_kind, f)) return rc;
        w->rows_done = w->rows_total = e;
        w->band_cols = w->width = f;
        return 0;
    }
    if (w->complete()) {
        if (backslash) {
            if (f > w->width) return err_report(503);
            if (int rc = place(w, h, transposed, w->rows_total, 0)) return rc;
            if (int rc = append_names(w->rows, name.c_str(), row_kind, e)) return rc;
            w->band_cols = f;
            w->rows_total += e;
            if (f == w->width) w->rows_done = w->rows_total;
            return 0;
        }
        if (e != w->rows_total) return err_report(503);
        if (int rc = place(w, h, transposed, 0, w->width)) return rc;
        if (int rc = append_names(w->cols, name.c_str(), col_kind, f)) return rc;
        w->band_cols += f;
        w->width += f;
        return 0;
    }
    if (backslash || e != w->rows_total - w->rows_done || w->band_cols + f > w->width) return err_report(503);
    if (int rc = place(w, h, transposed, w->rows_done, w->band_cols)) return rc;
    w->band_cols += f;
    if (w->band_cols == w->width) w->rows_done = w->rows_total;
    return 0;
}

int run(cat_area *w, const std::string &target)
{
    parse_ctx *tok = &interp.parse;
    bool backslash = false;
    std::string word = tok_next(tok, TOK_SEP_COMMAND);
    for (;;) {
        if (word.empty() || word == "," || word == "\\" || word == "'") return err_report(198);
        if (int rc = name_check(word.c_str(), true)) return rc;
        std::string next = tok_next(tok, TOK_SEP_COMMAND);
        bool transposed = false;
        if (next == "'") {
            transposed = true;
            next = tok_next(tok, TOK_SEP_COMMAND);
        }
        if (int rc = add_piece(w, word, transposed, backslash)) return rc;
        if (next.empty()) break;
        backslash = next == "\\";
        if (next == "," || next == "\\") word = tok_next(tok, TOK_SEP_COMMAND);
        else word = next;
    }
    if (w->pieces == 0) return err_report(198);
    if (!w->complete()) return err_report(503);
    // Only now does the old matrix go, so a piece may be the result itself.
    mat_drop_global(target.c_str());
    if (!mat_store(target.c_str(), MAT_FULL, w->buf, w->ms, 0, w->rows_total - 1, 0, w->width - 1)) return 950;
    ms_stripe *rs = ms_create_for_matrix(target.c_str(), MAT_CLASS_GLOBAL, 0, w->rows_total);
    ms_stripe *cs = rs ? ms_create_for_matrix(target.c_str(), MAT_CLASS_GLOBAL, 1, w->width) : nullptr;
    if (!cs || ms_copy_range(rs, w->rows, 0, w->rows_total, 0) || ms_copy_range(cs, w->cols, 0, w->width, 0)) {
        mat_drop_global(target.c_str());
        return 950;
    }
    return 0;
}

}  // namespace

int mat_cat_cmd()
{
    parse_ctx *tok = &interp.parse;
    const std::string target = tok_next(tok, TOK_SEP_COMMAND);
    if (int rc = name_check(target.c_str(), true)) return rc;
    if (int rc = name_check_reserved(target.c_str())) return rc;
    if (tok_next(tok, TOK_SEP_COMMAND) != std::string("=")) return err_report(198);
    cat_area w;
    w.ms = ksettings.matsize;
    w.buf = static_cast<double *>(mem_alloc(static_cast<size_t>(w.ms * w.ms) * sizeof(double)));
    ms_drop(WORK_NAME, 10, 0);
    ms_drop(WORK_NAME, 11, 0);
    w.rows = w.buf ? ms_create(WORK_NAME, 10, static_cast<int32_t>(w.ms)) : nullptr;
    w.cols = w.rows ? ms_create(WORK_NAME, 11, static_cast<int32_t>(w.ms)) : nullptr;
    int rc = w.cols ? run(&w, target) : err_report(909);
    ms_drop(WORK_NAME, 10, 0);
    ms_drop(WORK_NAME, 11, 0);
    mem_free(w.buf);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
