// _ms_dydx_parse: the covariates of dydx(), dyex(), eydx() and eyex()
// resolved against the column stripe of the coefficients, returned as
// stripe elements in r(varlist) (a factor as its levels, the base level
// with its base mark).
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"

namespace {

// Turns the covariate list of a dydx()-type option into stripe elements in r(varlist). One record
// is built for each term of the coefficient stripe, the words of the list mark records and factor
// levels as selected, and a last pass over the terms writes the marked ones. Output therefore
// follows stripe order, and a covariate named twice appears once. Records and stripe terms share
// one index, so the index a lookup returns addresses both. r() is cleared before the words are
// resolved, so a word that fails leaves r(varlist) unset.
struct dydx_rec {
    int32_t kind = 0;
    bool allfree = false;
    bool selected = false;
    // 1 for a simple term other than _cons, the level count for a factor, 0 for the rest. The
    // output pass demands 1 of a simple term, which is how _all can mark _cons and still not
    // return it.
    int32_t ncols = 0;
    // One flag per level, sized for factor terms alone and indexed by the level's position, not
    // its value.
    std::vector<uint8_t> level_sel;
};

// With min 2, "_c" and "_con" match "_continuous", but "_" is too short and "_cons" differs at its
// fifth character, so it goes on to the name lookup.
bool is_prefix_of(const std::string &word, const char *full, size_t min)
{
    return word.size() >= min && word.size() <= std::strlen(full) && std::strncmp(full, word.c_str(), word.size()) == 0;
}

struct dydx_state {
    const ms_stripe *ms = nullptr;
    std::vector<dydx_rec> recs;
    std::string option;   // "dydx()" ...

    // The first line of every message.
    void head() const { err_print("invalid " + option + " option;\n"); }
    // Returns the code it is given, so a caller can report and return in one statement.
    int fail(const std::string &text, int code) const
    {
        head();
        err_print(text + "\n");
        return code;
    }
};

void select_factor(dydx_rec &r)
{
    r.selected = true;
    std::fill(r.level_sel.begin(), r.level_sel.end(), 1);
}

void select_kinds(dydx_state &s, bool vars, bool factors)
{
    for (dydx_rec &r : s.recs) {
        // The keywords pass over free parameters silently, whereas naming one directly is an error
        // in select_token.
        if (r.allfree) continue;
        if (vars && r.kind == MS_TT_simple) r.selected = true;
        if (factors && s.ms->nfterms > 0 && r.kind == MS_TT_factor) select_factor(r);
    }
}

int select_token(dydx_state &s, const std::string &tok, ms_eldesc *desc)
{
    parse_ctx local{};
    const int version = interp.version;
    if (int rc = ms_desc_parse(&local, desc, tok.c_str(), version, 1, 2, 1)) {
        s.head();
        return ms_desc_parse(&local, desc, tok.c_str(), version, 0, 2, 1) ? rc : rc;
    }
    // Null means a variable or a factor level, the two types handled below.
    if (const char *words = ms_refused_kind_words(desc)) return s.fail(std::string(words) + " not allowed", 198);
    int term = -1;
    if (desc->type == MS_TT_simple) {
        const ms_part &p = desc->vars[0];
        bool factor = false;
        // A plain name may stand for a continuous variable or for a whole factor; the factor flag
        // tells which, and a factor found this way has all its levels marked.
        switch (ms_covariate_find(s.ms, p.op, p.name, &term, &factor)) {
        case COV_FOUND: break;
        case COV_NOT_FOUND: return s.fail("'" + tok + "' not found in list of covariates", 322);
        case COV_BOTH_EXACT:
            s.head();
            err_print_kmcl(std::string("{p 0 0 2}variable ") + p.name +
                           " may not be present in model as factor and continuous predictor{p_end}\n");
            return 111;
        default: s.head(); return err_name_msg(4, tok.c_str());
        }
        dydx_rec &r = s.recs[static_cast<size_t>(term)];
        if (r.allfree) return s.fail("free parameters not allowed", 198);
        if (factor) select_factor(r);
        else r.selected = true;
        return 0;
    }
    if (desc->type == MS_TT_factor) {
        const ms_part &p = desc->facs[0];
        // A word with a level, such as 3.group, looks for the factor term; abbreviated names are
        // accepted only when varabbrev is on.
        term = ms_find_fvterm(s.ms, p.op, p.name, interp.varabbrev ? 1 : 0);
        if (term < 0) return s.fail("factor '" + tok + "' not found in list of covariates", 322);
        const auto *ft = static_cast<const ms_fterm *>(s.ms->heap[term].h_term->rec);
        // The result is a position: with levels 1, 3 and 5, level 3 gives j = 1 and marks
        // level_sel[1], while level 2 gives a negative j and error 322.
        const int j = fvlevels_find(ft, p.level, p.versus);
        if (j < 0)
            return s.fail("level " + std::to_string(p.level) + " of factor variable '" + p.name +
                              "' not found in list of covariates",
                          322);
        dydx_rec &r = s.recs[static_cast<size_t>(term)];
        if (r.allfree) return s.fail("free parameters not allowed", 198);
        // The term must be marked as well as the level, because the output pass skips unmarked
        // terms before it looks at level flags.
        r.selected = true;
        r.level_sel[static_cast<size_t>(j)] = 1;
    }
    return 0;
}

}  // namespace

int cmd_ms_dydx_parse(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    // Taken before the options are parsed, since this call moves the context up to the comma.
    const std::string list = ms_text_before_comma(pc);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool ey = opt_switch(pc, ctx, "ey", 2, 0) == 1;
    const bool ex = opt_switch(pc, ctx, "ex", 2, 0) == 1;
    char matarg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    // Must live to the end of the function: it holds the stripe that s.ms points to, which is
    // still read after ret_clear().
    ms_option_stripe found;
    if (int rc = ms_option_stripe_find(matarg, false, &found)) return rc;
    dydx_state s;
    s.ms = found.ms;
    s.option = ey && ex ? "eyex()" : ey ? "eydx()" : ex ? "dyex()" : "dydx()";
    s.recs.resize(static_cast<size_t>(s.ms->nterms));
    for (int t = 0; t < s.ms->nterms; ++t) {
        const ms_term *term = s.ms->heap[t].h_term;
        dydx_rec &r = s.recs[static_cast<size_t>(t)];
        r.kind = term->type;
        r.allfree = ms_term_allfree(term);
        if (r.kind == MS_TT_simple && ms_term_name(term) != "_cons") r.ncols = 1;
        if (r.kind == MS_TT_factor) {
            r.ncols = static_cast<const ms_fterm *>(term->rec)->nlevels;
            r.level_sel.assign(static_cast<size_t>(r.ncols), 0);
        }
    }
    const uint64_t cap = mac_line_capacity();
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return err_report(950);
    ret_clear();
    std::vector<char> buf(list.begin(), list.end());
    buf.push_back('\0');
    parse_ctx tp{};
    parse_ctx_point(&tp, buf.data());
    for (;;) {
        const std::string tok = tok_next(&tp, " ");
        if (tok.empty()) break;
        // Keywords are tried before names, so a word such as "_f" is never looked up as a
        // covariate.
        if (tok == "_all" || tok == "*") select_kinds(s, true, true);
        else if (is_prefix_of(tok, "_continuous", 2)) select_kinds(s, true, false);
        else if (is_prefix_of(tok, "_factors", 2)) select_kinds(s, false, true);
        else if (int rc = select_token(s, tok, desc)) return rc;
    }
    // The selected terms in stripe order.
    std::string out;
    std::vector<char> text(PARSE_TOKEN_SIZE);
    auto add = [&](const std::string &w) {
        // The 2 covers the separating blank and the terminator: 10 bytes so far and a 5-byte word
        // need a cap above 17.
        if (out.size() + w.size() + 2 >= cap) return 1000;
        if (!out.empty()) out += ' ';
        out += w;
        return 0;
    };
    for (int t = 0; t < s.ms->nterms; ++t) {
        const dydx_rec &r = s.recs[static_cast<size_t>(t)];
        if (!r.selected) continue;
        const ms_term *term = s.ms->heap[t].h_term;
        if (r.kind == MS_TT_simple && r.ncols == 1) {
            const std::string op = ms_term_op(term);
            if (int rc = add((op.empty() ? "" : op + ".") + ms_term_name(term))) return rc;
        } else if (r.kind == MS_TT_factor) {
            const auto *ft = static_cast<const ms_fterm *>(term->rec);
            for (int j = 0; j < ft->nlevels; ++j) {
                // The base level is written even when it was not asked for: with levels 1, 2, 3
                // and base 1, the word 3.group returns levels 1 (base mark) and 3. A negative base
                // means the factor has none.
                const bool base = ft->base >= 0 && ft->level[j] == ft->base;
                if (!r.level_sel[static_cast<size_t>(j)] && !base) continue;
                if (int rc = ms_term_to_desc(term, j, 0, 0, desc, 1)) return rc;
                // Set after ms_term_to_desc has filled the descriptor and before it is formatted,
                // so that the text carries the mark.
                if (base) desc->facs[0].base = 1;
                if (int rc = ms_desc_format(desc, 2, 0, text.data(), PARSE_TOKEN_SIZE)) return rc;
                if (int rc = add(text.data())) return rc;
            }
        }
    }
    if (!out.empty()) ret_set_macro("varlist", out.c_str(), RESULT_VISIBLE);
    return 0;
}
