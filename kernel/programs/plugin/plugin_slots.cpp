// Plug-in slots for the output stream, the window system, formatting, the
// command line, macros, scalars, global matrices and numeric functions.
#include "kernel/programs/plugin/plugin_slots.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/results/scalars.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/vlab_format.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int NAME_ERR = 198;

// ---- output and the window system --------------------------------------------------

int display_kmcl(const char *text)
{
    if (!text)
        return 0;
    return disp_kmcl(text);
}

int display(const char *text)
{
    if (!text)
        return 0;
    return disp_text_nostyle(text);
}

void flush() { disp_flush(); }

void set_style(int level)
{
    if (level < 0 || level > 4)
        return;
    interp.output_level = (uint8_t)level;
    disp_set_style();
}

int display_error(const char *text)
{
    if (!text)
        return 0;
    return disp_error_kmcl(text);
}

// The typed line passes through the command-line buffer; the running
// command's line and its parse position are put back afterwards, so that
// the plug-in can still read its own arguments.
int read_line(char *buf, int maxlen)
{
    if (!buf || maxlen < 1 || !interp.cmdline)
        return 0;
    const size_t kept = std::strlen(interp.cmdline) + 1;
    std::vector<char> line(interp.cmdline, interp.cmdline + kept);
    parse_save where;
    parse_ctx_save(&interp.parse, &where);

    int64_t capacity = std::min<int64_t>(maxlen, (int64_t)interp.line_cap);
    console_read_line(capacity, 0, 0, 0);
    size_t n = strnlen(interp.cmdline, (size_t)maxlen - 1);
    while (n > 0 && interp.cmdline[n - 1] == ' ')
        --n;
    std::memcpy(buf, interp.cmdline, n);
    buf[n] = '\0';

    std::memcpy(interp.cmdline, line.data(), kept);
    parse_ctx_restore(&interp.parse, &where);
    return n == 0 ? 1 : 0;
}

int poll_now()
{
    win_pump_pending(0);
    return interp.break_flag;
}

// ---- formatting and names ------------------------------------------------------------

char *format(char *buf, const char *fmt, double x)
{
    if (!buf)
        return nullptr;
    if (!fmt) {
        buf[0] = '\0';
        return buf;
    }
    return dfmt_number_field(buf, KORVA_PG_FORMAT_BUF, fmt, x);
}

char *format_labeled(char *buf, const char *fmt, double x, const vlab_set *set)
{
    if (!buf)
        return nullptr;
    if (!fmt) {
        buf[0] = '\0';
        return buf;
    }
    return dfmt_value_labeled_field(buf, KORVA_PG_FORMAT_BUF, fmt, x, set);
}

char *next_token(char *buf, int kind)
{
    if (!buf)
        return nullptr;
    const char *set = kind == 1 ? TOK_SEP_COMMAND : kind == 2 ? TOK_SEP_STRING : kind == 3 ? SYNTAX_SEP_NUM : nullptr;
    if (!set || !interp.parse.position) {
        buf[0] = '\0';
        return buf;
    }
    const char *t = tok_next(&interp.parse, set);
    const size_t n = strnlen(t, KORVA_PG_TOKEN_BUF - 1);
    std::memcpy(buf, t, n);
    buf[n] = '\0';
    return buf;
}

// ---- macros and scalars ----------------------------------------------------------------

int macro_store(const char *name, const char *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    return mac_store(name, value);
}

int macro_fetch(const char *name, char *buf, int size)
{
    if (!buf || size < 1 || pg_name_check(name))
        return NAME_ERR;
    mac_fetch(name, buf, (size_t)size);
    return 0;
}

int scalar_fetch(const char *name, double *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    double v = 0;
    if (int rc = scalar_get_num(name, &v, false))
        return rc;
    *value = v;
    return 0;
}

int scalar_store_ptr(const char *name, const double *value)
{
    if (!value || pg_name_check(name))
        return NAME_ERR;
    return scalar_define_num(name, *value);
}

int scalar_store(const char *name, double x)
{
    if (pg_name_check(name))
        return NAME_ERR;
    return scalar_define_num(name, x);
}

// ---- global matrices -----------------------------------------------------------------

// The global matrix of that name; false when the name fails the rule or no
// such matrix exists.
bool global_matrix(const char *name, matrix_handle *h)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    *h = matrix_handle{};
    if (pg_name_check(name))
        return false;
    return mat_lookup(name, h) != nullptr;
}

bool full_or_symmetric(const matrix_handle &h)
{
    return h.storage == MAT_FULL || h.storage == MAT_SYMMETRIC;
}

bool inside(const matrix_handle &h, int64_t row, int64_t col)
{
    return row >= 0 && col >= 0 && row < h.rows && col < h.cols;
}

int matrix_store(const char *name, int symmetric, const double *src, int stride, int r0, int r1, int c0, int c1)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!src || pg_name_check(name))
        return NAME_ERR;
    if (symmetric != 0 && symmetric != 1)
        return 9997;
    // The block must lie inside rows of stride elements.
    if (r0 < 0 || c0 < 0 || r1 < r0 || c1 < c0 || stride <= c1)
        return 9999;
    matrix_handle h;
    if (int rc = mat_create_global(&h, name, symmetric ? MAT_SYMMETRIC : MAT_FULL, r1 - r0 + 1, c1 - c0 + 1))
        return rc;
    if (!mat_store(name, symmetric ? MAT_SYMMETRIC : MAT_FULL, src, stride, r0, r1, c0, c1))
        return 9999;
    return 0;
}

int matrix_copy(const char *name, double *dst, int stride)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!dst || pg_name_check(name))
        return NAME_ERR;
    matrix_handle h;
    if (!mat_lookup(name, &h))
        return 0;
    if (stride < 1 || mat_copy_out(name, dst, stride))
        return 9999;
    return 0;
}

void matrix_info(const char *name, int info[4])
{
    if (!info)
        return;
    info[0] = info[1] = info[2] = info[3] = 0;
    matrix_handle h;
    if (!name || !global_matrix(name, &h))
        return;
    info[0] = h.storage == MAT_FULL ? 0 : h.storage == MAT_SYMMETRIC ? 1 : -1;
    info[1] = h.entries;
    info[2] = h.rows;
    info[3] = h.cols;
}

int matrix_cols(const char *name)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !full_or_symmetric(h))
        return 0;
    return h.cols;
}

int matrix_rows(const char *name)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !full_or_symmetric(h))
        return 0;
    return h.rows;
}

// The checks of the element slots 43 and 44: the name, a global matrix of
// full or symmetric storage, and (i, j) inside it. 0 with h filled, or
// 198, 111, 498, 503.
int checked_element(const char *name, int i, int j, matrix_handle *h)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (pg_name_check(name))
        return NAME_ERR;
    if (!mat_lookup(name, h))
        return 111;
    if (!full_or_symmetric(*h))
        return 498;
    if (!inside(*h, (int64_t)i - 1, (int64_t)j - 1))
        return 503;
    return 0;
}

int matrix_el(const char *name, int i, int j, double *value)
{
    if (!value)
        return NAME_ERR;
    matrix_handle h;
    if (int rc = checked_element(name, i, j, &h))
        return rc;
    *value = mat_el(&h, i - 1, j - 1);
    return 0;
}

int matrix_el0(const char *name, int row, int col, double *value)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!value || pg_name_check(name))
        return NAME_ERR;
    matrix_handle h;
    const bool found = mat_lookup(name, &h) != nullptr;
    if (found && !full_or_symmetric(h))
        return 9999;
    if (!found || !inside(h, row, col)) {
        *value = MISS;
        return 0;
    }
    *value = mat_el(&h, row, col);
    return 0;
}

int matrix_el_fast(const char *name, int i, int j, double *value)
{
    if (!value)
        return 0;
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !inside(h, (int64_t)i - 1, (int64_t)j - 1)) {
        *value = MISS;
        return 0;
    }
    *value = mat_el(&h, i - 1, j - 1);
    return 0;
}

// Majors 1 and 2: the one stored element of a symmetric pair serves both
// (i, j) and (j, i); other storage than full or symmetric stores nothing.
int element_store_v2(const matrix_handle &h, int i, int j, double x)
{
    if (full_or_symmetric(h))
        mat_put_el(&h, i - 1, j - 1, x);
    return 0;
}

// Major 3: only (i, j) changes, so a symmetric matrix (off the diagonal) or
// one of another storage is made full first.
int element_store_v3(const char *name, const matrix_handle &h, int i, int j, double x)
{
    if (h.storage == MAT_FULL || (h.storage == MAT_SYMMETRIC && i == j)) {
        mat_put_el(&h, i - 1, j - 1, x);
        return 0;
    }
    const size_t ms = (size_t)std::max(ksettings.matsize, 1);
    double *scratch = static_cast<double *>(mem_alloc(ms * ms * sizeof(double)));
    if (!scratch)
        return err_report(909);
    const int rc = mat_make_full(name, scratch);
    mem_free(scratch);
    if (rc)
        return rc;
    matrix_handle full;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_lookup(name, &full) || full.storage != MAT_FULL || !inside(full, (int64_t)i - 1, (int64_t)j - 1))
        return 0;
    mat_put_el(&full, i - 1, j - 1, x);
    return 0;
}

int matrix_store_el_checked(const char *name, int i, int j, double x, int major)
{
    matrix_handle h;
    if (int rc = checked_element(name, i, j, &h))
        return rc;
    return major == 3 ? element_store_v3(name, h, i, j, x) : element_store_v2(h, i, j, x);
}

int matrix_store_el_fast_any(const char *name, int i, int j, double x, int major)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !inside(h, (int64_t)i - 1, (int64_t)j - 1))
        return 0;
    return major == 3 ? element_store_v3(name, h, i, j, x) : element_store_v2(h, i, j, x);
}

int matrix_store_el(const char *name, int i, int j, double x) { return matrix_store_el_checked(name, i, j, x, 2); }
int matrix_store_el_v3(const char *name, int i, int j, double x) { return matrix_store_el_checked(name, i, j, x, 3); }
int matrix_store_el_fast(const char *name, int i, int j, double x) { return matrix_store_el_fast_any(name, i, j, x, 2); }
int matrix_store_el_fast_v3(const char *name, int i, int j, double x)
{
    return matrix_store_el_fast_any(name, i, j, x, 3);
}

// ---- numeric functions -----------------------------------------------------------------

int is_missing(double x) { return x >= MISS ? 1 : 0; }
double round_to(double x, double unit) { return bif_round(x, unit); }
double square_root(double x) { return sf_sqrt(x); }
double power(double x, double y) { return bif_pow(x, y); }
double natural_log(double x) { return sf_log(x); }
double exponential(double x) { return bif_exp(x); }
double uniform() { return bif_uniform0(); }

}  // namespace

int pg_name_check(const char *name)
{
    if (!name || !*name)
        return NAME_ERR;
    static const char refused[] = "\\'\"!@#$%^&*()-+=[]{}:;,~<>?/|.";
    static_assert(sizeof refused == 31, "thirty characters are refused in names");
    if (std::strpbrk(name, refused))
        return NAME_ERR;
    if (ustr_len(name, -1) > 32)
        return NAME_ERR;
    return 0;
}

void pg_fill_other_slots(pg_callbacks *t, int major)
{
    t->pg_display_kmcl = display_kmcl;
    t->pg_display = display;
    t->pg_flush = flush;
    t->pg_set_style = set_style;
    t->pg_read_line = read_line;
    t->pg_poll = interp_poll_break;
    t->pg_poll_now = poll_now;
    t->pg_format = format;
    t->pg_format_labeled = format_labeled;
    t->pg_next_token = next_token;
    t->pg_macro_store = macro_store;
    t->pg_macro_fetch = macro_fetch;
    t->pg_scalar_fetch = scalar_fetch;
    t->pg_scalar_store_ptr = scalar_store_ptr;
    t->pg_matrix_store = matrix_store;
    t->pg_matrix_copy = matrix_copy;
    t->pg_matrix_info = matrix_info;
    t->pg_matrix_el0 = matrix_el0;
    t->pg_is_missing = is_missing;
    t->pg_round = round_to;
    t->pg_sqrt = square_root;
    t->pg_pow = power;
    t->pg_ln = natural_log;
    t->pg_exp = exponential;
    t->pg_uniform = uniform;
    t->pg_display_error = display_error;
    t->pg_matrix_el = matrix_el;
    t->pg_matrix_store_el = major == 3 ? matrix_store_el_v3 : matrix_store_el;
    t->pg_matrix_el_fast = matrix_el_fast;
    t->pg_matrix_store_el_fast = major == 3 ? matrix_store_el_fast_v3 : matrix_store_el_fast;
    t->pg_matrix_cols = matrix_cols;
    t->pg_matrix_rows = matrix_rows;
    t->pg_scalar_store = scalar_store;
}

void pg_callbacks_fill(pg_callbacks *t, int major, int minor)
{
    std::memset(t, 0, sizeof *t);
    pg_fill_other_slots(t, major);
    pg_fill_data_slots(t, major);
    t->pg_matsize.value = ksettings.matsize;
    t->pg_missing = MISS;
    t->pg_break = &interp.break_flag;
    t->pg_version.major = (int16_t)major;
    t->pg_version.minor = (int16_t)minor;
}
