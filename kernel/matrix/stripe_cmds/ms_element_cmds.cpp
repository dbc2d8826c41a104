// _ms_element_info, _ms_display and _ms_eq_display: coefficient tables
// drawn row by row by ado-file programs. The first describes one element
// of a stripe (its terms, operators, levels, kind and note), the second
// draws the element's row label with the table's layout and returns the
// same, the third draws the label line of an equation.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"
#include "kernel/output/text/disp.h"

namespace {

// Describes and draws coefficient table rows, one element or one equation label per call, and
// leaves the findings in r(). Element calls share one run: options, stripe, equation range, then a
// filled element record that is drawn on request and copied to r(). An equation label is found by
// the equation's position; its name is then tried as a stripe element, which decides between a
// label of several lines and a plain cell. The element results still read the stripe after r() is
// cleared, so it must be held until then. Coefficients and standard errors at or above the
// constant here are not stored.
constexpr double MISS = 8.98846567431158e307;

// Counts display columns, not bytes: an accented letter of two bytes takes one column, and all
// padding below relies on that.
int64_t cols_of(const std::string &s) { return ustr_display_width(s.c_str(), -1, 0); }

// The stripe of the element commands: matrix() (row or column stripe) or
// the estimation stripe, where row is refused.
int find_table_stripe(const char *matarg, bool row, ms_option_stripe *out)
{
    // No matrix() and a matrix() that names the estimation results are treated alike, so row is
    // refused for both with the same message before the lookup.
    bool estimation = !matarg[0];
    if (!estimation) {
        ms_matdesc desc;
        if (int rc = ms_matdesc_parse(matarg, &desc)) return rc;
        estimation = desc.estimation();
    }
    if (estimation && row) {
        err_print("option row not allowed with e(b)\n");
        return 198;
    }
    if (int rc = ms_option_stripe_find(matarg, row, out)) return rc == 301 ? rc : rc;
    return 0;
}

// The first item is stored under the bare stem and later ones with their index, and the count is
// the highest index. Three levels give r(level), r(level1), r(level2) and r(k_level) = 2; one
// level gives 0, as does a null pool or store being false. Empty items are not stored but still
// count.
void pool_results(const strpool *pool, const char *stem, const char *count_name, bool store)
{
    int items = 0;
    if (store && pool) {
        for (int i = 0; i < pool->count; ++i) {
            const char *t = pool->items[i];
            const std::string name = i == 0 ? std::string(stem) : stem + std::to_string(i);
            if (t && t[0]) ret_set_macro(name.c_str(), t, RESULT_VISIBLE);
        }
        items = pool->count;
    }
    ret_set_scalar(count_name, items > 0 ? items - 1 : 0, RESULT_VISIBLE);
}

// An element without a term has 0 parts; an interaction of two factors and one variable has 3;
// other terms have 1.
int element_parts(const ms_stripe *ms, int index)
{
    const ms_term *t = ms->heap[index].h_el->term;
    if (!t) return 0;
    if (t->type == MS_TT_interaction) {
        const auto *it = static_cast<const ms_iterm *>(t->rec);
        return it->nfacs + it->nvars + it->nLvars + it->nfuncs;
    }
    return 1;
}

bool first_of_term(const ms_stripe *ms, int first, int index)
{
    // Tested first so that the element before the range is never read, which for index 0 would lie
    // outside the heap.
    if (index == first) return true;
    return ms->heap[index - 1].h_el->term != ms->heap[index].h_el->term;
}

// The element results, after r() is cleared.
void ms_element_info_ret(const ms_elinfo *info, const ms_stripe *ms, int first, int index, const diopts *dopts,
                         const fvdispopts *fopts)
{
    ret_clear();
    const bool name = fopts->name != 0;
    // An element is reported as skipped only when names are shown; with names off this is 0
    // whatever its visibility.
    ret_set_scalar("skip", name && !ms_elinfo_visible(info, dopts) ? 1 : 0, RESULT_VISIBLE);
    ret_set_scalar("first", first_of_term(ms, first, index) ? 1 : 0, RESULT_VISIBLE);
    pool_results(info->name, "term", "k_term", name);
    pool_results(info->op, "operator", "k_operator", true);
    const int k = element_parts(ms, index);
    ret_set_scalar("k", k, RESULT_VISIBLE);
    // An element without a term (k is 0) returns no levels, only r(k_level) = 0.
    pool_results(info->level, "level", "k_level", k != 0);
    // One note at most, in this order: an element that is both base and omitted is reported as
    // "(base)".
    const char *note = info->mark_base ? "(base)" : info->mark_empty ? "(empty)" : info->mark_omit ? "(omitted)" : nullptr;
    if (note) ret_set_macro("note", note, RESULT_VISIBLE);
    const char *type = nullptr;
    switch (info->kind) {
    case MS_TT_simple:
    case MS_TT_error: type = "variable"; break;
    case MS_TT_factor: type = "factor"; break;
    case MS_TT_latent: type = "latent"; break;
    case MS_TT_function: type = "function"; break;
    case MS_TT_interaction:
    case MS_TT_product: type = "interaction"; break;
    default: break;
    }
    if (type) ret_set_macro("type", type, RESULT_VISIBLE);
    if (info->kind == MS_TT_interaction || info->kind == MS_TT_product)
        ret_set_scalar("fullfactorial", info->implied_any ? 1 : 0, RESULT_VISIBLE);
    if (info->coef < MISS) ret_set_scalar("b", info->coef, RESULT_VISIBLE);
    if (info->se < MISS) ret_set_scalar("se", info->se, RESULT_VISIBLE);
    if (info->stdcoef < MISS) ret_set_scalar("beta", info->stdcoef, RESULT_VISIBLE);
}

// The shared run of _ms_element_info (draw false) and _ms_display.
int element_run(bool draw)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    // A value that is no integer of 32 bits is reported with the left-over
    // options as incorrectly specified.
    const int element = opt_int_arg(pc, ctx, "element", 2, 0);
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    diopts dopts{};
    fvdispopts fopts{};
    // The two commands read the display options in opposite order, which decides the error
    // returned when options of both groups are bad.
    if (draw) {
        if (int rc = diopts_parse(ctx, &dopts, 1, 0)) return rc;
        if (int rc = diopts_parse_fv(ctx, &fopts, 1, 0)) return rc;
    } else {
        if (int rc = diopts_parse_fv(ctx, &fopts, 1, 0)) return rc;
        if (int rc = diopts_parse(ctx, &dopts, 1, 0)) return rc;
    }
    char matarg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    char eqspec[MS_EQ_MAX + 2] = "";
    opt_string_arg_raw(pc, ctx, "equation", 2, eqspec, sizeof eqspec);
    // Declared at function level because the stripe is used until the results are stored, after
    // r() has been cleared.
    ms_option_stripe found;
    if (int rc = find_table_stripe(matarg, row, &found)) return rc;
    // Runs after the stripe lookup, so a missing matrix is reported ahead of an unknown option.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ms_stripe *ms = found.ms;
    if (int rc = ms_finalize_fv(ms)) return rc;
    // Without equations the range is the whole stripe and equation() has no effect; with them the
    // default is the first equation.
    int first = 0, end = ms->nel, eq = 0;
    if (ms_has_equations(ms))
        if (int rc = ms_equation_range(ms, eqspec[0] ? eqspec : "#1", &first, &end, &eq)) return rc;
    const int count = end - first;
    // 0 is also the value of an absent option, so element(0) gets the "required" message.
    if (element == 0) {
        err_print("option element() required\n");
        return 198;
    }
    if (element > count || element < 0) {
        err_print(std::string("option element() invalid; ") + (element > 0 ? "value too large" : "value too small") +
                  "\n");
        return 125;
    }
    // element() counts from 1 within the equation: for a range of 4 up to but not including 7,
    // element 3 is index 6 and element 4 was refused above as too large.
    const int index = first + static_cast<int>(element) - 1;
    ms_elinfo info;
    if (ms_elinfo_init(&info)) return 950;
    // Frees the record on every return below. It is declared after the init check, so a record
    // whose init failed is not freed here.
    struct info_free {
        ms_elinfo *p;
        ~info_free() { ms_elinfo_free(p); }
    } inf{&info};
    if (int rc = ms_elinfo_fill(&info, &dopts, &fopts, ms, first, index)) return rc;
    int64_t width = 0;
    if (draw) {
        if (int rc = ms_label_show(&info, &dopts, &fopts)) return rc;
        const bool cons = info.name && info.name->count > 0 && std::strcmp(info.name->items[0], "_cons") == 0;
        // For _cons with the constant display off, the width stays 0 and r(output) is 0.
        if (fopts.constant || !cons) {
            // r(output) is the widest single piece, not a sum: pieces of 5, 2 and 9 columns give
            // 9.
            for (const strpool *p : {info.name, info.op, info.level})
                for (int i = 0; p && i < p->count; ++i) width = std::max(width, cols_of(p->items[i]));
        }
    }
    ms_element_info_ret(&info, ms, first, index, &dopts, &fopts);
    if (draw) ret_set_scalar("output", static_cast<double>(width), RESULT_VISIBLE);
    return 0;
}

// One line of an equation label: indent, bar, the text in its style, the
// padding and the closing bar.
struct eq_layout {
    fvdispopts o{};
    bool result_style = true;
    // The command clears diparm when aux is set, so the two are never both true here.
    bool aux = false, diparm = false;
};

std::string lead(const eq_layout &l)
{
    std::string k;
    if (l.o.indent >= 1) k += "{space " + std::to_string(l.o.indent) + "}";
    if (l.o.v0bar) k += "{c |} ";
    if (l.result_style) k += "{res}";
    return k;
}

// A zero or negative width gives no padding, so text wider than its column overruns it instead of
// converting a negative number to a huge size.
std::string pad(int64_t n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

int eq_display_cell(const eq_layout &l, const std::string &name)
{
    const int W = l.o.width;
    // The slash takes one of the W columns, so an auxiliary name is shortened to W - 1.
    std::string text = l.aux ? "/" + std::string(name_abbrev_display(name.c_str(), W - 1)) : name_abbrev_display(name.c_str(), W);
    std::string k = lead(l);
    // Both alignments fill W + 1 columns so that the bar lines up: with W = 12 and a text of 4,
    // that is 8 + 4 + 1 on the right and 4 + 9 on the left. Widths are measured before escaping,
    // since escape markup takes no columns.
    if (l.diparm) k += pad(W - cols_of(text)) + kmcl_escape(text.c_str()) + " ";
    else k += kmcl_escape(text.c_str()) + pad(W + 1 - cols_of(text));
    k += "{txt}";
    k += l.o.vbar ? "{c |}" : " ";
    disp_kmcl_at(1, k);
    ret_set_macro("eq1", text.c_str(), RESULT_VISIBLE);
    ret_set_scalar("k", 1, RESULT_VISIBLE);
    return 0;
}

int eq_display_line(const eq_layout &l, const ms_eldesc *desc)
{
    const int W = l.o.width;
    strpool *pool = strpool_new("_ms_eq_display");
    if (!pool) return 950;
    struct pool_free {
        strpool *p;
        ~pool_free() { strpool_free(p); }
    } pf{pool};
    bool slash = false;
    const bool function = desc->type == MS_TT_function;
    if (l.aux) {
        // An auxiliary label is first tried in W - 1 columns and takes its slash only if it fits
        // in one piece. Otherwise it is laid out again at full width without a slash.
        strpool *trial = strpool_new("_ms_eq_display");
        if (!trial) return 950;
        ms_desc_display_text(desc, W - 1, 1, 0, trial, nullptr);
        if (trial->count == 1) {
            slash = true;
            strpool_add(pool, trial->items[0]);
        }
        strpool_free(trial);
    }
    if (!slash)
        if (int rc = ms_desc_display_text(desc, W + (function ? 1 : 0), 1, 0, pool, nullptr)) return rc;
    // When there are several pieces, the first is neither drawn nor returned: three pieces give
    // r(k) = 2, with r(eq1) and r(eq2) holding the second and third.
    const int first = pool->count > 1 ? 1 : 0;
    const int n = pool->count - first;
    for (int i = 0; i < n; ++i) {
        std::string t = pool->items[first + i];
        if (slash) t = "/" + t;
        ret_set_macro(("eq" + std::to_string(i + 1)).c_str(), t.c_str(), RESULT_VISIBLE);
        std::string k = lead(l);
        if (slash || l.diparm) {
            k += pad(W - cols_of(t)) + kmcl_escape(t.c_str());
        } else if (function) {
            // A piece that ends in a comma or parenthesis runs up to the bar, others leave a blank
            // before it. With W = 12 and 5 columns of text, that is 8 + 5 or 7 + 5 + 1.
            const bool closes = !t.empty() && (t.back() == ',' || t.back() == ')');
            k += closes ? pad(W + 1 - cols_of(t)) + kmcl_escape(t.c_str()) : pad(W - cols_of(t)) + kmcl_escape(t.c_str()) + " ";
        } else {
            k += kmcl_escape(t.c_str()) + pad(W + 1 - cols_of(t));
        }
        k += "{txt}";
        // The last line has no newline and takes its bar from vbar alone; earlier lines also
        // accept v1bar and draw the empty extra columns.
        if (i == n - 1) {
            k += l.o.vbar ? "{c |}" : " ";
        } else {
            k += l.o.vbar || l.o.v1bar ? "{c |}" : " ";
            for (int e = 0; e < l.o.nextra; ++e) k += "{space " + std::to_string(l.o.wextra) + "}{c |}";
            k += "\n";
        }
        disp_kmcl_at(1, k);
    }
    ret_set_scalar("k", n, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int cmd_ms_element_info(int) { return element_run(false); }
int cmd_ms_display(int) { return element_run(true); }

int cmd_ms_eq_display(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    eq_layout l;
    if (int rc = diopts_parse_fv(ctx, &l.o, 1, 0)) return rc;
    char matarg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    ms_option_stripe found;
    if (int rc = find_table_stripe(matarg, row, &found)) return rc;
    const ms_stripe *ms = found.ms;
    // A stripe without equations counts as one, so equation(1) is valid and its name stays "_".
    const int neq = ms_has_equations(ms) ? ms->neq : 1;
    // The default 0 fails the range check below, so leaving the option out gives error 111.
    const int64_t number = opt_long_arg(pc, ctx, "equation", 2, 0);
    const bool astext = opt_switch(pc, ctx, "astext", 6, 0) == 1;
    l.aux = opt_switch(pc, ctx, "aux", 3, 0) == 1;
    const bool diparm = opt_switch(pc, ctx, "diparm", 5, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (number < 1 || number > neq) {
        err_print("invalid equation number\n");
        return 111;
    }
    l.diparm = diparm && !l.aux;
    // Tests the option as typed, not l.diparm, so diparm turns the result style off even when aux
    // overrides its layout.
    l.result_style = !(astext || l.aux || diparm);
    // The equation's name and label are read before r() is cleared.
    std::string name = "_", label;
    int at = -1;
    // Equations are counted where the equation pointer changes between neighbours: for elements A
    // A B, number 2 stops at index 2.
    for (int i = 0, e = 0; i < ms->nel; ++i)
        if (i == 0 || ms->heap[i].h_el->eq != ms->heap[i - 1].h_el->eq) {
            if (++e == number) {
                at = i;
                break;
            }
        }
    if (at >= 0 && ms->heap[at].h_el->eq) {
        const ms_equation *eq = ms->heap[at].h_el->eq;
        if (eq->eq[0]) name = eq->eq;
        label = eq->eqprefix;
    }
    ret_clear();
    // From version 1500 on, an equation named just "/" draws no line, and r(output) = 0 tells the
    // caller so.
    if (interp.version >= 1500 && name == "/") {
        ret_set_scalar("output", 0, RESULT_VISIBLE);
        return 0;
    }
    // Strips the equation's prefix and one underscore after it: prefix "mu" and name "mu_lnsd"
    // leave "lnsd". The prefix must be shorter than the name, so a name equal to its prefix is
    // kept whole.
    if ((l.aux || diparm) && !label.empty() && label.size() < name.size() && name.compare(0, label.size(), label) == 0) {
        name.erase(0, label.size());
        if (!name.empty() && name[0] == '_') name.erase(0, 1);
        ret_set_macro("eqprefix", label.c_str(), RESULT_VISIBLE);
    }
    std::string bare = name;
    if (!bare.empty() && bare[0] == '/') bare.erase(0, 1);
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return err_report(950);
    // Older versions parse as 1100: a version of 900 is raised, 1200 is kept.
    const int version = interp.version >= 1500 ? interp.version : std::max<int>(interp.version, 1100);
    parse_ctx local{};
    // A failed parse is no error here; it only means that the name is drawn as a plain cell.
    const bool term = ms_desc_parse(&local, desc, bare.c_str(), version, 1, 2, 1) == 0;
    if (term && desc->type != MS_TT_function) name = bare;
    ret_set_macro("eq", bare.c_str(), RESULT_VISIBLE);
    int rc = term ? eq_display_line(l, desc) : eq_display_cell(l, name);
    if (rc) return rc;
    disp_flush();
    ret_set_scalar("output", 1, RESULT_VISIBLE);
    return 0;
}
