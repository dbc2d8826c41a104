// Expression parsing and code emission: a recursive splitter over the
// blank-free copy of an expression.  For a piece of text it looks for the
// binary operators from the loosest to the tightest, splits at the rightmost
// occurrence outside brackets and quotes, compiles both sides and emits the
// operator; what is left is a primary.  The compile-time type stack tracks
// the kind of every value the program leaves on the evaluator's stacks.
// The scans use the compile's text index to step over bracketed groups and
// quotes at once, so that a deeply nested text is not walked again at every
// level.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/compile/expr_compile.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/missing_values.h"
#include "platform/stack_room.h"

// ---- emitter and type stack --------------------------------------------------

namespace {

int put_word(int32_t w)
{
    compiled_expr *e = expr_cs.frame->e;
    if (e->code_last + 1 >= EXPR_MAX_CODE) return expr_throw(130);
    e->code[++e->code_last] = w;
    return 0;
}

}  // namespace

int expr_emit_word(int word) { return put_word(word); }

int expr_emit(int op, int operand, int kind)
{
    if (int rc = put_word(op)) return rc;
    if (operand != -1)
        if (int rc = put_word(operand)) return rc;
    return expr_push_type(kind);
}

int expr_push_type(int kind)
{
    if (kind == ET_NONE) return 0;
    expr_cframe *f = expr_cs.frame;
    if (f->depth >= EXPR_TYPE_DEPTH) return expr_throw(130);
    f->types[f->depth++] = static_cast<uint8_t>(kind);
    if (kind == ET_STR) {
        if (f->strings >= EXPR_LIVE_STRINGS) return expr_throw(130);
        ++f->strings;
    } else if (kind == ET_MAT) {
        if (f->matrices >= EXPR_LIVE_MATRICES) return expr_throw(130);
        ++f->matrices;
    }
    return 0;
}

int expr_pop_types(int kind, int n)
{
    expr_cframe *f = expr_cs.frame;
    for (int i = 0; i < n; ++i) {
        if (f->depth < 1 || f->types[f->depth - 1] != kind) return expr_throw(109);
        --f->depth;
        if (kind == ET_STR) --f->strings;
        else if (kind == ET_MAT) --f->matrices;
    }
    return 0;
}

int expr_top_type(int k)
{
    expr_cframe *f = expr_cs.frame;
    int i = f->depth - 1 - k;
    return (i >= 0) ? static_cast<int>(f->types[i]) : static_cast<int>(ET_NONE);
}

int expr_string_to_matrix()
{
    if (expr_top_type() != ET_STR) return 0;
    if (int rc = expr_pop_types(ET_STR, 1)) return rc;
    return expr_emit(EOP_MNAME_STR, -1, ET_MAT);
}

// ---- text helpers ---------------------------------------------------------------

namespace {

// p is at a quote opening (`"` or `` `" ``): the position just after the
// quote's end, or end when it does not close.
const char *skip_quote(const char *p, const char *end)
{
    if (*p == '"') {
        ++p;
        while (p < end && *p != '"') ++p;
        return p < end ? p + 1 : end;
    }
    p += 2;
    int nest = 1;
    while (p < end) {
        if (p + 1 < end && p[0] == '`' && p[1] == '"') {
            ++nest;
            p += 2;
        } else if (p + 1 < end && p[0] == '"' && p[1] == '\'') {
            p += 2;
            if (--nest == 0) return p;
        } else {
            ++p;
        }
    }
    return end;
}

bool opens_quote(const char *p, const char *end)
{
    return *p == '"' || (*p == '`' && p + 1 < end && p[1] == '"');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_xdigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_name_char(char c) { return c == '.' || c == '_' || is_digit(c) || is_letter(c); }

// The compile's index when it covers [first, end) and first lies outside
// quotes: a scan from first then meets the quotes and brackets the index
// saw, so each answer below is the one the plain walk gives.
const expr_text_index *usable_index(const char *first, const char *end)
{
    const expr_cframe *f = expr_cs.frame;
    const expr_text_index *ix = f ? f->index : nullptr;
    if (!ix || first < ix->base || end > ix->end || first >= end) return nullptr;
    return ix->jump[first - ix->base] > -2 ? ix : nullptr;
}

// skip_quote through the index (p opens a quote the index saw).
const char *skip_quote_at(const expr_text_index *ix, const char *p, const char *end)
{
    if (!ix) return skip_quote(p, end);
    return std::min(ix->base + ix->jump[p - ix->base], end);
}

// p opens a bracket at depth 0 of a scan of [.., end): where that scan is
// back at depth 0 (past the partner), or end when it is not before end.
const char *past_group(const expr_text_index *ix, const char *p, const char *end)
{
    int32_t j = ix->jump[p - ix->base];
    if (j < 0 || ix->base + j >= end) return end;
    return ix->base + j + 1;
}

}  // namespace

bool expr_index_build(expr_text_index *ix, const char *text, size_t n)
{
    *ix = expr_text_index();
    if (n >= 0x7fffffffu) return false;
    try {
        ix->jump.assign(n, -1);
        ix->same.assign(n, -1);
        ix->depth.assign(n, 0);
        std::vector<int32_t> any, parens, brackets;
        const char *end = text + n;
        int32_t depth = 0;
        size_t p = 0;
        while (p < n) {
            ix->depth[p] = depth;
            if (opens_quote(text + p, end)) {
                size_t q = static_cast<size_t>(skip_quote(text + p, end) - text);
                ix->jump[p] = static_cast<int32_t>(q);
                for (size_t i = p + 1; i < q; ++i) ix->jump[i] = -2 - static_cast<int32_t>(p);
                p = q;
                continue;
            }
            char c = text[p];
            if (c == '(' || c == '[') {
                ++depth;
                any.push_back(static_cast<int32_t>(p));
                (c == '(' ? parens : brackets).push_back(static_cast<int32_t>(p));
            } else if (c == ')' || c == ']') {
                --depth;
                if (!any.empty()) {
                    ix->jump[any.back()] = static_cast<int32_t>(p);
                    ix->jump[p] = any.back();
                    any.pop_back();
                }
                std::vector<int32_t> &kind = c == ')' ? parens : brackets;
                if (!kind.empty()) {
                    ix->same[kind.back()] = static_cast<int32_t>(p);
                    kind.pop_back();
                }
            }
            ++p;
        }
    } catch (...) {
        *ix = expr_text_index();
        return false;
    }
    ix->base = text;
    ix->end = text + n;
    return true;
}

const char *expr_group_end(const char *first, const char *p, const char *end)
{
    const expr_text_index *ix = usable_index(first, end);
    return ix ? past_group(ix, p, end) : nullptr;
}

bool expr_enclosed(const char *first, const char *end)
{
    if (end - first < 2) return false;
    char open = *first;
    if (open != '(' && open != '[') return false;
    if (const expr_text_index *ix = usable_index(first, end))
        return ix->same[first - ix->base] == end - 1 - ix->base;
    char close = open == '(' ? ')' : ']';
    int depth = 0;
    const char *p = first;
    while (p < end) {
        if (opens_quote(p, end)) {
            p = skip_quote(p, end);
            continue;
        }
        if (*p == open) {
            ++depth;
        } else if (*p == close) {
            if (--depth == 0) return p == end - 1;
        }
        ++p;
    }
    return false;
}

bool expr_sign_is_operator(const char *p, const char *first, const char *end)
{
    char before = p[-1];
    if (std::strchr("#*-/^", before)) return false;
    bool digit_follows = (p + 1 == end) || is_digit(p[1]);
    // The exponent sign of a decimal number: 1e-5, 2.5D+3 (not x1e-5).
    if ((before == 'e' || before == 'E' || before == 'd' || before == 'D') && digit_follows &&
        p - 2 >= first && (is_digit(p[-2]) || p[-2] == '.')) {
        const char *q = p - 2;
        while (q >= first && (is_digit(*q) || *q == '.')) --q;
        if (!(q >= first && (is_letter(*q) || *q == '_'))) return false;
    }
    // The exponent sign of the hexadecimal form: 1.0X-3fe.
    bool xdigit_follows = (p + 1 == end) || is_xdigit(p[1]);
    if ((before == 'X' || before == 'x') && xdigit_follows) {
        const char *q = p - 2;
        while (q >= first && is_xdigit(*q) && *q != '.') --q;
        if (q >= first && *q == '.' && q - 1 >= first && (q[-1] == '0' || q[-1] == '1') &&
            (q - 2 < first || !is_name_char(q[-2])))
            return false;
    }
    return true;
}

const char *expr_find_operator(const char *first, const char *end, const char *op)
{
    size_t len = std::strlen(op);
    bool sign = len == 1 && (op[0] == '+' || op[0] == '-');
    if (const expr_text_index *ix = usable_index(first, end)) {
        // From the right: the first occurrence at the depth of first is the
        // rightmost; a group that closes back to that depth is passed at once.
        const char *base = ix->base;
        ptrdiff_t lo = first - base, hi = end - base;
        int32_t d0 = ix->depth[lo];
        ptrdiff_t i = hi - 1;
        while (i > lo) {
            int32_t j = ix->jump[i];
            if (j <= -2) {  // inside a quote: go before its opening
                i = (-2 - j) - 1;
                continue;
            }
            char c = base[i];
            if ((c == ')' || c == ']') && j >= lo && ix->depth[i] == d0 + 1) {
                i = j - 1;
                continue;
            }
            if (ix->depth[i] == d0 && i < hi - 1 && static_cast<size_t>(hi - i) >= len &&
                std::memcmp(base + i, op, len) == 0 && (!sign || expr_sign_is_operator(base + i, first, end)))
                return base + i;
            --i;
        }
        return nullptr;
    }
    const char *found = nullptr;
    int depth = 0;
    const char *p = first;
    while (p < end) {
        if (opens_quote(p, end)) {
            p = skip_quote(p, end);
            continue;
        }
        char c = *p;
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (depth == 0 && p > first && p < end - 1 &&
                   static_cast<size_t>(end - p) >= len && std::memcmp(p, op, len) == 0) {
            if (!sign || expr_sign_is_operator(p, first, end)) found = p;
        }
        ++p;
    }
    return found;
}

// ---- operators ------------------------------------------------------------------

namespace {

struct binop {
    const char *text;
    int num_op;
    int str_op;  // 0: none
};

// The binary operators, loosest first; each comparison is its own level.
const binop BINOPS[] = {
    {"|", EOP_OR, 0},        {"&", EOP_AND, 0},       {"==", EOP_EQ, EOP_SEQ},
    {">=", EOP_GE, EOP_SGE}, {"<=", EOP_LE, EOP_SLE}, {"<", EOP_LT, EOP_SLT},
    {">", EOP_GT, EOP_SGT},  {"!=", EOP_NE, EOP_SNE}, {"~=", EOP_NE, EOP_SNE},
    {"+", EOP_ADD, EOP_SCAT}, {"-", EOP_SUB, 0},      {"*", EOP_MUL, EOP_SREPEAT},
    {"/", EOP_DIV, 0},
};

// The operator searches of expr_parse in their order, as levels: the row
// and column joins, the binary operators, the Kronecker product, then
// nothing more (the power operator is tracked on its own, as its place
// depends on the version).
constexpr int LEVEL_ROW_JOIN = 0;
constexpr int LEVEL_COL_JOIN = 1;
constexpr int LEVEL_BINOPS = 2;
constexpr int LEVEL_KRON = LEVEL_BINOPS + static_cast<int>(sizeof BINOPS / sizeof BINOPS[0]);
constexpr int LEVEL_NONE = LEVEL_KRON + 1;

// Compiles a part of a text that was searched: the searches below level
// (and power, with power_seen) find nothing in it, as the part's top level
// is a piece of the searched text's (a split at the rightmost operator of
// a level leaves none of that level to its right). So a chain of
// operators is searched once, not again at every link.
int parse_part(const char *first, const char *end, int level, bool power_seen)
{
    expr_cs.known_first = first;
    expr_cs.known_end = end;
    expr_cs.known_level = static_cast<uint8_t>(level);
    expr_cs.known_power = power_seen;
    return expr_parse(first, end);
}

bool occurs_after_first(const char *first, const char *end, char c)
{
    return end - first > 1 && std::memchr(first + 1, c, end - first - 1) != nullptr;
}

// The top operand as a matrix: a numeric becomes a 1x1 matrix.
int as_matrix_operand()
{
    if (expr_top_type() == ET_MAT) return 0;
    if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
    return expr_emit(EOP_M1X1, -1, ET_MAT);
}

int join(const char *first, const char *op, const char *end, int opcode, int level)
{
    if (int rc = parse_part(first, op, level, false)) return rc;
    if (int rc = as_matrix_operand()) return rc;
    if (int rc = parse_part(op + 1, end, level + 1, false)) return rc;
    if (int rc = as_matrix_operand()) return rc;
    if (int rc = expr_pop_types(ET_MAT, 2)) return rc;
    expr_cs.frame->e->needs_matrix_work = 1;
    return expr_emit(opcode, -1, ET_MAT);
}

int binary(const binop &b)
{
    int r = expr_top_type(0), l = expr_top_type(1);
    if (r == ET_MAT || l == ET_MAT) return expr_matrix_operator(b.num_op);
    if (b.str_op && r == ET_STR) {
        if (b.str_op == EOP_SREPEAT) {
            if (int rc = expr_pop_types(ET_STR, 1)) return rc;
            if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
            return expr_emit(EOP_SREPEAT, -1, ET_STR);
        }
        if (int rc = expr_pop_types(ET_STR, 2)) return rc;
        return expr_emit(b.str_op, -1, b.str_op == EOP_SCAT ? ET_STR : ET_NUM);
    }
    if (b.str_op == EOP_SREPEAT && r == ET_NUM && l == ET_STR) {
        if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
        if (int rc = expr_pop_types(ET_STR, 1)) return rc;
        return expr_emit(EOP_SREPEAT, -1, ET_STR);
    }
    if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
    return expr_emit(b.num_op, -1, ET_NUM);
}

// The operand of a unary operator at first: the text less the sign, which
// the searches of every level found empty; power was searched too before
// version 5 (or known empty already).
int unary_operand(const char *first, const char *end, bool power_seen)
{
    return parse_part(first + 1, end, LEVEL_NONE, power_seen || interp.version < 500);
}

int unary(const char *first, const char *end, bool power_seen, bool *done)
{
    *done = false;
    if (*first == '!' || *first == '~') {
        *done = true;
        if (int rc = unary_operand(first, end, power_seen)) return rc;
        if (int rc = expr_pop_types(ET_NUM, 1)) return rc;
        return expr_emit(EOP_NOT, -1, ET_NUM);
    }
    if (*first == '-') {
        *done = true;
        if (int rc = unary_operand(first, end, power_seen)) return rc;
        switch (expr_top_type()) {
        case ET_NUM:
            expr_pop_types(ET_NUM, 1);
            return expr_emit(EOP_NEG, -1, ET_NUM);
        case ET_MAT:
            if (!expr_cs.matrix_mode) return expr_throw(509);
            expr_pop_types(ET_MAT, 1);
            expr_cs.frame->e->needs_matrix_work = 1;
            return expr_emit(EOP_MNEG, -1, ET_MAT);
        default:
            return expr_throw(109);
        }
    }
    return 0;
}

int power(const char *first, const char *end, bool *done)
{
    *done = false;
    if (!occurs_after_first(first, end, '^')) return 0;
    const char *op = expr_find_operator(first, end, "^");
    if (!op) return 0;
    *done = true;
    if (int rc = parse_part(first, op, LEVEL_NONE, false)) return rc;
    if (int rc = parse_part(op + 1, end, LEVEL_NONE, true)) return rc;
    if (int rc = expr_pop_types(ET_NUM, 2)) return rc;
    return expr_emit(EOP_POW, -1, ET_NUM);
}

// The system missing value and .a to .z.
bool missing_literal(const std::string &t, double *x)
{
    if (t == ".") {
        *x = missing_double(0);
        return true;
    }
    if (t.size() == 2 && t[0] == '.' && t[1] >= 'a' && t[1] <= 'z') {
        *x = missing_double(t[1] - 'a' + 1);
        return true;
    }
    return false;
}

// The number forms of the number reader: decimal (a d or D exponent letter
// read as e) and the hexadecimal form.
bool read_number(std::string t, double *x)
{
    const char *exp = nullptr;
    int kind = num_text_check(t.c_str(), &exp);
    if (kind == 0) {
        if (exp) t[exp - t.c_str()] = 'e';
        return !num_text_to_double_opt(t.c_str(), x, false);
    }
    if (kind == 1) {
        // A pattern above the largest double that is no missing code: "."
        num_from_text(x, t.c_str());
        *x = double_from_bits(*x);
        return true;
    }
    return false;
}

int primary(const char *first, const char *end)
{
    compiled_expr *e = expr_cs.frame->e;
    if (opens_quote(first, end)) return expr_string_literal(e, first, end);

    const char *p = first;
    while (p < end && *p != '(' && *p != '[') ++p;

    // A number or a missing value has no bracket: the text of a call is
    // not copied (its arguments may be most of the line).
    if (p == end) {
        std::string text(first, end);
        bool has_exp_letter = text.find_first_of("dDeE") != std::string::npos;
        bool has_sign = text.find_first_of("+-") != std::string::npos;
        if (!has_exp_letter || has_sign || expr_cs.matrix_mode) {
            double x;
            if (read_number(text, &x) || missing_literal(text, &x)) return expr_push_number(e, x);
        }
    }

    if (p - first > EXPR_NAME_MAX) return expr_throw(198);
    if (p < end && *p == '(') {
        std::string name(first, p);
        uint8_t join_saved = expr_cs.join_mode;
        expr_cs.join_mode = 0;
        int rc = expr_resolve_function(e, name.c_str(), p, end);
        expr_cs.join_mode = join_saved;
        return rc;
    }
    return expr_resolve_name(e, first, end);
}

}  // namespace

int expr_matrix_operator(int op)
{
    if (!expr_cs.matrix_mode) return expr_throw(509);
    compiled_expr *e = expr_cs.frame->e;
    e->needs_matrix_work = 1;
    int r = expr_top_type(0), l = expr_top_type(1);
    int rc = 0;
    switch (op) {
    case EOP_SUB:
        if (r == ET_MAT) {
            if ((rc = expr_pop_types(ET_MAT, 1)) || (rc = expr_emit(EOP_MNEG, -1, ET_MAT))) return rc;
        } else {
            if ((rc = expr_pop_types(ET_NUM, 1)) || (rc = expr_emit(EOP_NEG, -1, ET_NUM))) return rc;
        }
        [[fallthrough]];
    case EOP_ADD:
        if (r == ET_MAT && l != ET_MAT) {
            if ((rc = expr_pop_types(ET_MAT, 1)) || (rc = expr_pop_types(ET_NUM, 1))) return rc;
            return expr_emit(EOP_MADD_SCALAR, -1, ET_MAT);
        }
        if (r != ET_MAT) {
            if ((rc = expr_pop_types(ET_NUM, 1)) || (rc = expr_emit(EOP_M1X1, -1, ET_MAT))) return rc;
        }
        if ((rc = expr_pop_types(ET_MAT, 2))) return rc;
        return expr_emit(EOP_MADD, -1, ET_MAT);
    case EOP_MUL:
        if (r == ET_NUM) {
            if ((rc = expr_pop_types(ET_NUM, 1)) || (rc = expr_pop_types(ET_MAT, 1))) return rc;
            return expr_emit(EOP_MSCALE, -1, ET_MAT);
        }
        if (r == ET_MAT && l == ET_MAT) {
            if ((rc = expr_pop_types(ET_MAT, 2))) return rc;
            return expr_emit(EOP_MMUL, -1, ET_MAT);
        }
        if ((rc = expr_pop_types(ET_MAT, 1)) || (rc = expr_pop_types(ET_NUM, 1))) return rc;
        return expr_emit(EOP_MSCALE, -1, ET_MAT);
    case EOP_DIV:
        if ((rc = expr_pop_types(ET_NUM, 1)) || (rc = expr_pop_types(ET_MAT, 1))) return rc;
        return expr_emit(EOP_MDIVS, -1, ET_MAT);
    default:
        return expr_throw(109);
    }
}

int expr_parse(const char *first, const char *end)
{
    compiled_expr *e = expr_cs.frame->e;

    // The nesting is bounded as it grows: each level is a frame on the stack.
    struct nesting_scope {
        nesting_scope() { ++expr_cs.nesting; }
        ~nesting_scope() { --expr_cs.nesting; }
    } nesting;
    // What the caller's searches found empty already (see parse_part).
    const bool known = first == expr_cs.known_first && end == expr_cs.known_end;
    int level = known ? expr_cs.known_level : 0;
    bool power_seen = known && expr_cs.known_power;
    expr_cs.known_first = expr_cs.known_end = nullptr;
    // Also when the stack runs out first (a small stack limit, larger
    // frames): "expression too long".
    if (expr_cs.nesting > EXPR_MAX_NESTING || plat_stack_low()) return expr_throw(130);

    // 1. Enclosing brackets; in a matrix expression a parenthesised group is
    // a matrix literal such as (1,2\3,4).
    bool stripped_paren = false;
    while (expr_enclosed(first, end)) {
        if (*first == '(') stripped_paren = true;
        ++first;
        --end;
        level = 0;
        power_seen = false;
    }
    if (expr_cs.matrix_mode && stripped_paren && !expr_cs.join_mode) {
        expr_cs.join_mode = 1;
        int rc = expr_parse(first, end);
        expr_cs.join_mode = 0;
        return rc;
    }

    // 2. Nothing to compile.
    if (first >= end) return expr_throw(198);

    // 3. Row and column joins.
    if (expr_cs.join_mode) {
        if (level <= LEVEL_ROW_JOIN && occurs_after_first(first, end, '\\'))
            if (const char *op = expr_find_operator(first, end, "\\"))
                return join(first, op, end, EOP_MROWJOIN, LEVEL_ROW_JOIN);
        if (level <= LEVEL_COL_JOIN && occurs_after_first(first, end, ','))
            if (const char *op = expr_find_operator(first, end, ","))
                return join(first, op, end, EOP_MCOLJOIN, LEVEL_COL_JOIN);
    }

    // 4. Binary operators in table order.
    for (int k = std::max(level - LEVEL_BINOPS, 0); k < LEVEL_KRON - LEVEL_BINOPS; ++k) {
        const binop &b = BINOPS[k];
        if (!occurs_after_first(first, end, b.text[0])) continue;
        const char *op = expr_find_operator(first, end, b.text);
        if (!op) continue;
        if (int rc = parse_part(first, op, LEVEL_BINOPS + k, false)) return rc;
        if (int rc = parse_part(op + std::strlen(b.text), end, LEVEL_BINOPS + k + 1, false)) return rc;
        return binary(b);
    }

    // 5. Kronecker product.
    if (expr_cs.matrix_mode && level <= LEVEL_KRON && occurs_after_first(first, end, '#')) {
        if (const char *op = expr_find_operator(first, end, "#")) {
            if (int rc = parse_part(first, op, LEVEL_KRON, false)) return rc;
            if (int rc = parse_part(op + 1, end, LEVEL_NONE, false)) return rc;
            if (int rc = expr_pop_types(ET_MAT, 2)) return rc;
            e->needs_matrix_work = 1;
            return expr_emit(EOP_MKRON, -1, ET_MAT);
        }
    }

    // 6. Unary operators and power: from version 5 on the unary operators
    // bind looser than ^ (-2^2 is -4); before it, tighter.
    bool done = false;
    int rc;
    if (interp.version >= 500) {
        rc = unary(first, end, power_seen, &done);
        if (done) return rc;
        if (!power_seen) {
            rc = power(first, end, &done);
            if (done) return rc;
        }
    } else {
        if (!power_seen) {
            rc = power(first, end, &done);
            if (done) return rc;
        }
        rc = unary(first, end, power_seen, &done);
        if (done) return rc;
    }

    // 7. Transpose.
    if (expr_cs.matrix_mode && end - first >= 2 && end[-1] == '\'' && end[-2] != '"') {
        // The operand holds no operator that steps 3 to 6 did not find here.
        if ((rc = parse_part(first, end - 1, LEVEL_NONE, true))) return rc;
        switch (expr_top_type()) {
        case ET_NUM: return 0;  // a scalar is its own transpose
        case ET_MAT:
            expr_pop_types(ET_MAT, 1);
            e->needs_matrix_work = 1;
            return expr_emit(EOP_MTRANS, -1, ET_MAT);
        default: return expr_throw(109);
        }
    }

    // 8. Primaries.
    return primary(first, end);
}

void expr_top_level_commas(const char *first, const char *end, std::vector<const char *> *cuts)
{
    cuts->clear();
    const expr_text_index *ix = usable_index(first, end);
    int depth = 0;
    const char *p = first;
    while (p < end) {
        if (opens_quote(p, end)) {
            p = skip_quote_at(ix, p, end);
            continue;
        }
        if ((*p == '(' || *p == '[') && depth == 0 && ix) {
            p = past_group(ix, p, end);
            continue;
        }
        if (*p == '(' || *p == '[') ++depth;
        else if (*p == ')' || *p == ']') --depth;
        else if (*p == ',' && depth == 0) cuts->push_back(p);
        ++p;
    }
}

int expr_compile_args(const char *first, const char *end, int compile, int *count)
{
    *count = 0;
    if (expr_enclosed(first, end)) {
        ++first;
        --end;
    }
    if (first >= end) return 0;
    std::vector<const char *> cuts;
    expr_top_level_commas(first, end, &cuts);
    *count = static_cast<int>(cuts.size()) + 1;
    if (!compile) return 0;
    // Last argument first, so that the first argument ends on top.
    const char *arg_end = end;
    for (int i = static_cast<int>(cuts.size()); i >= 0; --i) {
        const char *arg_first = i > 0 ? cuts[i - 1] + 1 : first;
        if (int rc = expr_parse(arg_first, arg_end)) return rc;
        arg_end = i > 0 ? cuts[i - 1] : first;
    }
    return 0;
}
