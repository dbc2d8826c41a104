// _test and _anovatest: see the header.
#include "kernel/estimation/wald/test_cmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/estimation/anova/anova_test.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/wald/cns_build.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/wald/test_wald.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// Both square brackets must stay in this set, since skip_hypothesis compares whole tokens with
// them.
constexpr char TERM_SEPS[] = " \\\"'`~:;,<>/?!@|$%^&*()-+=[]{}#";

parse_ctx *tok() { return &interp.parse; }

// The name table of the call: what the equations' names resolve through.
struct published_names {
    std::vector<char> table;
    uint32_t count = 0;
};
// Null except while test_with_names is running. It points to a table on that function's stack, so
// it must not be kept beyond the call.
published_names *current_names = nullptr;

// After anova results: ", notest" keeps the plain route.
bool notest_ahead()
{
    // This only looks ahead: the context is restored whatever was found. The comma must be the
    // very next token, so any hypothesis in front of it gives false.
    parse_ctx saved;
    parse_ctx_save(tok(), &saved);
    bool plain = false;
    if (std::strcmp(tok_next(tok(), TOK_SEP_COMMAND), ",") == 0) {
        const std::string w = tok_next(tok(), TOK_SEP_COMMAND);
        plain = w == "not" || w == "note" || w == "notes" || w == "notest";
    }
    parse_ctx_restore(tok(), &saved);
    return plain;
}

// Moves the position past the hypothesis of a term or bracket form: to the
// first syntax word that stands outside square brackets.
void skip_hypothesis()
{
    // Bracket depth keeps a syntax word inside "[...]" from ending the hypothesis. The end of the
    // text also ends it.
    int depth = 0;
    for (;;) {
        char *before = tok()->position;
        const std::string t = tok_next(tok(), TERM_SEPS);
        if (t.empty()) return;
        if (t == "[") ++depth;
        else if (t == "]") --depth;
        else if (depth <= 0 && name_is_syntax_word(t.c_str())) {
            // Steps back in front of the word, so that syntax_parse reads it as the start of its
            // own part.
            tok()->position = before;
            return;
        }
    }
}

int matvlc_check(const char *name)
{
    // An empty name means the option was not given, which is no error.
    if (!name[0]) return 0;
    if (ustr_len(name, -1) > 32 || std::strpbrk(name, "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") ||
        !(name[0] == '_' || ustr_starts_with_letter(name, -1) == 1))
        return err_found_where_expected(name, true, "name", false);
    return 0;
}

}  // namespace

// Parses the line, fills a request according to the class of the results, builds the rows of "Rr"
// and runs the Wald test on them. Equations go through the expression compiler; the other forms
// are skipped during option parsing and read afterwards by cns_make.
int test_run(int hyp_kind, int eclass, int mode)
{
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    char *hypothesis = tok()->position;
    // Declared outside the branch because the parser still reads from its buffer after the branch
    // ends.
    std::string line;
    if (hyp_kind == HYP_EQUATION) {
        // The whole line is read as the parser's if-expression, compiled as
        // the two sides of an equation.
        line = std::string("if ") + hypothesis;
        parse_ctx_point(tok(), line.data());
        sc->if_setting = SYNTAX_ALLOWED;
        sc->linear_test = 1;
        if (current_names) {
            sc->name_table = current_names->table.data();
            sc->name_count = (int32_t)current_names->count;
        }
    } else {
        sc->if_setting = SYNTAX_NOT_ALLOWED;
        skip_hypothesis();
    }
    int rc = syntax_parse(tok(), sc);
    // syntax_global is shared by other commands, so these fields are reset before rc is tested. A
    // failed parse would otherwise leave them set for the next one.
    sc->linear_test = 0;
    sc->name_table = nullptr;
    sc->name_count = 0;
    if (rc) return rc;
    parse_ctx o{};
    const bool accumulate = opt_find(&o, sc, "accumulate", 1, false) != 0;
    const bool constant = opt_find(&o, sc, "constant", 4, false) != 0;
    const bool common = opt_find(&o, sc, "common", 3, false) != 0;
    // On by default. When it is switched off, the rows are built but no statistic is computed.
    const int test = opt_switch(&o, sc, "test", 1, 1);
    const bool minimum = opt_find(&o, sc, "minimum", 3, false) != 0;
    char matvlc[130] = {};
    opt_string_arg(&o, sc, "matvlc", 6, matvlc, 129, 1);
    if (int rc2 = opt_report_leftover(&o, sc)) return rc2;
    if (int rc2 = matvlc_check(matvlc)) return rc2;
    // Parsing the options moved the position past the hypothesis; cns_make needs it back at the
    // start.
    if (hyp_kind != HYP_EQUATION) parse_ctx_point(tok(), hypothesis);

    cns_request req;
    req.name = "Rr";
    req.eclass = eclass;
    req.hyp_kind = (uint32_t)hyp_kind;
    // An empty hypothesis brings no rows of its own, so it counts as accumulate and works on the
    // rows already in "Rr".
    req.accumulate = accumulate || hyp_kind == HYP_EMPTY;
    req.process = 1;
    req.common = common;
    req.constant = constant;
    req.blank_line = 1;
    req.anova_names = (uint8_t)mode;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    mat_lookup("_b", &b);
    const ms_stripe *cn = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    // nobj_find hands back an attribute of the object, which serves as the stripe size for the
    // model classes below and, for classes 2 and 10, also as the row width.
    int32_t attr = 0;
    switch (eclass) {
    case 2:
        req.anova10 = nobj_find("anova", MAT_CLASS_EST, &attr);
        req.n_stripe = (uint32_t)attr;
        req.k = attr;
        break;
    case 10:
        req.anova = nobj_find("yanova", MAT_CLASS_EST, &attr);
        req.colnames = cn;
        req.n_stripe = (uint32_t)attr;
        req.k = attr;
        break;
    case 9:
    case 11:
        if (eclass == 9) req.manova10 = nobj_find("manova", MAT_CLASS_EST, &attr);
        else req.manova = nobj_find("zmanova", MAT_CLASS_EST, &attr);
        if (eclass == 11) req.colnames = cn;
        req.n_stripe = (uint32_t)attr;
        req.k = b.cols;
        break;
    case 4:
        req.colnames = cn;
        req.n_stripe = (uint32_t)b.cols;
        // Each cell of "_b" is a coefficient of its own: a 2 by 3 matrix has a stripe of 3 names
        // but k = 6.
        req.k = b.rows * b.cols;
        break;
    default:
        req.colnames = cn;
        req.n_stripe = cn ? (uint32_t)cn->nel : 0;
        req.k = cn ? cn->nel : 0;
        break;
    }
    if (current_names) {
        req.varnames = current_names->table.data();
        req.n_varnames = current_names->count;
    }
    // An equation was already compiled into its two sides by syntax_parse. cns_make reads the
    // other forms from the token stream, hence the repositioning above.
    rc = hyp_kind == HYP_EQUATION ? test_build_equality(&req, sc->if_expr, sc->exp_expr) : cns_make(&req, nullptr, 1);
    if (rc) return rc;
    if (test) return test_wald(minimum, matvlc);
    return 0;
}

// Publishes the coefficient names for the length of one test_run. The previous pointer is put back
// before returning, whatever the result, so calls may nest.
int test_with_names(int hyp_kind, int eclass, int mode)
{
    const ms_stripe *cn = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cn) return err_report(301);
    published_names names;
    if (int rc = cns_name_table(cn, &names.table, &names.count)) return rc;
    published_names *saved = current_names;
    current_names = &names;
    const int rc = test_run(hyp_kind, eclass, mode);
    current_names = saved;
    return rc;
}

// Checks the results and the form of the hypothesis, then chooses between a test of coefficients
// and a test of model terms. Old results are cleared first, so they are gone even when a check
// fails.
int cmd_test(int mode)
{
    result_clear_all();
    const int eclass = _check_eclass();
    if (eclass < 1 || eclass > 11 || eclass == 5) return err_report(301);
    // Analysis-of-variance results test model terms unless ", notest"
    // follows; _test after current anova results tests coefficients.
    const bool term_route = eclass == 2 || (eclass == 10 && mode == 1);
    // notest_ahead is consulted only on the term route; all other classes are plain without
    // looking at the line.
    const bool plain = !term_route || notest_ahead();
    char *line = tok()->position ? tok()->position : tok()->token;
    const int kind = hypothesis_kind(line);
    if (kind == HYP_INVALID) return err_report(198);
    // These two cases accept only an equation or an empty hypothesis.
    if ((eclass == 9 || (eclass == 11 && mode == 1)) && kind != HYP_EQUATION && kind != HYP_EMPTY)
        return err_report(198);
    if (!nobj_find_payload("VCE", MAT_CLASS_EST)) return err_report(321);
    // An equation is about coefficients, so it leaves the term route even without notest.
    if (plain || kind == HYP_EQUATION) return test_with_names(kind, eclass, mode);
    // The term route of analysis-of-variance results needs their model.
    const char *model = eclass == 10 ? "yanova" : "anova";
    if (!nobj_find_payload(model, MAT_CLASS_EST)) return err_report(301);
    return anova_test_terms(eclass);
}
