// Shared pieces of the internal stripe commands; see ms_cmd_common.h.
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"

#include <cstring>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

namespace {

// One fixed name serves all copies, and the destructor of ms_stripe_hold drops by this name, so
// only one hold with a copy should be alive at a time.
constexpr const char *COPY_NAME = "<ms_work>";
constexpr int COPY_KIND = 11;

}  // namespace

// Turns a matrix argument into the names and kinds under which its values and stripes are stored.
// r(A) gives row kind 23 and column kind 24, e(V) gives the shared estimation stripe and the
// matrix VCE, and a bare name keeps the default kinds of ms_matdesc.
int ms_matdesc_parse(const char *text, ms_matdesc *out)
{
    *out = ms_matdesc{};
    const size_t n = std::strlen(text);
    if (n >= 2 && text[1] == '(') {
        // The form letter(name): a ")" last and a name inside.
        if (n < 4 || text[n - 1] != ')') return err_report(198);
        // n - 3 leaves out the letter and both parentheses: r(abc) has 6 characters and yields the
        // 3 of abc.
        const std::string inner(text + 2, n - 3);
        if (inner.find_first_of("() ") != std::string::npos) return err_report(198);
        if (text[0] == 'r') {
            out->matrix_kind = MAT_CLASS_R;
            out->row_kind = 23;
            out->col_kind = 24;
            out->name = out->matrix_name = inner;
            return 0;
        }
        if (text[0] != 'e') return err_report(198);
        if (inner == "Cns") return err_report(198);
        // The coefficient vector and the variance matrix share one stripe, stored as colnames, so
        // rows and columns get the same kind.
        if (inner == "b" || inner == "_b" || inner == "V" || inner == "VCE") {
            out->matrix_kind = MAT_CLASS_EST;
            out->row_kind = out->col_kind = MAT_EST_STRIPE_KIND;
            out->name = "colnames";
            out->matrix_name = inner == "b" || inner == "_b" ? "_b" : "VCE";
            return 0;
        }
        out->matrix_kind = MAT_CLASS_E;
        out->row_kind = 28;
        out->col_kind = 29;
        out->name = out->matrix_name = inner;
        return 0;
    }
    if (n == 0) return err_report(198);
    out->name = out->matrix_name = text;
    return 0;
}

// Reads up to the next blank or comma and leaves the parser on that character, so that options
// after the word can still be parsed. syntax_error only chooses which error a word that is too
// long gives.
int ms_matarg_word(parse_ctx *pc, std::string *word, size_t longest, bool syntax_error)
{
    const char *p = pc->position;
    while (*p == ' ') ++p;
    const char *q = p;
    while (*q && *q != ' ' && *q != ',') ++q;
    word->assign(p, q);
    pc->position = const_cast<char *>(q);
    // The position was moved by hand, so the token state kept from before must go, or the next
    // read could return to text already consumed.
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    if (word->empty()) return err_on_or_off("matrix name");
    if (word->size() > longest) return syntax_error ? err_report(198) : err_invalid("matrix name");
    return 0;
}

std::string ms_text_before_comma(parse_ctx *pc)
{
    char *line = pc->position;
    char *comma = std::strchr(line, ',');
    std::string before = comma ? std::string(line, comma) : std::string(line);
    // The comma itself is not consumed; without one the parser ends up at the terminating zero.
    pc->position = comma ? comma : line + std::strlen(line);
    pc->token_start = nullptr;
    pc->pushed_back = 0;
    return before;
}

void ms_show_paragraph(const std::string &text)
{
    interp.output_level = 0;
    disp_set_style();
    disp_text_mode("{res}{p 2 2 2}\n", 1);
    disp_text(text.c_str());
    disp_text_mode("\n{p_end}\n", 1);
}

// depth is the count of open parentheses less the closed ones, so a positive value means one was
// left open.
int at_spec_error(int depth)
{
    err_print("invalid at() specification;\n");
    err_print(std::string("unmatched ") + (depth > 0 ? "open" : "close") + " parenthesis\n");
    return 198;
}

int ms_store_r_row(const char *name, const double *values, int n)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_R;
    // A single row: the bounds are rows 0 to 0 and columns 0 to n - 1.
    const bool ok = mat_store(name, MAT_FULL, values, n, 0, 0, 0, n - 1) != nullptr;
    if (ok) ret_note_matrix();
    int rc = ok ? ms_set_default_both(name, MAT_CLASS_R) : 950;
    matst.matrix_class = saved;
    // 1 is passed through so that Break stays distinct from a failure; any other code becomes 950.
    return rc == 1 ? 1 : rc ? 950 : 0;
}

// Kinds 23 and 24 are the row and column stripes of r() matrices, and only these are copied, so
// the caller can go on reading after r() changes. Other stripes are merely pointed at and must
// stay alive while the hold is used. A null ms is accepted and held as null.
int ms_stripe_hold::take(ms_stripe *ms, int kind)
{
    ms_ = ms;
    copy_ = false;
    if (!ms || (kind != 23 && kind != 24)) return 0;
    if (int rc = ms_copy_named(COPY_NAME, COPY_KIND, ms_name_of(ms), kind, 0)) return rc;
    ms_ = ms_find_stripe(COPY_NAME, COPY_KIND);
    if (!ms_) return 950;
    // Set only once the copy exists and is found, since it makes the destructor drop it.
    copy_ = true;
    return 0;
}

ms_stripe_hold::~ms_stripe_hold()
{
    if (copy_) ms_drop(COPY_NAME, COPY_KIND, 0);
}

// Stores the values first, then creates both stripes and lets the builders fill them. A builder
// must append exactly as many elements as its side has. On failure the matrix may already be
// stored, so the caller has to clear r().
int ms_store_r_matrix(const char *name, const double *data, int rows, int cols, const ms_stripe_builder &row_stripe,
                      const ms_stripe_builder &col_stripe)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_R;
    // Puts the class back on each of the returns below, also after a builder has run with the
    // class set to r().
    struct restore {
        int saved;
        ~restore() { matst.matrix_class = saved; }
    } r{saved};
    if (!mat_store(name, MAT_FULL, data, cols, 0, rows - 1, 0, cols - 1)) return 950;
    ret_note_matrix();
    ms_stripe *rs = ms_create_for_matrix(name, MAT_CLASS_R, 0, rows);
    ms_stripe *cs = rs ? ms_create_for_matrix(name, MAT_CLASS_R, 1, cols) : nullptr;
    if (!rs || !cs) return 950;
    if (int rc = row_stripe(rs)) return rc == 1 ? 1 : 950;
    if (int rc = col_stripe(cs)) return rc == 1 ? 1 : 950;
    return 0;
}

// The builder keeps only the pointer, so prefix must still be valid when the builder runs.
ms_stripe_builder ms_numbered(const char *prefix)
{
    return [prefix](ms_stripe *s) { return ms_fill_numbered(s, prefix); };
}

// Both strings are copied into the builder, so temporaries may be passed, as cmd_ms_balance does.
ms_stripe_builder ms_one_name(const std::string &op, const std::string &name)
{
    return [op, name](ms_stripe *s) { return ms_append(s, nullptr, 0, op.c_str(), name.c_str()); };
}

int ms_option_stripe_find(const char *matrix_arg, bool row, ms_option_stripe *out)
{
    // The coefficient vector is set up as the default and is used when the option is missing or
    // empty.
    out->desc = ms_matdesc{};
    out->desc.matrix_kind = MAT_CLASS_EST;
    out->desc.row_kind = out->desc.col_kind = MAT_EST_STRIPE_KIND;
    out->desc.name = "colnames";
    out->desc.matrix_name = "_b";
    if (matrix_arg && matrix_arg[0])
        if (int rc = ms_matdesc_parse(matrix_arg, &out->desc)) return rc;
    const int kind = row ? out->desc.row_kind : out->desc.col_kind;
    ms_stripe *ms = ms_find_stripe(out->desc.name.c_str(), kind);
    if (!ms || ms->nel == 0) return out->desc.estimation() ? err_report(301) : ms_report_matrix_not_found();
    // Taken after the checks, and out->ms is then read from the hold, as it may be a copy and not
    // the stripe just found.
    if (int rc = out->hold.take(ms, kind)) return rc;
    out->ms = out->hold.get();
    return 0;
}

// Older versions are raised to 1499 and 1500 or later pass unchanged: 1300 gives 1499, 1600 gives
// 1600.
int ms_user_grammar() { return interp.version >= 1500 ? interp.version : 1499; }

// Interactions and other kinds have no single operator, so they give the empty string, as does a
// null operator.
std::string ms_term_op(const ms_term *term)
{
    if (!term || !term->rec) return "";
    const char *op = nullptr;
    if (term->type == MS_TT_simple || term->type == MS_TT_error) op = static_cast<const ms_sterm *>(term->rec)->op;
    else if (term->type == MS_TT_factor) op = static_cast<const ms_fterm *>(term->rec)->op;
    return op ? op : "";
}

std::string ms_term_name(const ms_term *term)
{
    if (!term || !term->rec) return "";
    const char *name = nullptr;
    if (term->type == MS_TT_simple || term->type == MS_TT_error) name = static_cast<const ms_sterm *>(term->rec)->name;
    else if (term->type == MS_TT_factor) name = static_cast<const ms_fterm *>(term->rec)->name;
    return name ? name : "";
}

// A term without elements does not count as free, although 0 >= 0 would hold.
bool ms_term_allfree(const ms_term *term) { return term && term->nel > 0 && term->nel_fp >= term->nel; }

// Looks the name up both as a plain variable and as a factor, then decides between the two. Of the
// negative results, -2 means that an abbreviation fits several terms, and the others mean not
// found. term and factor are filled only for COV_FOUND and COV_BOTH_EXACT.
ms_covariate_status ms_covariate_find(const ms_stripe *ms, const char *prefix, const char *name, int *term,
                                      bool *factor)
{
    const int abbrev = interp.varabbrev ? 1 : 0;
    const int v = ms_find_term(ms, prefix, name, abbrev);
    const int f = ms->nfterms > 0 ? ms_find_fvterm(ms, prefix, name, abbrev) : -1;
    auto full = [&](int t) { return ms_term_name(ms->heap[t].h_term); };
    *term = -1;
    *factor = false;
    if (f >= 0 && v < 0) {
        // A factor found by abbreviation loses to an ambiguous plain lookup; only a name typed in
        // full settles it.
        if (v == -2 && full(f) != name) return COV_AMBIGUOUS;
        *term = f;
        *factor = true;
        return COV_FOUND;
    }
    if (f < 0 && v < 0) return v == -2 || f == -2 ? COV_AMBIGUOUS : COV_NOT_FOUND;
    if (v >= 0 && f < 0) {
        if (f == -2 && full(v) != name) return COV_AMBIGUOUS;
        *term = v;
        return COV_FOUND;
    }
    // Both lookups succeeded, so a full name beats an abbreviation. If price is a plain variable
    // and pri a factor, typing pri picks the factor, while pr fits both only as an abbreviation
    // and ends as ambiguous.
    const bool is_f = full(f) == name, is_v = full(v) == name;
    if (is_f && is_v) {
        *term = f;
        *factor = true;
        return COV_BOTH_EXACT;
    }
    if (is_f) {
        *term = f;
        *factor = true;
        return COV_FOUND;
    }
    if (is_v) {
        *term = v;
        return COV_FOUND;
    }
    return COV_AMBIGUOUS;
}

// A nullptr result means the kind is accepted, as for plain names and factor levels. Callers put
// the words in front of their own message, such as " not allowed".
const char *ms_refused_kind_words(const ms_eldesc *desc)
{
    switch (desc->type) {
    case MS_TT_error: return "error terms";
    case MS_TT_latent: return "latent terms";
    case MS_TT_function: return "functions";
    case MS_TT_interaction: return "levels of interactions";
    case MS_TT_product: return "levels of products";
    default: return nullptr;
    }
}
