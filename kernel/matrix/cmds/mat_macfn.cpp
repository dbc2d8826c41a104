// Matrix macro functions.
#include "kernel/matrix/cmds/mat_macfn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {

// Answers the macro functions that ask a matrix for its row or column names, or for the position
// of a named row, column or equation. Requests normally go through mat_macfn_parse, which reads
// the matrix argument and has lookup_arg fill in sizes, stripe and the number of labels to use;
// the name functions then write text and the position functions search the stripe. The rows of
// e(b) and e(Cns) have no row stripe and get made-up labels, so they are tested for before the
// stripe is touched.
enum fn_mode { MODE_EQ = 0, MODE_PREFIX = 1, MODE_NAMES = 2, MODE_FULL = 3, MODE_VARLIST = 10, MODE_LFNAMES = 11 };

// The mode of a function word (rown.., rowe.., rowp.., rowf.., rowvarlist,
// rowlfnames and the col forms).
int mode_of(const char *w)
{
    // These two are compared whole, as the letter switch would send both to MODE_NAMES. The 3
    // skips row or col.
    if (std::strcmp(w + 3, "varlist") == 0) return MODE_VARLIST;
    if (std::strcmp(w + 3, "lfnames") == 0) return MODE_LFNAMES;
    switch (w[3]) {
    case 'e': return MODE_EQ;
    case 'p': return MODE_PREFIX;
    case 'f': return MODE_FULL;
    default: return MODE_NAMES;
    }
}

// Appends text to out (capacity cap); false when it does not fit.
bool append(char *out, size_t *len, size_t cap, const std::string &text)
{
    // The 1 is for the ending null: with cap 10 and 4 characters in out, a text of 5 just fits and
    // one of 6 is refused, leaving out as it was.
    if (*len + text.size() + 1 > cap) return false;
    std::memcpy(out + *len, text.c_str(), text.size() + 1);
    *len += text.size();
    return true;
}

int too_few_parens()
{
    err_print("too few ')'\n");
    return 132;
}

std::string quote_compound(const std::string &t) { return "`\"" + t + "\"'"; }

// The rows of e(b) and e(Cns), whose stripes are no row stripes.
bool special_rows(const mat_macfn_arg &a, int columns) { return !columns && (a.is_b || a.is_Cns); }

// The text of the special rows: "y1" for e(b), r1 .. rN for e(Cns); "_"
// per row for equations and prefixes.
std::string special_rows_text(const mat_macfn_arg &a, int mode)
{
    const bool underscore = mode == MODE_EQ || mode == MODE_PREFIX || mode == MODE_LFNAMES;
    if (a.is_b) return underscore ? "_" : "y1";
    std::string t;
    for (int i = 1; i <= a.rows; ++i) {
        if (i > 1) t += ' ';
        t += underscore ? std::string("_") : "r" + std::to_string(i);
    }
    return t;
}

// The label of the extra last column of e(Cns).
std::string cns_piece(int mode, bool has_equations, bool quoted)
{
    std::string t;
    switch (mode) {
    case MODE_NAMES: case MODE_VARLIST: t = "_r"; break;
    case MODE_EQ: case MODE_LFNAMES: t = has_equations ? "_Cns" : "_"; break;
    case MODE_FULL: t = has_equations ? "_Cns:_r" : "_r"; break;
    default: return "";
    }
    if (quoted) t = (mode == MODE_EQ || mode == MODE_LFNAMES) ? "\"" + t + "\"" : quote_compound(t);
    return t;
}

// The options quoted and slash of the name functions.
int read_options(parse_ctx *pc, bool *quoted, bool *slash)
{
    *quoted = *slash = false;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    *quoted = opt_switch(pc, sc, "quoted", 1, 0) == 1;
    *slash = opt_switch(pc, sc, "slash", 5, 0) == 1;
    return opt_report_leftover(pc, sc);
}

// The rest of the line, blanks skipped, consumed.
std::string rest_of_line(parse_ctx *pc)
{
    char *p = pc->position;
    while (*p == ' ') ++p;
    std::string t = p;
    // The position is moved by hand, so a pushed-back token has to be forgotten too; only the
    // returned copy loses its trailing blanks.
    pc->position = p + t.size();
    pc->pushed_back = 0;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Finds the matrix of a parsed argument (class letter 0, 'e', 'r', or 'R'
// for the pending return() of the running program) and fills in its sizes
// and stripe. 111 after "matrix NAME not found".
int lookup_arg(const std::string &name, char cls, int columns, mat_macfn_arg *a)
{
    std::string stored = name, shown = name;
    int kind = MAT_CLASS_GLOBAL;
    if (cls == 'e') {
        shown = "e(" + name + ")";
        kind = MAT_CLASS_E;
        // b and V are stored as _b and VCE, and together with Cns they are looked up in
        // MAT_CLASS_EST; other e() matrices stay in MAT_CLASS_E. Below version 1100 e(Cns) is
        // treated as one of those others.
        if (name == "b") { stored = "_b"; a->is_b = true; }
        else if (name == "V") { stored = "VCE"; a->is_V = true; }
        else if (name == "Cns" && interp.version >= 1100) { stored = "Cns"; a->is_Cns = true; }
        if (a->is_b || a->is_V || a->is_Cns) kind = MAT_CLASS_EST;
        a->e_ref = true;
    } else if (cls == 'r') {
        shown = "r(" + name + ")";
        kind = MAT_CLASS_R;
        a->r_ref = true;
    } else if (cls == 'R') {
        shown = "return(" + name + ")";
        kind = interp.local_kind + MAT_RETPEND_OFFSET;
    }
    // matst.matrix_class is shared state, so it is changed for this one lookup and put back
    // whether or not the matrix was found.
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = kind;
    matrix_handle h;
    const bool found = !name.empty() && mat_lookup(stored.c_str(), &h);
    matst.matrix_class = saved;
    if (!found) {
        err_print("matrix ");
        return err_not_found(shown.c_str());
    }
    a->rows = h.rows;
    a->cols = h.cols;
    // A multinomial fit keeps its coefficients one equation a row; e(b) is
    // their one row of rows x columns values, as matrix list and copies of
    // e(b) show it.
    if (a->is_b && _check_eclass() == 4 && interp.version >= 600) {
        // A stored 2 x 3 thus counts as 1 x 6.
        a->rows = 1;
        a->cols = h.rows * h.cols;
    }
    // The standard results use the one stripe colnames whichever side is asked for; other matrices
    // have a row and a column stripe under their own name.
    int sk;
    if (kind == MAT_CLASS_EST) sk = MAT_EST_STRIPE_KIND;
    else sk = columns ? mat_col_stripe_kind(kind) : mat_row_stripe_kind(kind);
    const ms_stripe *ms = static_cast<const ms_stripe *>(nobj_find_payload(kind == MAT_CLASS_EST ? "colnames" : stored.c_str(), sk));
    a->stripe = ms;
    int32_t count = columns ? a->cols : a->rows;
    // The last column of e(Cns) is not counted in the stripe and is added by the callers, so a 2 x
    // 5 matrix has 4 labels to read here. The count is then held to the stripe's length, and to 0
    // without a stripe, which lets callers loop up to it without testing for null.
    if (columns && a->is_Cns) --count;
    if (ms && count > ms->nel) count = ms->nel;
    if (!ms) count = 0;
    a->count = count < 0 ? 0 : count;
    return 0;
}

}  // namespace

// Accepts A, e(b), (A) and (e(b)). For the last, the outer parenthesis sets parenthesized, e
// followed by a parenthesis gives the class letter, b is the name, and two closing parentheses are
// required. On success pc stands behind the argument, where the callers read options or a
// description.
int mat_macfn_parse(parse_ctx *pc, int columns, mat_macfn_arg *a)
{
    *a = mat_macfn_arg{};
    char *p = pc->position;
    while (*p == ' ') ++p;
    pc->position = p;
    pc->pushed_back = 0;
    if (*p == '(') {
        a->parenthesized = true;
        pc->position = p + 1;
    }
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    char cls = 0;
    if ((name == "e" || name == "r") && *pc->position == '(') {
        cls = name[0];
        pc->position++;
        name = tok_next(pc, TOK_SEP_COMMAND);
        if (std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0) return too_few_parens();
    }
    if (a->parenthesized && std::strcmp(tok_next(pc, TOK_SEP_COMMAND), ")") != 0) return too_few_parens();
    return lookup_arg(name, cls, columns, a);
}

// out must hold mac_capacity() bytes. It is emptied at once, so a failed lookup leaves an empty
// string; text too long for it ends in 1000.
int mat_macfn_names(parse_ctx *pc, const char *function, char *out)
{
    out[0] = '\0';
    const int columns = function[0] == 'c';
    const int mode = mode_of(function);
    mat_macfn_arg a;
    if (int rc = mat_macfn_parse(pc, columns, &a)) return rc;
    bool quoted = false, slash = false;
    if (!a.parenthesized)
        if (int rc = read_options(pc, &quoted, &slash)) return rc;
    const size_t cap = mac_capacity();
    size_t len = 0;
    if (special_rows(a, columns)) {
        if (!append(out, &len, cap, special_rows_text(a, mode))) return err_report(1000);
        return 0;
    }
    const ms_stripe *ms = a.stripe;
    if (mode == MODE_VARLIST || mode == MODE_LFNAMES) {
        std::vector<char> piece(PARSE_TOKEN_SIZE + 16);
        for (int i = 0; i < a.count; ++i) {
            const bool fp = ms->heap[i].h_el->freeparm != 0;
            std::string t;
            if (mode == MODE_VARLIST && fp) {
                t = "_cons";
            } else {
                // The numbers match MODE_NAMES, MODE_FULL and MODE_EQ: names for a variable list,
                // the full text for a free parameter, otherwise the equation alone.
                const int m = mode == MODE_VARLIST ? 2 : fp ? 3 : 0;
                const int q = mode == MODE_LFNAMES && quoted ? 2 : 0;
                if (ms_element_text(ms, i, m, q, 1, 1, piece.data(), static_cast<int64_t>(piece.size())))
                    return err_report(1000);
                t = piece.data();
                if (mode == MODE_LFNAMES && slash && ms->has_slash && ms->heap[i].slash) t += " /";
            }
            if (!append(out, &len, cap, (i ? " " : "") + t)) return err_report(1000);
        }
    } else if (a.count > 0) {
        // The four basic modes are written straight to out in one call, so len has to be measured
        // again before the e(Cns) piece can be appended.
        if (ms_elements_text(ms, 0, a.count, mode, quoted ? 2 : 0, 1, slash ? 1 : 0, out, static_cast<int64_t>(cap)))
            return err_report(1000);
        len = std::strlen(out);
    }
    if (columns && a.is_Cns) {
        const std::string piece = cns_piece(mode, ms_has_equations(ms), quoted);
        if (!piece.empty() && !append(out, &len, cap, (len ? " " : "") + piece)) return err_report(1000);
    }
    return 0;
}

namespace {

// The number a text names in a matrix's stripe (find: the element or the
// equation lookup, 1-based or 0 for none), or ".".
template <typename Find>
int numb_of(parse_ctx *pc, const char *function, char *out, Find find)
{
    const int columns = function[0] == 'c';
    mat_macfn_arg a;
    if (int rc = mat_macfn_parse(pc, columns, &a)) return rc;
    // Read before the tests below, so the description is consumed even where the answer is a plain
    // period.
    const std::string desc = rest_of_line(pc);
    std::strcpy(out, ".");
    if (special_rows(a, columns) || desc.empty() || !a.stripe) return 0;
    // A context of its own keeps the search from moving the caller's position.
    parse_ctx local{};
    const int n = find(&local, a, desc.c_str());
    // A search result below 1 leaves the period in place; out needs room for 32 bytes.
    if (n >= 1) std::snprintf(out, 32, "%d", n);
    return 0;
}

}  // namespace

int mat_macfn_numb(parse_ctx *pc, const char *function, char *out)
{
    return numb_of(pc, function, out, [](parse_ctx *ctx, const mat_macfn_arg &a, const char *desc) {
        ms_eldesc *work = ms_desc_new();
        if (!work) return 0;
        int idx = -1;
        // ms_find sets a 0-based index, so 1 is added and 0 stays free to mean none.
        const int n = ms_find(ctx, a.stripe, a.count, desc, 2, 1, &idx, work) == 0 ? idx + 1 : 0;
        ms_desc_free(work);
        return n;
    });
}

int mat_macfn_eqnumb(parse_ctx *pc, const char *function, char *out)
{
    return numb_of(pc, function, out, [](parse_ctx *ctx, const mat_macfn_arg &a, const char *desc) {
        int q = -1;
        return ms_find_eq(ctx, a.stripe, desc, 1, &q) == 0 ? q : 0;
    });
}

// Fills names with pointers into buffer, so they last only as long as the caller leaves buffer
// alone. Both are emptied first and stay empty when an error is returned.
int mat_macfn_names_ext(const char *text, std::vector<const char *> *names, std::vector<char> *buffer, int columns)
{
    names->clear();
    buffer->clear();
    std::string copy = text;
    parse_ctx local{};
    parse_ctx_point(&local, copy.data());
    mat_macfn_arg a;
    bool quoted = false, slash = false;
    // Outside callers also name the results a program is setting, as
    // return(name); the macro functions have no such form.
    const char *p = copy.c_str();
    while (*p == ' ') ++p;
    const size_t len = std::strlen(p);
    // return( and the closing parenthesis make 8 characters, so more than 8 means a name is
    // present: return(x) has 9 and yields x.
    if (std::strncmp(p, "return(", 7) == 0 && len > 8 && p[len - 1] == ')') {
        if (int rc = lookup_arg(std::string(p + 7, len - 8), 'R', columns, &a)) return rc;
    } else {
        if (int rc = mat_macfn_parse(&local, columns, &a)) return rc;
        if (!a.parenthesized)
            if (int rc = read_options(&local, &quoted, &slash)) return rc;
    }
    std::vector<std::string> items;
    if (special_rows(a, columns)) {
        if (a.is_b) items.push_back("y1");
        else
            for (int i = 1; i <= a.rows; ++i) items.push_back("r" + std::to_string(i));
    } else {
        std::vector<char> piece(PARSE_TOKEN_SIZE + 16);
        for (int i = 0; i < a.count; ++i) {
            if (int rc = ms_element_text(a.stripe, i, 2, quoted ? 2 : 0, 1, 1, piece.data(),
                                         static_cast<int64_t>(piece.size())))
                return rc;
            items.push_back(piece.data());
        }
        if (columns && a.is_Cns) items.push_back("_r");
    }
    size_t total = 0;
    for (const auto &s : items) total += s.size() + 1;
    // Sized in full before any pointer is taken; growing it later could move the text and leave
    // earlier entries of names dangling.
    buffer->resize(total);
    size_t at = 0;
    for (const auto &s : items) {
        std::memcpy(buffer->data() + at, s.c_str(), s.size() + 1);
        at += s.size() + 1;
    }
    at = 0;
    for (const auto &s : items) {
        names->push_back(buffer->data() + at);
        at += s.size() + 1;
    }
    return 0;
}
