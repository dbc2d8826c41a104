// The evaluator loop: one pass over the code words of a compiled program.
#include "kernel/expr/vm/expr_vm.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/expr/vm/by_values.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/compile/expr_fvterm.h"
#include "kernel/expr/expr_services.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/funcs/rng_builtins.h"
#include "kernel/expr/strings/str_repeat.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/numfmt.h"

expr_vm_state expr_vm;

namespace {

constexpr double MISS = 0x1p1023;
constexpr double SUBSCRIPT_MAX = 1099511627775.0;  // 2^40 - 1

inline bool is_miss(double x) { return !(x < MISS); }


// Operand of a comparison: infinity, NaN and any value past the doubles'
// range that is no missing code read as ".", and below version 8
// every missing value reads as ".".
inline double cmp_operand(double x, bool old_missing)
{
    x = double_result_clean(x);
    if (old_missing && !(x < MISS)) return MISS;
    return x;
}

// Text of a string value copied into one of the frame's text buffers.
inline const char *as_text(char *buf, strval v)
{
    return strval_copy_n(buf, v, EXPR_TEXT_BUF);
}

// The same for a reader that leaves the text as it is: a text value that
// the copy would not cut is read in place (a text value ends with its NUL).
inline const char *text_to_read(char *buf, strval v)
{
    if (strval_type(v) == STRVAL_TEXT && strval_length(v) < EXPR_TEXT_BUF) return strval_data(v);
    return as_text(buf, v);
}

inline int compare_str(strval a, strval b)
{
    if (strval_is_short(a) && strval_is_short(b)) return std::strcmp(a + 1, b + 1);
    return strval_order(a, b);
}

// A pool copy of a short value; null when memory ran out.
inline strval copy_short(int k, strval v)
{
    const size_t n = std::strlen(v + 1);
    strval t = strval_take(k);
    if (t) std::memcpy(t + 1, v + 1, n + 1);
    return t;
}

// A str# cell or a short literal read in place: a shared text value (the
// release leaves it alone) whose payload is the cell's or the literal's own
// bytes. Only a cell whose text ends before the cell does is read this way,
// so that the payload ends with its NUL as every text value's does. A run
// makes at most EXPR_CELL_VIEWS of them (each read has its own, as values
// move down the stack), on its own stack frame: a view that is the run's
// result is copied before the run returns it.
constexpr int EXPR_CELL_VIEWS = 16;
struct cell_view {
    gso_header h;
    const char *payload;
};

inline strval view_cell(cell_view *c, const char *cell, size_t n)
{
    c->h.type = GSO_TEXT;
    c->h.style = GSO_STYLE_BLOCK;
    c->h.flags = GSO_FLAG_BORROWED;
    c->h.unused = 0;
    c->h.storlen = static_cast<int32_t>(n + 1);
    c->payload = cell;
    return reinterpret_cast<strval>(c);
}

// The n bytes of a text as a short value; null when memory ran out.
inline strval copy_text(int k, const char *bytes, size_t n)
{
    strval t = strval_take(k);
    if (!t) return nullptr;
    std::memcpy(t + 1, bytes, n);
    t[1 + n] = 0;
    return t;
}

// A run's result that is one of its cell views, made a value of its own.
inline strval own_result(int k, strval v, const cell_view *views, int nviews)
{
    const cell_view *c = reinterpret_cast<const cell_view *>(v);
    if (c < views || c >= views + nviews) return v;
    return copy_text(k, c->payload, static_cast<size_t>(c->h.storlen - 1));
}

// A new short or long text value of the given bytes; null when memory ran out.
strval new_text(int k, const char *t, size_t n)
{
    return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(n) + 1, t);
}

// The widest date format rendered straight into a short value's block.
constexpr int32_t DATE_IN_BLOCK = 1024;

// string(x) and string(x, fmt): x rendered with the format while the
// decimal-comma setting is off, leading blanks dropped, at most 2,045 bytes.
// The text is made in a buffer of the call's own and the setting is
// switched off for this thread alone, so threads may render at once.
strval render_number(int k, double x, const char *format, const date_format *date = nullptr)
{
    const uint8_t saved = numfmt_point_only;
    numfmt_point_only = 1;
    // A date format whose texts are at most its width or 711 bytes (nine
    // for each of at most 79 codes), a width that leaves the text short:
    // the text is made in the value's own block, with no copy.
    if (date && !double_is_missing(x) && date->width <= DATE_IN_BLOCK && date->explicit_width <= DATE_IN_BLOCK) {
        strval t = strval_take(k);
        if (t) {
            char *r = dfmt_datetime(t + 1, date, x == 0 ? 0.0 : x);
            if (*r == ' ') {
                const char *b = r;
                while (*b == ' ') ++b;
                std::memmove(r, b, std::strlen(b) + 1);
            }
        }
        numfmt_point_only = saved;
        return t;
    }
    char buf[DFMT_BUFFER];
    const char *r;
    if (date && !double_is_missing(x)) {
        // The kept parse of a date format: what dfmt_number renders a
        // number by such a format with.
        r = dfmt_datetime(buf, date, x == 0 ? 0.0 : x);
    } else {
        r = dfmt_number_into(buf, format, x, 0);
    }
    numfmt_point_only = saved;
    while (*r == ' ') ++r;
    size_t n = std::strlen(r);
    if (n > static_cast<size_t>(STRVAL_SHORT_MAX)) n = STRVAL_SHORT_MAX;
    return new_text(k, r, n);
}

// Whether string(x, fmt) is given an invalid format. The format is most
// often the same text at every observation: the last text checked and its
// answer are kept (per thread) so that it is parsed once, and so is the
// parse of a date format (other than a business-calendar one, whose parse
// loads its calendar), which *date then names (null for other formats).
struct format_check {
    char text[48];
    size_t len = sizeof text;  // sizeof text: nothing kept
    bool bad = false;
    bool dated = false;        // date holds the text's parse
    date_format date;
};
thread_local format_check last_format;

// The parse that dfmt_number would render by: a text that reads as a date
// format after "%" and a justification, other than %tb.
bool date_parse_of(const char *t, date_format *f)
{
    const char *q = t[0] == '%' ? t + 1 : t;
    if (*q == '-' || *q == '~') ++q;
    if (*q != 'd' && *q != 't') return false;
    if (q[0] == 't' && q[1] == 'b') return false;
    return dfmt_parse(f, t) == 0 && f->type != 'b';
}

bool format_invalid(const char *t, const date_format **date)
{
    format_check &c = last_format;
    size_t n = 0;
    while (n < c.len && t[n] && t[n] == c.text[n]) ++n;
    if (n == c.len && !t[n]) {
        *date = c.dated ? &c.date : nullptr;
        return c.bad;
    }
    n += std::strlen(t + n);
    fmt_spec fmt_rec;
    const bool bad = fmt_parse(t, 1, &fmt_rec);
    *date = nullptr;
    if (n < sizeof c.text) {
        std::memcpy(c.text, t, n);
        c.len = n;
        c.bad = bad;
        c.dated = !bad && date_parse_of(t, &c.date);
        if (c.dated) *date = &c.date;
    }
    return bad;
}

}  // namespace

int expr_string_handler(expr_frame *f, const int32_t *operands)
{
    const int pool = f->e->pool_id;
    const double x = *f->n--;
    if (operands[0] == 1) {
        strval r = render_number(pool, x, "%9.0g");
        if (!r) return 1;
        *++f->s = r;
        return 0;
    }
    const char *t = text_to_read(f->text1, *f->s);
    const date_format *date = nullptr;
    strval r = format_invalid(t, &date) ? strval_take(pool) : render_number(pool, x, t, date);
    if (!r) return 1;
    strval_free(pool, *f->s);
    *f->s = r;
    return 0;
}

int expr_builtin_register(int32_t op, expr_builtin fn)
{
    if (op < 1 || op > EOP_MAX_CODE) return 198;
    expr_vm.builtins[op] = fn;
    return 0;
}

void expr_builtins_ready()
{
    // Threads of a parallel region may all meet their first built-in at
    // once: one of them fills the table, the others wait until it is full.
    static std::once_flag once;
    std::call_once(once, [] {
        expr_builtins_install();
        expr_vm.installed.store(true, std::memory_order_release);
    });
}

double expr_cell_number(int v, int64_t obs)
{
    const dsa_store *st = dsa_sys.cur;
    return dsa_cell_number(st->typ[v - 1], dsa_cell_at(st, v, static_cast<uint64_t>(obs)));
}

namespace {

// The observation an explicit subscript names, or -1 when it lies outside
// the by-group window or past the records the dataset has (a window left
// from an earlier dataset must not lead a read out of the store).
inline int64_t subscript_obs(const compiled_expr *e, double s)
{
    if (!(s >= -SUBSCRIPT_MAX && s <= SUBSCRIPT_MAX)) return -1;
    int64_t t = static_cast<int64_t>(s);
    if (t < 1) return -1;
    int64_t o = e->group_first + t - 1;
    if (o > e->group_last || o < 1 || !dsa_sys.cur || static_cast<uint64_t>(o) > dsa_nobs(dsa_sys.cur)) return -1;
    return o;
}

// Calls the handler of a built-in, installing the table on first need.
inline int call_builtin(expr_frame *f, int32_t op, const int32_t *operands)
{
    const expr_builtin fn = expr_builtin_of(op);
    // A program names only built-ins of the function table, so a missing
    // handler means that table and this build disagree: stop the run
    // rather than leave the stacks unbalanced.
    if (!fn) return 133;
    return fn(f, operands);
}

// The operator text of a string literal (none for a negative index).
void op_text(const compiled_expr *e, int32_t lit, char *dst)
{
    dst[0] = '\0';
    if (lit >= 0) strval_copy_n(dst, e->strlits[lit], EXPR_FVTERM_OP);
}

// The term of a factor-variable instruction decoded into the evaluating
// thread's own record; *ip is left on its last operand word.
void decode_fvterm(const compiled_expr *e, int32_t op, const int32_t *code, int32_t *ip, expr_fvterm *t)
{
    std::memset(t, 0, sizeof *t);
    switch (op) {
    case EOP_FV_VAR:
        t->kind = 0;
        t->omit = 1;
        op_text(e, code[++*ip], t->cont[0].op);
        t->cont[0].var = code[++*ip];
        t->ncont = 1;
        break;
    case EOP_FV_LEVEL:
        t->kind = 1;
        t->fac[0].level = static_cast<int32_t>(e->numlits[code[++*ip]]);
        t->base[0] = static_cast<uint8_t>(code[++*ip]);
        t->omit = static_cast<uint8_t>(code[++*ip]);
        op_text(e, code[++*ip], t->fac[0].op);
        t->fac[0].var = code[++*ip];
        t->nfacs = 1;
        break;
    default: {
        t->kind = 3;
        t->omit = static_cast<uint8_t>(code[++*ip]);
        t->nfacs = code[++*ip];
        for (int k = 0; k < t->nfacs; ++k) {
            t->fac[k].level = static_cast<int32_t>(e->numlits[code[++*ip]]);
            t->base[k] = static_cast<uint8_t>(code[++*ip]);
            t->facomit[k] = static_cast<uint8_t>(code[++*ip]);
            op_text(e, code[++*ip], t->fac[k].op);
            t->fac[k].var = code[++*ip];
        }
        t->ncont = code[++*ip];
        for (int k = 0; k < t->ncont; ++k) {
            t->contomit[k] = static_cast<uint8_t>(code[++*ip]);
            op_text(e, code[++*ip], t->cont[k].op);
            t->cont[k].var = code[++*ip];
        }
        break;
    }
    }
}

}  // namespace

namespace {

// Variable v at observation obs as EOP_NVAR pushes it. Doubles, the common
// case, are read straight from the segment.
inline double read_number(const dsa_store *st, int v, int64_t obs, const char *record = nullptr)
{
    if (st->typ[v - 1] == ST_DOUBLE) {
        double x;
        const char *cell = record ? record + st->off[v - 1] : dsa_cell_at(st, v, static_cast<uint64_t>(obs));
        std::memcpy(&x, cell, sizeof x);
        return x;
    }
    return expr_cell_number(v, obs);
}

// The length of the text of a str# cell of width w (up to its first NUL):
// eight bytes at a time, the last eight read again from the cell's end, so
// that no byte outside the cell is read.
inline size_t cell_text_len(const char *cell, size_t w)
{
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
#if defined(__SSE2__)
    if (w >= 16) {
        // Sixteen bytes at a time, the last sixteen again from the end.
        const __m128i nul = _mm_setzero_si128();
        size_t i = 0;
        for (; i + 16 <= w; i += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cell + i));
            const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, nul)));
            if (m) return i + static_cast<size_t>(__builtin_ctz(m));
        }
        if (i == w) return w;
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cell + w - 16));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, nul)));
        return m ? w - 16 + static_cast<size_t>(__builtin_ctz(m)) : w;
    }
#endif
    if (w < 8) {
        size_t n = 0;
        while (n < w && cell[n]) ++n;
        return n;
    }
    size_t i = 0;
    uint64_t x, zero;
    for (; i + 8 <= w; i += 8) {
        std::memcpy(&x, cell + i, sizeof x);
        zero = (x - ONES) & ~x & HIGHS;
        if (zero) return i + (__builtin_ctzll(zero) >> 3);
    }
    if (i == w) return w;
    std::memcpy(&x, cell + w - 8, sizeof x);
    zero = (x - ONES) & ~x & HIGHS;
    return zero ? w - 8 + (__builtin_ctzll(zero) >> 3) : w;
}

// String variable v at observation o as EOP_SVAR pushes it into *out: a
// str# cell read in place (a view from views[*nviews] while there are
// some) or copied, any other type through the cell readers. Returns 0, or
// the code that stops the run (*out then holds nothing to release).
inline __attribute__((always_inline)) int read_string(int pool, const dsa_store *st, int v, int64_t o, cell_view *views, int *nviews, strval *out, const char *record = nullptr)
{
    const storage_type type = st->typ[v - 1];
    if (storage_type_is_str(type)) {
        const char *cell = record ? record + st->off[v - 1] : dsa_cell_at(st, v, static_cast<uint64_t>(o));
        const size_t len = cell_text_len(cell, type);
        if (len < type && *nviews < EXPR_CELL_VIEWS) {
            *out = view_cell(&views[(*nviews)++], cell, len);
            return 0;
        }
        *out = copy_text(pool, cell, len);
        return *out ? 0 : 1;
    }
    int rc = 0;
    strval t = dsa_get_str_tmp(pool, v, static_cast<uint64_t>(o), &rc);
    if (rc) {
        strval_free(pool, t);
        *out = nullptr;
        return rc;
    }
    *out = t;
    return 0;
}

// The stacks, the handlers' frame and the views of one run, kept from run to
// run by a caller that evaluates many observations.
struct run_space {
    double nstack[EXPR_N_STACK + 1];
    strval sstack[EXPR_S_STACK + 1];
    char mstack[EXPR_M_STACK + 1][EXPR_M_SLOT];
    expr_frame f;
    cell_view views[EXPR_CELL_VIEWS];
};

// One run of the program for observation obs on the space w. With
// Borrow, a string result that is one of the run's views is delivered as
// it is (valid until the next run on w) instead of as a copy. Without
// Present, obs is no record of the dataset (a dataset without
// observations, where a bare name means observation 1): every read at the
// current observation gives the missing value of its kind, "." or "".
template <bool Borrow, bool Present = true>
inline __attribute__((always_inline)) void run_once(compiled_expr *e, int64_t obs, run_space &w,
                                                    double *numeric_out, strval *value_out)
{
    double *const nstack = w.nstack;
    strval *const sstack = w.sstack;
    char(*const mstack)[EXPR_M_SLOT] = w.mstack;
    expr_frame &f = w.f;
    f.e = e;
    f.obs = obs;
    cell_view *const views = w.views;
    int nviews = 0;

    // Stack pointers address the top entry; entry 0 of each array is a
    // guard so that "empty" is a valid address.
    double *n = nstack;
    strval *s = sstack;
    char(*m)[EXPR_M_SLOT] = mstack;
    sstack[0] = nullptr;

    if (obs == e->range_first)
        for (int k = 0; k <= e->sum_last && k < EXPR_MAX_SUMS; ++k) e->sum_acc[k] = 0.0;

    const int32_t *code = e->code;
    const int32_t last = e->code_last;
    const int pool = e->pool_id;
    const bool old_missing = interp.version < 800;
    bool none_missing = true;
    int stop = 0;

    for (int32_t ip = 0; ip <= last; ++ip) {
        const int32_t op = code[ip];
        switch (op) {
        // ---- structure and literals --------------------------------------
        case EOP_PUSH_NUM: *++n = e->numlits[code[++ip]]; break;
        case EOP_PUSH_STR: {
            // Long literals are shared (never released); a short one is
            // read in place as a cell is, or copied into a pool block when
            // the run's views are used up.
            strval lit = e->strlits[code[++ip]];
            strval v = lit;
            if (strval_is_short(lit)) {
                if (nviews < EXPR_CELL_VIEWS) v = view_cell(&views[nviews++], lit + 1, std::strlen(lit + 1));
                else v = copy_short(pool, lit);
            } else if (lit != nullptr && !strval_is_long(lit)) {
                v = strval_dup(pool, lit);
            }
            if (lit != nullptr && !v) { stop = 1; goto stopped; }
            *++s = v;
            break;
        }
        case EOP_RUNSUM: {
            int k = code[++ip] - 1;
            double x = *n;
            if (is_miss(x)) x = 0.0;
            e->sum_acc[k] += x;
            *n = e->sum_acc[k];
            break;
        }
        case EOP_MARK: ++ip; break;
        case EOP_DUP: n[1] = n[0]; ++n; break;

        // ---- numeric and logical operators -------------------------------
        case EOP_OR: { double b = *n--; *n = (*n == 0 && b == 0) ? 0.0 : 1.0; break; }
        case EOP_AND: { double b = *n--; *n = (*n != 0 && b != 0) ? 1.0 : 0.0; break; }
        case EOP_EQ: case EOP_NE: case EOP_GE: case EOP_LE: case EOP_LT: case EOP_GT: {
            double b = cmp_operand(*n--, old_missing);
            double a = cmp_operand(*n, old_missing);
            bool r;
            switch (op) {
            case EOP_EQ: r = a == b; break;
            case EOP_NE: r = a != b; break;
            case EOP_GE: r = a >= b; break;
            case EOP_LE: r = a <= b; break;
            case EOP_LT: r = a < b; break;
            default: r = a > b; break;
            }
            *n = r ? 1.0 : 0.0;
            break;
        }
        case EOP_ADD: { double b = *n--; double a = *n; *n = (is_miss(a) || is_miss(b)) ? MISS : a + b; break; }
        case EOP_SUB: { double b = *n--; double a = *n; *n = (is_miss(a) || is_miss(b)) ? MISS : a - b; break; }
        case EOP_MUL: { double b = *n--; double a = *n; *n = (is_miss(a) || is_miss(b)) ? MISS : a * b; break; }
        case EOP_DIV: {
            double b = *n--;
            double a = *n;
            *n = (is_miss(a) || is_miss(b) || b == 0) ? MISS : a / b;
            break;
        }
        case EOP_POW:
            // The power kernel sees the base at n[-1] and the exponent on top.
            if (is_miss(n[0]) || is_miss(n[-1])) { *--n = MISS; break; }
            f.n = n; f.s = s; f.m = m;
            stop = call_builtin(&f, op, code + ip + 1);
            n = f.n; s = f.s; m = f.m;
            if (stop) goto stopped;
            break;
        case EOP_NOT: *n = *n == 0 ? 1.0 : 0.0; break;
        case EOP_NEG: *n = is_miss(*n) ? MISS : -*n; break;

        // ---- string operators --------------------------------------------
        case EOP_SCAT: {
            strval b = *s--;
            strval a = *s;
            strval r = strval_concat(pool, a, b);
            if (!r) { ++s; stop = 1; goto stopped; }
            if (r != a) strval_free(pool, a);
            if (r != b) strval_free(pool, b);
            *s = r;
            break;
        }
        case EOP_SREPEAT: {
            // The string and the count sit on their own stacks, whichever
            // side of the "*" each was written on.
            strval a = *s;
            strval r = bif_srepeat(pool, a, *n--);
            if (!r) { stop = 1; goto stopped; }
            strval_free(pool, a);
            *s = r;
            break;
        }
        case EOP_SEQ: case EOP_SGE: case EOP_SLE: case EOP_SLT: case EOP_SGT: case EOP_SNE: {
            strval b = *s--;
            strval a = *s--;
            int c = compare_str(a, b);
            strval_free(pool, a);
            strval_free(pool, b);
            bool r;
            switch (op) {
            case EOP_SEQ: r = c == 0; break;
            case EOP_SGE: r = c >= 0; break;
            case EOP_SLE: r = c <= 0; break;
            case EOP_SLT: r = c < 0; break;
            case EOP_SGT: r = c > 0; break;
            default: r = c != 0; break;
            }
            *++n = r ? 1.0 : 0.0;
            break;
        }

        // ---- data access and system values -------------------------------
        case EOP_NVAR: {
            int v = code[++ip];
            *++n = Present ? read_number(dsa_sys.cur, v, obs) : MISS;
            break;
        }
        case EOP_NVAR_AT: {
            int v = code[++ip];
            int64_t o = subscript_obs(e, *n);
            *n = o < 0 ? MISS : expr_cell_number(v, o);
            break;
        }
        case EOP_SVAR: case EOP_SVAR_AT: {
            int v = code[++ip];
            int64_t o = Present ? obs : -1;
            if (op == EOP_SVAR_AT) o = subscript_obs(e, *n--);
            if (o < 0) {
                strval t = strval_take(pool);
                if (!t) { stop = 1; goto stopped; }
                *++s = t;
                break;
            }
            strval t;
            if (int rc = read_string(pool, dsa_sys.cur, v, o, views, &nviews, &t)) {
                stop = rc;
                goto stopped;
            }
            *++s = t;
            break;
        }
        case EOP_TSVAR: {
            // The operator text is parsed into a record of this run.
            char text[EXPR_FVTERM_OP];
            op_text(e, code[++ip], text);
            const int v = code[++ip];
            *++n = Present ? expr_services.ts_value(text, v, obs) : MISS;
            break;
        }
        case EOP_FV_VAR: case EOP_FV_LEVEL: case EOP_FV_INTER: {
            expr_fvterm t;
            decode_fvterm(e, op, code, &ip, &t);
            *++n = Present ? expr_fvterm_value(&t, obs) : MISS;
            break;
        }
        case OP_u_n: *++n = static_cast<double>(obs - e->group_first + 1); break;
        case OP_u_N: *++n = static_cast<double>(e->group_last - e->group_first + 1); break;
        case OP_u_cons: *++n = 1.0; break;
        case OP_u_rc: *++n = interp.captured_rc; break;
        case OP_u_by: *++n = by_active(); break;
        case OP_u_bylastcall: *++n = static_cast<double>(by_last_call()); break;
        case OP_u_byindex: *++n = static_cast<double>(by_group_index()); break;
        case OP_u_byn1: *++n = static_cast<double>(by_group_bound(1)); break;
        case OP_u_byn2: *++n = static_cast<double>(by_group_bound(0)); break;

        // ---- missing() ---------------------------------------------------
        case EOP_MISS_BEGIN: none_missing = true; break;
        case EOP_MISS_NUM: if (is_miss(*n--)) none_missing = false; break;
        case EOP_MISS_STR: {
            strval v = *s--;
            if (strval_length(v) == 0) none_missing = false;
            strval_free(pool, v);
            break;
        }
        case EOP_MISS_END: *++n = none_missing ? 0.0 : 1.0; break;

        // ---- numeric built-ins of the loop -------------------------------
        case OP_abs: { double x = *n; *n = is_miss(x) ? MISS : (x < 0 ? -x : x); break; }
        case OP_log: { double x = *n; *n = (is_miss(x) || x <= 0) ? MISS : std::log(x); break; }
        case OP_log10: { double x = *n; *n = (is_miss(x) || x <= 0) ? MISS : std::log(x) / std::log(10.0); break; }
        case OP_sqrt: { double x = *n; *n = (is_miss(x) || x < 0) ? MISS : std::sqrt(x); break; }
        case OP_sin: { double x = *n; *n = (is_miss(x) || std::fabs(x) > 1e18) ? MISS : std::sin(x); break; }
        case OP_cos: { double x = *n; *n = (is_miss(x) || std::fabs(x) > 1e18) ? MISS : std::cos(x); break; }
        case OP_atan: { double x = *n; *n = is_miss(x) ? MISS : std::atan(x); break; }
        case OP_sign: {
            double x = *n;
            *n = is_miss(x) ? MISS : x == 0 ? x : x > 0 ? 1.0 : -1.0;
            break;
        }
        case OP_exp: case OP_tan: case OP_asin: case OP_acos: case OP_lngamma: case OP_digamma:
        case OP_trigamma: case OP_normal: case OP_invnormal:
            // "." for a missing argument; otherwise the function's kernel.
            if (is_miss(*n)) { *n = MISS; break; }
            f.n = n; f.s = s; f.m = m;
            stop = call_builtin(&f, op, code + ip + 1);
            n = f.n; s = f.s; m = f.m;
            if (stop) goto stopped;
            break;
        case OP_trunc:
            // A missing argument stays as it is; otherwise the kernel.
            if (is_miss(*n)) break;
            f.n = n; f.s = s; f.m = m;
            stop = call_builtin(&f, op, code + ip + 1);
            n = f.n; s = f.s; m = f.m;
            if (stop) goto stopped;
            break;
        case OP_floor: if (!is_miss(*n)) *n = std::floor(*n); break;
        case OP_ceil: if (!is_miss(*n)) *n = -std::floor(-*n); break;
        case OP_normalden1: { double x = *n; *n = is_miss(x) ? MISS : std::exp(-x * x / 2) / 2.5066282746310007; break; }
        case OP_normalden2: {
            double x = *n--;
            double sd = *n;
            if (is_miss(sd) || sd <= 0) { *n = MISS; break; }
            double z = interp.version >= 1300 ? x / sd : x;
            *n = std::exp(-z * z / 2) / 2.5066282746310007 / sd;
            break;
        }
        case OP_lnnormalden1: { double x = *n; *n = -x * x / 2 - std::log(2.5066282746310007); break; }
        case OP_lnnormalden2: {
            double x = *n--;
            double sd = *n;
            if (is_miss(sd) || sd <= 0) { *n = MISS; break; }
            double z = interp.version >= 1300 ? x / sd : x;
            double r = -z * z / 2 - std::log(2.5066282746310007) - std::log(sd);
            *n = is_miss(r) ? MISS : r;
            break;
        }
        case OP_dofd: if (is_miss(*n)) *n = MISS; break;
        case OP_hours: *n = time_hours(*n); break;
        case OP_minutes: *n = time_minutes(*n); break;
        case OP_seconds: *n = time_seconds(*n); break;
        case OP_msofhours: *n = time_msofhours(*n); break;
        case OP_msofminutes: *n = time_msofminutes(*n); break;
        case OP_msofseconds: *n = time_msofseconds(*n); break;
        case OP_u_result: {
            double x = *n;
            if (is_miss(x)) break;
            double t = std::trunc(x);
            *n = (t < 0 || t > 20) ? MISS : expr_vm.saved_results[static_cast<int>(t)];
            break;
        }
        case OP_group: {
            double x = *n;
            if (is_miss(x)) { *n = MISS; break; }
            if (x > 0 && e->range_last > e->range_first)
                *n = std::floor((x - 0.000001) / static_cast<double>(e->range_last - e->range_first) *
                                    static_cast<double>(obs - e->range_first) + 1);
            else
                *n = e->range_first == e->range_last ? 1.0 : MISS;
            break;
        }
        case OP_invokememoryerror:
            if (++expr_vm.memerror_count >= 5) {
                expr_vm.memerror_count = 0;
                stop = 1;
                goto stopped;
            }
            *++n = expr_vm.memerror_count;
            break;

        // ---- string built-ins of the loop --------------------------------
        case OP_length: {
            strval v = *s--;
            *++n = static_cast<double>(strval_length(v));
            strval_free(pool, v);
            break;
        }
        case OP_real: {
            strval v = *s--;
            char *t = text_trim_blanks(const_cast<char *>(as_text(f.text1, v)));
            strval_free(pool, v);
            double x;
            *++n = num_text_to_double_opt(t, &x, true) ? MISS : x;
            break;
        }
        case OP_fmtwidth: {
            strval v = *s--;
            const char *t = text_to_read(f.text1, v);
            fmt_spec fmt_rec;
            bool bad = fmt_parse(t, 3, &fmt_rec);
            strval_free(pool, v);
            *++n = bad ? MISS : static_cast<double>(fmt_rec.width);
            break;
        }
        case OP_char: {
            double x = *n--;
            strval r;
            if (!is_miss(x) && x >= 1 && x < 256) {
                char b = static_cast<char>(static_cast<int>(x));
                r = new_text(pool, &b, 1);
            } else if (!is_miss(x) && interp.version >= 1300 && std::trunc(x) == 0) {
                r = strval_make(pool, STRVAL_BINARY, 1, "");
            } else {
                r = strval_take(pool);
            }
            if (!r) { stop = 1; goto stopped; }
            *++s = r;
            break;
        }
        case OP_cond_str: {
            int cnt = code[++ip];
            double x = *n--;
            int pick;  // 0 the first string, 1 the second, 2 the third
            if (cnt == 3)
                pick = x != 0 ? 0 : 1;
            else
                pick = is_miss(x) ? 2 : x != 0 ? 0 : 1;
            int nstr = cnt - 1;
            strval chosen = s[-pick];
            for (int i = 0; i < nstr; ++i)
                if (i != pick) strval_free(pool, s[-i]);
            s -= nstr - 1;
            *s = chosen;
            break;
        }

        // ---- matrix names --------------------------------------------------
        case EOP_MNAME: case EOP_MNAME_E: case EOP_MNAME_R: case EOP_MNAME_RET: {
            strval lit = e->strlits[code[++ip]];
            ++m;
            (*m)[0] = op == EOP_MNAME ? 'm' : op == EOP_MNAME_E ? 'e' : op == EOP_MNAME_R ? 'r' : 'R';
            strval_copy_n(*m + 1, lit, EXPR_M_SLOT - 1);
            break;
        }
        case EOP_MNAME_STR: {
            strval v = *s--;
            ++m;
            (*m)[0] = 'm';
            strval_copy_n(*m + 1, v, EXPR_M_SLOT - 1);
            strval_free(pool, v);
            break;
        }

        default:
            if (expr_op_is_nop(op)) break;
            // Every other instruction is a call of its built-in's handler,
            // which consumes its own operand words' meaning; the loop skips them.
            f.n = n; f.s = s; f.m = m;
            stop = call_builtin(&f, op, code + ip + 1);
            n = f.n; s = f.s; m = f.m;
            if (stop) goto stopped;
            ip += expr_op_operand_words(code, ip);
            break;
        }
    }

    // Deliver the bottom entry of the result's stack.
    switch (e->result_kind) {
    case EXPR_RESULT_NUMERIC:
        if (numeric_out) *numeric_out = n > nstack ? nstack[1] : MISS;
        for (strval *p = s; p > sstack; --p) strval_free(pool, *p);
        return;
    case EXPR_RESULT_STRING:
        if (s > sstack) {
            if (value_out) {
                *value_out = Borrow ? sstack[1] : own_result(pool, sstack[1], views, nviews);
                if (!*value_out) {
                    stop = 1;
                    goto stopped;
                }
            } else {
                strval_free(pool, sstack[1]);
            }
            for (strval *p = s; p > sstack + 1; --p) strval_free(pool, *p);
        } else if (value_out) {
            *value_out = strval_take(pool);
        }
        return;
    default: {
        for (strval *p = s; p > sstack; --p) strval_free(pool, *p);
        if (!value_out) return;
        const char *name = m > mstack ? mstack[1] : "";
        size_t len = strnlen(name, EXPR_M_SLOT - 1);
        strval r = strval_make(pool, STRVAL_TEXT, static_cast<int64_t>(len) + 1, name);
        if (!r) {
            stop = 1;
            goto stopped_no_strings;
        }
        *value_out = r;
        return;
    }
    }

stopped:
    // The first failure wins; every string still on S is released.
    for (strval *p = s; p > sstack; --p) strval_free(pool, *p);
stopped_no_strings:
    if (e->stop_code == 0) e->stop_code = static_cast<uint32_t>(stop);
    if (e->result_kind == EXPR_RESULT_NUMERIC) {
        if (numeric_out) *numeric_out = e->stop_gives_zero ? 0.0 : MISS;
    } else if (value_out) {
        *value_out = strval_take(pool);
    }
}

// The instructions the loop computes itself: the cases of its switch
// (keep the two alike). Every other instruction that is not a no-op is a
// call of its built-in's handler, made by the switch's default branch.
constexpr bool computed_in_loop(int32_t op)
{
    switch (op) {
    case EOP_ADD: case EOP_AND: case EOP_DIV: case EOP_DUP: case EOP_EQ: case EOP_GE: case EOP_GT: case EOP_LE:
    case EOP_LT: case EOP_MARK: case EOP_MISS_BEGIN: case EOP_MISS_END: case EOP_MISS_NUM: case EOP_MISS_STR:
    case EOP_MNAME: case EOP_MNAME_E: case EOP_MNAME_R: case EOP_MNAME_RET: case EOP_MNAME_STR: case EOP_MUL:
    case EOP_NE: case EOP_NEG: case EOP_NOT: case EOP_NVAR: case EOP_NVAR_AT: case EOP_OR: case EOP_POW:
    case EOP_PUSH_NUM: case EOP_PUSH_STR: case EOP_RUNSUM: case EOP_SCAT: case EOP_SEQ: case EOP_SGE:
    case EOP_SGT: case EOP_SLE: case EOP_SLT: case EOP_SNE: case EOP_SREPEAT: case EOP_SUB: case EOP_SVAR:
    case EOP_SVAR_AT: case OP_abs: case OP_acos: case OP_asin: case OP_atan: case OP_ceil: case OP_char:
    case OP_cond_str: case OP_cos: case OP_digamma: case OP_dofd: case OP_exp: case OP_floor: case OP_fmtwidth:
    case OP_group: case OP_hours: case OP_invnormal: case OP_invokememoryerror: case OP_length:
    case OP_lngamma: case OP_lnnormalden1: case OP_lnnormalden2: case OP_log: case OP_log10: case OP_minutes:
    case OP_msofhours: case OP_msofminutes: case OP_msofseconds: case OP_normal: case OP_normalden1:
    case OP_normalden2: case OP_real: case OP_seconds: case OP_sign: case OP_sin: case OP_sqrt: case OP_tan:
    case OP_trigamma: case OP_trunc: case OP_u_N: case OP_u_by: case OP_u_byindex: case OP_u_bylastcall:
    case OP_u_byn1: case OP_u_byn2: case OP_u_cons: case OP_u_n: case OP_u_rc: case OP_u_result:
        return true;
    default:
        return false;
    }
}

// A program that pushes its operands (numeric and string literals, this
// observation's variables) and then calls one built-in's handler: run over
// many observations without the instruction loop, the literals set up once
// and each observation's cells read onto the stacks as the loop reads them.
struct call_plan {
    static constexpr int MAX_ARGS = 8;
    // Each stack's entries in the order the program pushes them: a
    // literal's value, or (var > 0) the variable read at each observation.
    int nn = 0, ns = 0;
    double num_lit[MAX_ARGS];
    int32_t num_var[MAX_ARGS];
    strval str_lit[MAX_ARGS];
    int32_t str_var[MAX_ARGS];
    cell_view literal_views[MAX_ARGS];  // short string literals read in place
    int32_t op = 0;                     // the built-in
    const int32_t *operands = nullptr;
    expr_builtin fn = nullptr;
};

// Whether e is such a program; fills the plan (whose literal views then
// serve every observation: they are never changed nor released).
bool make_call_plan(compiled_expr *e, call_plan *plan)
{
    if (e->result_kind != EXPR_RESULT_NUMERIC && e->result_kind != EXPR_RESULT_STRING) return false;
    const int32_t *code = e->code;
    const int32_t last = e->code_last;
    int32_t ip = 0;
    while (ip < last) {
        const int32_t op = code[ip], arg = code[ip + 1];
        if (op == EOP_PUSH_NUM || op == EOP_NVAR) {
            if (plan->nn == call_plan::MAX_ARGS) return false;
            plan->num_lit[plan->nn] = op == EOP_PUSH_NUM ? e->numlits[arg] : 0.0;
            plan->num_var[plan->nn++] = op == EOP_NVAR ? arg : 0;
        } else if (op == EOP_PUSH_STR || op == EOP_SVAR) {
            if (plan->ns == call_plan::MAX_ARGS) return false;
            strval v = nullptr;
            if (op == EOP_PUSH_STR) {
                // Null and long literals are pushed as they are, short ones
                // as views; anything else is left to the loop.
                v = e->strlits[arg];
                if (strval_is_short(v)) v = view_cell(&plan->literal_views[plan->ns], v + 1, std::strlen(v + 1));
                else if (v != nullptr && !strval_is_long(v)) return false;
            }
            plan->str_lit[plan->ns] = v;
            plan->str_var[plan->ns++] = op == EOP_SVAR ? arg : 0;
        } else {
            break;
        }
        ip += 2;
    }
    if (ip > last) {
        // Only pushes: the result is the bottom entry of its stack.
        return ip == last + 1 && plan->nn + plan->ns > 0;
    }
    const int32_t op = code[ip];
    if (expr_op_is_nop(op) || computed_in_loop(op)) return false;
    if (ip + expr_op_operand_words(code, ip) != last) return false;
    const expr_builtin fn = expr_builtin_of(op);
    if (!fn) return false;
    plan->op = op;
    plan->operands = code + ip + 1;
    plan->fn = fn;
    return true;
}

// One observation of a call plan on w (whose frame names e and an empty M
// stack): the operands pushed, the handler called, the bottom entry of the
// result's stack delivered (a string that is one of the views as it is)
// and every other string released, as the loop does. Returns 0 or the code
// that stops the run (recorded in e).
inline __attribute__((always_inline)) int run_call_plan(compiled_expr *e, const call_plan &plan, int pool, const dsa_store *st, int64_t obs,
                         const char *record, run_space &w, double *x, strval *v)
{
    int nviews = 0;
    int rc = 0;
    for (int k = 0; k < plan.nn; ++k)
        w.nstack[k + 1] = plan.num_var[k] ? read_number(st, plan.num_var[k], obs, record) : plan.num_lit[k];
    double *n = w.nstack + plan.nn;
    strval *s = w.sstack;
    for (int k = 0; k < plan.ns; ++k) {
        strval t = plan.str_lit[k];
        if (plan.str_var[k]) {
            rc = read_string(pool, st, plan.str_var[k], obs, w.views, &nviews, &t, record);
            if (rc) goto stopped;
        }
        *++s = t;
    }
    if (plan.fn) {
        w.f.obs = obs;
        w.f.n = n;
        w.f.s = s;
        rc = plan.fn(&w.f, plan.operands);
        n = w.f.n;
        s = w.f.s;
        if (rc) goto stopped;
    }
    if (e->result_kind == EXPR_RESULT_NUMERIC) {
        *x = n > w.nstack ? w.nstack[1] : MISS;
        for (strval *q = s; q > w.sstack; --q) strval_free(pool, *q);
        return 0;
    }
    if (s > w.sstack) {
        *v = w.sstack[1];
        for (strval *q = s; q > w.sstack + 1; --q) strval_free(pool, *q);
        return 0;
    }
    *v = strval_take(pool);
    return 0;
stopped:
    for (strval *q = s; q > w.sstack; --q) strval_free(pool, *q);
    if (e->stop_code == 0) e->stop_code = static_cast<uint32_t>(rc);
    return rc;
}

// An infinity, NaN or any value past the doubles' range that is no
// missing code becomes ".".
inline double clean_number(double x) { return double_result_clean(x); }

// The observations first..last for the sink, each run by run(obs,
// record, &x, &v) (the record from the sink, or null), which leaves a
// failure in e->stop_code.
template <typename Run>
inline __attribute__((always_inline)) void run_values(compiled_expr *e, int64_t first, int64_t last,
                                                      const expr_value_sink &sink, Run run)
{
    const int pool = e->pool_id;
    for (int64_t obs = first; obs <= last; ++obs) {
        if (sink.before) {
            const int go = sink.before(sink.ctx, obs);
            if (go < 0) return;
            if (go == 0) continue;
        }
        double x = MISS;
        strval v = nullptr;
        run(obs, sink.records ? sink.records[obs - first] : nullptr, &x, &v);
        if (e->stop_code) {
            strval_free(pool, v);
            return;
        }
        if (!sink.take(sink.ctx, obs, clean_number(x), v)) return;
    }
}

}  // namespace

void expr_run(compiled_expr *e, int64_t obs, double *numeric_out, strval *value_out)
{
    run_space w;
    // Evaluations outside an observation loop ask for observation 1 even
    // when the dataset has none: that record does not exist.
    const dsa_store *st = dsa_sys.cur;
    if (st && obs >= 0 && static_cast<uint64_t>(obs) < st->_No_)
        run_once<false>(e, obs, w, numeric_out, value_out);
    else
        run_once<false, false>(e, obs, w, numeric_out, value_out);
}

void expr_run_values(compiled_expr *e, int64_t first, int64_t last, const expr_value_sink &sink)
{
    if (e->stop_code) return;
    run_space w;
    call_plan plan;
    if (make_call_plan(e, &plan)) {
        // No running sums in such a program: nothing to restart.
        const int pool = e->pool_id;
        const dsa_store *st = dsa_sys.cur;
        w.sstack[0] = nullptr;
        w.f.e = e;
        w.f.m = w.mstack;
        run_values(e, first, last, sink,
                   [&](int64_t obs, const char *record, double *x, strval *v) __attribute__((always_inline)) {
                       run_call_plan(e, plan, pool, st, obs, record, w, x, v);
                   });
        return;
    }
    run_values(e, first, last, sink, [&](int64_t obs, const char *, double *x, strval *v) __attribute__((always_inline)) {
        run_once<true>(e, obs, w, x, v);
    });
}

// ---- block evaluation of plain numeric programs -------------------------------

// The block loops are short, branch-free and run over contiguous blocks:
// worth the vectorizer in every build.
#pragma GCC push_options
#pragma GCC optimize("O3")

namespace {

constexpr int BLOCK = 512;
// A run of records one width apart shorter than this (records placed
// through the observation index out of order) is not worth its own block:
// such a block looks its records up through a table of addresses instead.
constexpr int MIN_RUN = 64;

// Addresses of the records of observations o .. o + k - 1: consecutive
// records of one segment are one stride apart, so the segment is worked
// out once per run; records placed through the observation index are
// looked up one by one.
void fill_records(const dsa_store *st, uint64_t o, int k, char **recs)
{
    const dsa_fsa &f = st->fsa;
    int i = 0;
    while (i < k) {
        if (f.on && o < f.n) {
            recs[i++] = dsa_record(st, o++);
            continue;
        }
        const uint64_t seg = o / st->n_per_S;
        const uint64_t next_seg = (seg + 1) * st->n_per_S;
        char *p = st->seg[seg] + (o - seg * st->n_per_S) * st->width;
        while (i < k && o < next_seg) {
            recs[i++] = p;
            p += st->width;
            ++o;
        }
    }
}

// How many (at most k) of the records from observation o on lie in one
// segment, one record width apart, starting at *base: records of one
// segment sit at their observation's place in it, so the run ends where
// the segment (by the observation index, where it is in use) changes.
int strided_run(const dsa_store *st, uint64_t o, int k, const char **base)
{
    *base = dsa_record(st, o);
    const dsa_fsa &f = st->fsa;
    if (f.on && o < f.n) {
        auto seg_of = [&f](uint64_t r) { return f.blocks[r >> FSA_BLOCK_SHIFT][r & (FSA_BLOCK_ENTRIES - 1)]; };
        const uint16_t seg = seg_of(o);
        int m = 1;
        while (m < k && o + static_cast<uint64_t>(m) < f.n && seg_of(o + static_cast<uint64_t>(m)) == seg) ++m;
        return m;
    }
    const uint64_t room = (o / st->n_per_S + 1) * st->n_per_S - o;
    return room < static_cast<uint64_t>(k) ? static_cast<int>(room) : k;
}

// The records of one block: a run one record width apart, or a table.
struct strided_recs {
    const char *base;
    uint64_t width;
    const char *at(int i) const { return base + static_cast<uint64_t>(i) * width; }
};
struct table_recs {
    char *const *recs;
    const char *at(int i) const { return recs[i]; }
};

// Cells of variable v of the block's k records, converted to double as
// expr_cell_number converts them.
template <typename R>
void load_column(const dsa_store *st, int v, const R &rr, int64_t o0, int k, double *dst)
{
    const uint32_t off = st->off[v - 1];
    switch (st->typ[v - 1]) {
    case ST_DOUBLE:
        for (int i = 0; i < k; ++i) std::memcpy(&dst[i], rr.at(i) + off, sizeof(double));
        break;
    case ST_FLOAT:
        for (int i = 0; i < k; ++i) {
            float x;
            std::memcpy(&x, rr.at(i) + off, sizeof x);
            dst[i] = dsa_float_number(x);
        }
        break;
    case ST_LONG:
        for (int i = 0; i < k; ++i) {
            int32_t x;
            std::memcpy(&x, rr.at(i) + off, sizeof x);
            dst[i] = x >= MV_LONG ? dsa_missing_k(static_cast<uint64_t>(x - MV_LONG)) : x;
        }
        break;
    case ST_INT:
        for (int i = 0; i < k; ++i) {
            int16_t x;
            std::memcpy(&x, rr.at(i) + off, sizeof x);
            dst[i] = x >= MV_INT ? dsa_missing_k(static_cast<uint64_t>(x - MV_INT)) : x;
        }
        break;
    case ST_BYTE:
        for (int i = 0; i < k; ++i) {
            int8_t x;
            std::memcpy(&x, rr.at(i) + off, sizeof x);
            dst[i] = x >= MV_BYTE ? dsa_missing_k(static_cast<uint64_t>(x - MV_BYTE)) : x;
        }
        break;
    default:
        for (int i = 0; i < k; ++i) dst[i] = expr_cell_number(v, o0 + i);
        break;
    }
}

bool is_binary(int32_t op)
{
    switch (op) {
    case EOP_OR: case EOP_AND:
    case EOP_EQ: case EOP_NE: case EOP_GE: case EOP_LE: case EOP_LT: case EOP_GT:
    case EOP_ADD: case EOP_SUB: case EOP_MUL: case EOP_DIV:
        return true;
    default:
        return false;
    }
}

// a[i] = a[i] op b(i) for i < k: the left operand is a block, the right
// one a block, a literal or a column, read through b.
template <typename B>
void binary(int32_t op, double *__restrict a, int k, B b, bool old_missing)
{
    switch (op) {
    case EOP_OR:
        for (int i = 0; i < k; ++i) {
            const double y = b(i);
            a[i] = (a[i] == 0 && y == 0) ? 0.0 : 1.0;
        }
        break;
    case EOP_AND:
        for (int i = 0; i < k; ++i) {
            const double y = b(i);
            a[i] = (a[i] != 0 && y != 0) ? 1.0 : 0.0;
        }
        break;
    case EOP_ADD:
        for (int i = 0; i < k; ++i) {
            const double x = a[i], y = b(i);
            a[i] = (is_miss(x) || is_miss(y)) ? MISS : x + y;
        }
        break;
    case EOP_SUB:
        for (int i = 0; i < k; ++i) {
            const double x = a[i], y = b(i);
            a[i] = (is_miss(x) || is_miss(y)) ? MISS : x - y;
        }
        break;
    case EOP_MUL:
        for (int i = 0; i < k; ++i) {
            const double x = a[i], y = b(i);
            a[i] = (is_miss(x) || is_miss(y)) ? MISS : x * y;
        }
        break;
    case EOP_DIV:
        for (int i = 0; i < k; ++i) {
            const double x = a[i], y = b(i);
            a[i] = (is_miss(x) || is_miss(y) || y == 0) ? MISS : x / y;
        }
        break;
    case EOP_EQ:
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) == cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    case EOP_NE:
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) != cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    case EOP_GE:
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) >= cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    case EOP_LE:
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) <= cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    case EOP_LT:
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) < cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    default:  // EOP_GT
        for (int i = 0; i < k; ++i)
            a[i] = cmp_operand(a[i], old_missing) > cmp_operand(b(i), old_missing) ? 1.0 : 0.0;
        break;
    }
}

// True when the factor-variable instruction at code[ip] reads no operated
// values (the block evaluator computes those from the cells); *words gets
// its operand count.
bool fv_block_form(const int32_t *code, int32_t ip, int *words)
{
    const int32_t op = code[ip];
    *words = expr_op_operand_words(code, ip);
    switch (op) {
    case EOP_FV_VAR: return code[ip + 1] < 0;
    case EOP_FV_LEVEL: return code[ip + 4] < 0;
    case EOP_FV_INTER: {
        const int32_t f = code[ip + 2];
        for (int k = 0; k < f; ++k)
            if (code[ip + 3 + 5 * k + 3] >= 0) return false;
        const int32_t c = code[ip + 3 + 5 * f];
        for (int k = 0; k < c; ++k)
            if (code[ip + 4 + 5 * f + 3 * k + 1] >= 0) return false;
        return true;
    }
    default: return false;
    }
}

// The values of a factor-variable term over a block into t, as
// expr_fvterm_value gives them one at a time: parts read a column at a
// time, a missing part making the value missing.
template <typename R>
void fv_block(const compiled_expr *e, const int32_t *code, int32_t ip, const R &rr, int64_t o0, int k, double *t,
              double *col)
{
    const dsa_store *st = dsa_sys.cur;
    switch (code[ip]) {
    case EOP_FV_VAR:
        load_column(st, code[ip + 2], rr, o0, k, col);
        for (int i = 0; i < k; ++i) t[i] = is_miss(col[i]) ? MISS : 0.0;
        return;
    case EOP_FV_LEVEL: {
        const double level = static_cast<int32_t>(e->numlits[code[ip + 1]]);
        const bool zero = code[ip + 2] || code[ip + 3];
        load_column(st, code[ip + 5], rr, o0, k, col);
        for (int i = 0; i < k; ++i) {
            const double x = col[i];
            const double hit = !zero && x == level ? 1.0 : 0.0;
            t[i] = is_miss(x) ? MISS : hit;
        }
        return;
    }
    default: {
        const double start = code[ip + 1] ? 0.0 : 1.0;
        for (int i = 0; i < k; ++i) t[i] = start;
        const int32_t f = code[ip + 2];
        for (int q = 0; q < f; ++q) {
            const int32_t *g = code + ip + 3 + 5 * q;
            const double level = static_cast<int32_t>(e->numlits[g[0]]);
            load_column(st, g[4], rr, o0, k, col);
            // trunc(x) == level, for the integer level, as the closed
            // interval of the doubles that truncate to it: [level, below
            // level + 1] above zero, [above level - 1, level] below, the
            // doubles strictly between -1 and 1 at zero. Compares and
            // selects (no branch, no rounding), so that the loop
            // vectorises; a missing value stays missing.
            const double a = level > 0 ? level : std::nextafter(level - 1, level);
            const double b = level < 0 ? level : std::nextafter(level + 1, level);
            for (int i = 0; i < k; ++i) {
                const double x = col[i], ti = t[i];
                const bool miss = is_miss(ti) | is_miss(x);
                const bool in = (x >= a) & (x <= b);
                const double kept = in ? ti : 0.0;
                t[i] = miss ? MISS : kept;
            }
        }
        const int32_t c = code[ip + 3 + 5 * f];
        for (int q = 0; q < c; ++q) {
            const int32_t *g = code + ip + 4 + 5 * f + 3 * q;
            load_column(st, g[2], rr, o0, k, col);
            for (int i = 0; i < k; ++i) {
                const double x = col[i], ti = t[i];
                const bool miss = is_miss(ti) | is_miss(x);
                const double p = ti * x;
                const double prod = ti == 0.0 ? ti : (std::fabs(p) < MISS ? p : MISS);
                t[i] = miss ? MISS : prod;
            }
        }
        return;
    }
    }
}

// One block of k observations from o0: the bottom of the stack is bottom
// (the caller's output), the levels above it and a column buffer lie in
// scratch (depth blocks). A literal or a variable pushed right before a
// binary operator is its right operand: the operator reads it in place
// instead of pushing it first.
template <typename R>
void run_program(const compiled_expr *e, const R &rr, int64_t o0, int k, int depth, double *bottom,
                 double *scratch, bool old_missing)
{
    const dsa_store *st = dsa_sys.cur;
    const int32_t *code = e->code;
    const int32_t last = e->code_last;
    double *const colbuf = scratch + static_cast<size_t>(depth - 1) * BLOCK;
    auto at = [&](int level) { return level == 0 ? bottom : scratch + static_cast<size_t>(level - 1) * BLOCK; };
    int level = -1;
    for (int32_t ip = 0; ip <= last; ++ip) {
        const int32_t op = code[ip];
        if (op == EOP_PUSH_NUM || op == EOP_NVAR) {
            const int32_t arg = code[++ip];
            const int32_t next = ip < last ? code[ip + 1] : 0;
            if (level >= 0 && is_binary(next)) {
                ++ip;
                double *a = at(level);
                if (op == EOP_PUSH_NUM) {
                    const double c = e->numlits[arg];
                    binary(next, a, k, [c](int) { return c; }, old_missing);
                } else if (st->typ[arg - 1] == ST_DOUBLE) {
                    const uint32_t off = st->off[arg - 1];
                    binary(next, a, k, [&rr, off](int i) {
                        double d;
                        std::memcpy(&d, rr.at(i) + off, sizeof d);
                        return d;
                    }, old_missing);
                } else {
                    load_column(st, arg, rr, o0, k, colbuf);
                    binary(next, a, k, [colbuf](int i) { return colbuf[i]; }, old_missing);
                }
                continue;
            }
            double *t = at(++level);
            if (op == EOP_PUSH_NUM) {
                const double c = e->numlits[arg];
                for (int i = 0; i < k; ++i) t[i] = c;
            } else {
                load_column(st, arg, rr, o0, k, t);
            }
            continue;
        }
        if (op == EOP_FV_VAR || op == EOP_FV_LEVEL || op == EOP_FV_INTER) {
            fv_block(e, code, ip, rr, o0, k, at(++level), colbuf);
            ip += expr_op_operand_words(code, ip);
            continue;
        }
        int a = 0;
        if (const rng_block_fn draw = rng_op_block(op, &a)) {
            // The one random-number call of the program: its draws are made
            // observation by observation, as expr_run makes them.
            const double *args[3];
            for (int j = 0; j < a; ++j) args[j] = at(level - j);
            draw(args, k, at(level - a + 1));
            level += 1 - a;
            continue;
        }
        double *t = at(level);
        switch (op) {
        case EOP_NOT:
            for (int i = 0; i < k; ++i) t[i] = t[i] == 0 ? 1.0 : 0.0;
            break;
        case EOP_NEG:
            for (int i = 0; i < k; ++i) t[i] = is_miss(t[i]) ? MISS : -t[i];
            break;
        case OP_normal:
            // The kernel the handler calls, on the whole block.
            for (int i = 0; i < k; ++i) t[i] = is_miss(t[i]) ? MISS : normal_cdf(t[i]);
            break;
        default: {
            const double *b = t;
            binary(op, at(--level), k, [b](int i) { return b[i]; }, old_missing);
            break;
        }
        }
    }
}

}  // namespace

int expr_block_depth(const compiled_expr *e)
{
    if (e->result_kind != EXPR_RESULT_NUMERIC) return 0;
    int depth = 0, deepest = 0, draws = 0;
    for (int32_t ip = 0; ip <= e->code_last; ++ip) {
        int a = 0;
        if (rng_op_block(e->code[ip], &a)) {
            // One random-number call at most, so that its draws still
            // follow observation order when a block is run instruction by
            // instruction.
            if (++draws > 1 || depth < a) return 0;
            depth += 1 - a;
            if (depth > deepest) deepest = depth;
            if (deepest > EXPR_N_STACK) return 0;
            continue;
        }
        switch (e->code[ip]) {
        case EOP_PUSH_NUM:
        case EOP_NVAR:
            ++ip;
            ++depth;
            break;
        case EOP_FV_VAR:
        case EOP_FV_LEVEL:
        case EOP_FV_INTER: {
            int words = 0;
            if (!fv_block_form(e->code, ip, &words)) return 0;
            ip += words;
            ++depth;
            break;
        }
        case EOP_OR: case EOP_AND:
        case EOP_EQ: case EOP_NE: case EOP_GE: case EOP_LE: case EOP_LT: case EOP_GT:
        case EOP_ADD: case EOP_SUB: case EOP_MUL: case EOP_DIV:
            if (depth < 2) return 0;
            --depth;
            break;
        case EOP_NOT: case EOP_NEG: case OP_normal:
            if (depth < 1) return 0;
            break;
        default:
            return 0;
        }
        if (depth > deepest) deepest = depth;
        if (deepest > EXPR_N_STACK) return 0;
    }
    return depth >= 1 ? deepest : 0;
}

void expr_run_block(compiled_expr *e, int depth, int64_t first, int64_t count, double *out)
{
    std::vector<double> scratch(static_cast<size_t>(depth) * BLOCK);
    std::vector<char *> recs(BLOCK);
    const dsa_store *st = dsa_sys.cur;
    const bool old_missing = interp.version < 800;
    const int32_t *code = e->code;
    const int32_t last = e->code_last;
    bool reads_data = false;
    for (int32_t ip = 0; ip <= last; ++ip) {
        if (code[ip] == EOP_NVAR || code[ip] == EOP_FV_VAR || code[ip] == EOP_FV_LEVEL || code[ip] == EOP_FV_INTER)
            reads_data = true;
        if (code[ip] == EOP_PUSH_NUM || code[ip] == EOP_NVAR) ++ip;
        else if (code[ip] == EOP_FV_VAR || code[ip] == EOP_FV_LEVEL || code[ip] == EOP_FV_INTER)
            ip += expr_op_operand_words(code, ip);
    }

    for (int64_t done = 0; done < count;) {
        int k = static_cast<int>(count - done < BLOCK ? count - done : BLOCK);
        const int64_t o0 = first + done;
        double *dst = out + done;
        const char *base = nullptr;
        int run = k;
        if (reads_data) run = strided_run(st, static_cast<uint64_t>(o0), k, &base);
        if (run == k || run >= MIN_RUN) {
            // Blocks end where a segment does, so that their records are
            // one stride apart.
            k = run;
            run_program(e, strided_recs{base, st->width}, o0, k, depth, dst, scratch.data(), old_missing);
        } else {
            fill_records(st, static_cast<uint64_t>(o0), k, recs.data());
            run_program(e, table_recs{recs.data()}, o0, k, depth, dst, scratch.data(), old_missing);
        }
        // An infinity, NaN or any value past the doubles' range that is
        // no missing code becomes ".".
        for (int i = 0; i < k; ++i) dst[i] = double_result_clean(dst[i]);
        done += k;
    }
}

#pragma GCC pop_options
