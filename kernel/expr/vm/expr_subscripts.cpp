// Matrix subscripts in expressions: see the header.
#include "kernel/expr/vm/expr_subscripts.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/expr_services.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/names.h"

namespace {

// Walks [first, end) outside quotes and brackets and calls at(p) for each
// top-level character; stops at the first p for which at returns true and
// gives it, or null when none does. Without compound quotes in the text
// the quotes are the ones the compiler's text index saw, so a bracketed
// group is stepped over at once.
template <class At>
const char *scan_top_level(const char *first, const char *end, At at)
{
    const bool simple_quotes = !std::memchr(first, '`', static_cast<size_t>(end - first));
    int depth = 0;
    for (const char *p = first; p < end; ++p) {
        if (*p == '"') {
            while (++p < end && *p != '"') {}
            if (p >= end) break;
        } else if (*p == '(' || *p == '[') {
            if (depth == 0 && simple_quotes)
                if (const char *past = expr_group_end(first, p, end)) {
                    p = past - 1;
                    continue;
                }
            ++depth;
        } else if (*p == ')' || *p == ']') {
            --depth;
        } else if (depth == 0 && at(p)) {
            return p;
        }
    }
    return nullptr;
}

// The last top-level occurrence of c in [first, end) outside quotes and
// brackets, or null.
const char *last_top_level(const char *first, const char *end, char c)
{
    const char *found = nullptr;
    scan_top_level(first, end, [&](const char *p) {
        if (*p == c) found = p;
        return false;
    });
    return found;
}

// The first ".." at the top level, or null.
const char *range_mark(const char *first, const char *end)
{
    return scan_top_level(first, end, [end](const char *p) { return p + 1 < end && p[0] == '.' && p[1] == '.'; });
}

int emit_matrix_name(compiled_expr *e, const char *matrix)
{
    int k;
    if (int rc = expr_text_literal(e, matrix, 0, &k)) return rc;
    return expr_emit(EOP_MNAME, k, ET_MAT);
}

// The value of a stored (class m) matrix's element; false when the matrix
// is absent, the position lies outside it, or there is no matrix store.
bool element_now(const char *matrix, double r, double c, double *out)
{
    return expr_services.matrix_element && expr_services.matrix_element(matrix, r, c, out);
}

}  // namespace

bool expr_read_number(const char *first, const char *end, double *value)
{
    while (first < end && *first == ' ') ++first;
    while (end > first && end[-1] == ' ') --end;
    if (first == end) return true;
    // A bracket is never part of a number: such a text (which may be most
    // of the line) is not copied.
    const char *p = first;
    while (p < end && *p != '(' && *p != '[') ++p;
    if (p < end) return true;
    std::string t(first, end);
    if (t.find_first_of(" ,") != std::string::npos) return true;
    return num_text_to_double_opt(t.c_str(), value, false);
}

int expr_subscript_end(compiled_expr *e, const char *matrix, int selector)
{
    if (expr_top_type() != ET_STR) return 0;
    if (int rc = emit_matrix_name(e, matrix)) return rc;
    if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
    if (int rc = expr_pop_types(ET_STR, 1)) return rc;
    e->needs_matrix_work = 1;
    return expr_emit(EOP_MSTRIPE_IDX, selector, ET_NUM);
}

int expr_subscript_part(compiled_expr *e, const char *matrix, const char *first, const char *end,
                        int selector, int *single)
{
    *single = 0;
    if (const char *dots = range_mark(first, end)) {
        // The right end first, so that the left end ends up on top.
        for (int side = 1; side >= 0; --side) {
            const char *a = side ? dots + 2 : first;
            const char *b = side ? end : dots;
            if (int rc = expr_parse(a, b)) return rc;
            if (expr_top_type() == ET_MAT) return expr_throw(109);
            if (int rc = expr_subscript_end(e, matrix, selector)) return rc;
        }
        return 0;
    }
    if (int rc = expr_parse(first, end)) return rc;
    int kind = expr_top_type();
    if (kind == ET_STR) {
        // A row or column name (or an equation name): its first and last index.
        if (int rc = emit_matrix_name(e, matrix)) return rc;
        if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
        if (int rc = expr_pop_types(ET_STR, 1)) return rc;
        e->needs_matrix_work = 1;
        if (int rc = expr_emit(EOP_MSTRIPE_RANGE, selector, ET_NUM)) return rc;
        return expr_push_type(ET_NUM);
    }
    if (kind != ET_NUM) return expr_throw(109);
    *single = 1;
    return expr_emit(EOP_DUP, -1, ET_NUM);
}

int expr_matrix_element(compiled_expr *e, const char *matrix, const char *sub_first, const char *sub_end)
{
    const char *comma = last_top_level(sub_first, sub_end, ',');
    if (!comma) return expr_throw(198);
    double r, c, x;
    if (!expr_read_number(sub_first, comma, &r) && !expr_read_number(comma + 1, sub_end, &c) &&
        element_now(matrix, r, c, &x))
        return expr_push_number(e, x);

    int col_single, row_single;
    if (int rc = expr_subscript_part(e, matrix, comma + 1, sub_end, 2, &col_single)) return rc;
    if (int rc = expr_subscript_part(e, matrix, sub_first, comma, 1, &row_single)) return rc;
    if (int rc = emit_matrix_name(e, matrix)) return rc;
    if (int rc = expr_pop_types(ET_MAT, 1)) return rc;
    if (int rc = expr_pop_types(ET_NUM, 4)) return rc;
    if (col_single && row_single) {
        e->parallel_safe = 0;
        e->one_pass_safe = 0;
        return expr_emit(EOP_MEL, -1, ET_NUM);
    }
    if (!expr_cs.matrix_mode) return expr_throw(509);
    e->needs_matrix_work = 1;
    return expr_emit(EOP_MSUB, -1, ET_MAT);
}
