// Constraint rows from hypothesis texts, the stored matrix and its display:
// see the header.
#include "kernel/estimation/wald/cns_build.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/estimation/anova/anova10_view.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_view.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns a hypothesis text into rows of a constraint matrix, stores them under the request's name
// and writes rows out as equations. cns_make owns the work area and passes it to cns_build_rows,
// which loads the existing rows, reads references through cns_scan, maps each term to a column
// with cns_coef_index and writes new rows below the old ones. When process is set, the whole block
// goes on to constraint_apply, which displays it and then frees the models loaded for labels.
// cns_row_append joins the same load, store and apply steps with a row computed elsewhere.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
// Neither "#" nor "." is a separator here, so an interaction name can stay one token. INSIDE_SEPS
// does split at "#", which is why cns_parse_eqref joins the sign to what follows it.
constexpr char OUTSIDE_SEPS[] = " \\\"'`~:;,<>/?!@|$%^&*()-+=[]{}";
constexpr char INSIDE_SEPS[] = " #=[]";
constexpr int LABEL_SIZE = 1080;

// In these classes a column is found through the equations of the stripe; elsewhere cns_coef_index
// computes it from the width of "_b".
bool multi_eq(int eclass) { return eclass == 7 || eclass == 11; }

// The work area of one request: matsize x matsize doubles, row stride
// matsize.
struct work_area {
    std::vector<double> cells;
    // A failed allocation becomes false, which the callers report as 909. The size is fixed here,
    // so pointers from row_of stay valid while rows are added.
    bool make()
    {
        try {
            cells.assign((size_t)ksettings.matsize * (size_t)ksettings.matsize, 0.0);
        } catch (...) {
            return false;
        }
        return true;
    }
};

// Both factors are widened before the product, so a large matsize cannot overflow int. With
// matsize 400, row 3 starts at cell 1200.
double *row_of(double *work, int i) { return work + (size_t)i * (size_t)ksettings.matsize; }

// The token being looked at and the reader of the next.
struct cns_scan {
    parse_ctx *pc;
    std::string cur;
    void next(const char *seps) { cur = tok_next(pc, seps); }
    // Tests the current token without consuming it, so the parsers must leave cur on the token
    // after what they read.
    bool list_end() const { return name_is_syntax_word(cur.c_str()); }
};

// Releases the descriptor on every return path. p is null when the allocation failed, so it is
// tested before use.
struct desc_holder {
    ms_eldesc *p = ms_desc_new();
    ~desc_holder() { ms_desc_free(p); }
};

// The equations of the results for classes 7 and 11.
int equation_count(const cns_request *req)
{
    // "_bn" takes precedence over the equations of the coefficient stripe. The number filled in by
    // nobj_find serves when the stripe itself cannot be fetched.
    int32_t n = 0;
    if (nobj_find("_bn", MAT_EST_STRIPE_KIND, &n)) {
        const ms_stripe *bn = ms_find_stripe("_bn", MAT_EST_STRIPE_KIND);
        return bn ? bn->nel : n;
    }
    return req->colnames ? req->colnames->neq : 0;
}

// [first, end) of equation eq (0-based) of the coefficient stripe.
void equation_range(const ms_stripe *cn, int eq, int *first, int *end)
{
    // Sums the lengths of the equations before eq. With lengths 3, 2 and 4, equation 1 is [3, 5).
    // An equation past the last one gives an empty range at the end.
    int f = 0;
    for (int j = 0; j < eq && j < cn->neq; ++j) f += cn->heap[j].h_eq ? cn->heap[j].h_eq->nel : 0;
    *first = f;
    *end = f + (eq < cn->neq && cn->heap[eq].h_eq ? cn->heap[eq].h_eq->nel : 0);
}

// One equation reference inside brackets: its 0-based number.
int cns_parse_eqref(cns_scan *s, int *eq)
{
    // Starts on the "[" or "=" before the reference and ends on the last token of the reference,
    // so the caller reads the next delimiter itself.
    s->next(INSIDE_SEPS);
    if (s->cur.empty()) return err_report(198);
    std::string text = s->cur;
    // "#2" arrives as two tokens and is joined again for the lookup.
    if (text == "#") {
        s->next(INSIDE_SEPS);
        text += s->cur;
    }
    const char *ref = text[0] == '"' ? text.c_str() + 1 : text.c_str();
    // The lookup gets a context of its own, separate from the one s is reading.
    parse_ctx pc{};
    const int e = eq_index_colnames(&pc, ref);
    if (e < 0 || e == EQ_LAST) return err_equation_not_found(ref);
    *eq = e;
    return 0;
}

// The bracket with one equation, or two joined by "=" when eq2 is given.
int cns_parse_eqbracket(cns_scan *s, int *eq1, int *eq2)
{
    *eq1 = -1;
    // The bracket is optional for one equation: eq1 stays -1, cur is untouched and the caller
    // picks the equations. The two-equation form cannot do without it.
    if (s->cur != "[") return eq2 ? err_report(198) : 0;
    if (int rc = cns_parse_eqref(s, eq1)) return rc;
    if (eq2) {
        s->next(INSIDE_SEPS);
        if (s->cur != "=") return err_report(198);
        if (int rc = cns_parse_eqref(s, eq2)) return rc;
    }
    s->next(INSIDE_SEPS);
    if (s->cur != "]") return err_report(198);
    s->next(OUTSIDE_SEPS);
    // In "[eq]_b[x]" the word after the bracket carries no information and is skipped, which
    // leaves cur on the second "[" for cns_parse_term.
    if (!eq2 && (s->cur == "_b" || s->cur == "_coef")) s->next(OUTSIDE_SEPS);
    return 0;
}

// One coefficient reference: its element of the stripe, or the finder's
// code negated. With eq_out, an equation prefix is allowed.
int cns_parse_term(cns_scan *s, int *eq_out, const ms_stripe *stripe, uint32_t n_stripe, ms_eldesc *work)
{
    // Codes come back negated because 0 and above are valid element numbers; the caller tests for
    // a negative result and flips the sign.
    if (eq_out)
        if (int rc = cns_parse_eqbracket(s, eq_out, nullptr)) return -rc;
    std::string name = s->cur;
    // Reached for "[eq]_b[x]" once the prefix is gone, so the name stands between brackets.
    // "[eq]x" and a plain "x" take cur as the name.
    if (s->cur == "[") {
        s->next(OUTSIDE_SEPS);
        name = s->cur;
        s->next(OUTSIDE_SEPS);
        if (s->cur != "]") return -err_report(198);
    }
    // Moves on before the lookup, so that cur is already the next term, or the end of the list,
    // when the caller's loop tests it.
    s->next(OUTSIDE_SEPS);
    if (!stripe) return -err_not_found(name.c_str());
    int index = -1;
    parse_ctx pc{};
    if (int rc = ms_find(&pc, stripe, (int)n_stripe, name.c_str(), interp.varabbrev ? 1 : 0, 0, &index, work)) return -rc;
    return index;
}

// The column of term t in equation eq: 0 with *col, -1 when absent and not
// reported, else a code.
int cns_coef_index(const cns_request *req, int eq, int t, int b_cols, bool report, int *col, ms_eldesc *work)
{
    // Coefficients lie equation after equation, b_cols apart: term 2 of equation 1 with 5 columns
    // is column 7.
    if (!multi_eq(req->eclass)) {
        *col = t + eq * b_cols;
        return 0;
    }
    const int neq = equation_count(req);
    if (neq <= 1) {
        *col = t;
        return 0;
    }
    if (eq < 0 || eq >= neq) {
        err_print("equation " + std::to_string(eq + 1) + " not found\n");
        return 111;
    }
    const ms_stripe *cn = req->colnames;
    int first, end;
    equation_range(cn, eq, &first, &end);
    // The finder returned an element that already belongs to the wanted equation, so its position
    // is the column.
    if (t >= first && t < end) {
        *col = t;
        return 0;
    }
    desc_holder other;
    // The term was found in another equation. Its description is taken, moved to the wanted
    // equation and compared with the elements there. This overwrites work, so the caller cannot
    // keep anything in it.
    if (!other.p || ms_get_desc(cn, t, work)) return report ? err_report(950) : 950;
    const ms_equation *e = eq < cn->neq ? cn->heap[eq].h_eq : nullptr;
    // Replacing the equation lets the comparison match on the term, and makes the error text below
    // name the equation that was searched.
    ms_text_copy(work->eq, e ? e->eq : "", MS_EQ_MAX);
    if (e) work->eqvalue = e->eqvalue;
    for (int i = first; i < end; ++i) {
        if (ms_get_desc(cn, i, other.p)) continue;
        if (ms_desc_term_compare(other.p, work, 0) == 0) {
            *col = i;
            return 0;
        }
    }
    // Lets a caller that goes through several equations skip those without the term, with no
    // message printed.
    if (!report) return -1;
    char text[LABEL_SIZE * 2] = {};
    ms_desc_format(work, 3, 0, text, sizeof text);
    return err_not_found(text);
}

// Tries the model's own column name first, then the stripe, and ends with "c" and the 1-based
// column number. A model that is absent or gives no name falls through to the next source.
std::string label_of(const cns_request *req, const cns_models *models, int j)
{
    char buf[LABEL_SIZE] = {};
    const int cls = req->eclass;
    if (cls == 2 && models->anova10 && anova10_view_column_name(models->anova10, j, buf, sizeof buf)) return buf;
    if (cls == 9 && models->manova10 && manova10_view_column_name(models->manova10, j, buf, sizeof buf)) return buf;
    if (cls == 10 && req->anova_names && models->anova && anova_column_name(models->anova, j, buf, sizeof buf))
        return buf;
    if (cls == 11 && req->anova_names && models->manova && manova_column_name(models->manova, j, buf, sizeof buf))
        return buf;
    const ms_stripe *cn = req->colnames;
    if (!cn || cn->nel == 0) return "c" + std::to_string(j + 1);
    // The stripe may describe one equation while the matrix has several, so the names repeat: with
    // 4 elements, column 6 takes the name of element 2.
    const int index = j < cn->nel ? j : j % cn->nel;
    if (ms_element_text(cn, index, 3, 0, 0, 1, buf, sizeof buf)) return "c" + std::to_string(j + 1);
    return buf;
}

// Excludes the classes for which label_of turns to a model first. cns_display leaves out automatic
// constraints just for the classes accepted here.
bool plain_labels(const cns_request *req)
{
    const int c = req->eclass;
    return !(c == 2 || c == 9 || (c == 10 && req->anova_names) || (c == 11 && req->anova_names));
}

int store_rows(const cns_request *req, const double *work, int m)
{
    // The bounds are inclusive: rows 0 to m - 1 and columns 0 to k, so the constant in column k is
    // stored too. The failure code is returned without a message.
    if (!mat_store(req->name, MAT_FULL, work, ksettings.matsize, 0, m - 1, 0, req->k)) return 950;
    return 0;
}

// The existing matrix of the request's name into the work area; its rows,
// or minus 908.
int load_existing(const cns_request *req, double *work)
{
    matrix_handle h;
    const int stride = ksettings.matsize;
    if (!req->accumulate || !mat_lookup(req->name, &h)) return 0;
    // The size is checked before the copy because the work area holds matsize rows of matsize
    // cells. A return of 0 makes the caller start at the first row.
    if (h.rows > stride || h.cols > stride) return -err_report(908);
    if (mat_copy_out(req->name, work, stride)) return -err_report(908);
    return h.rows;
}

}  // namespace

void cns_put_number(std::string *out, double v, bool no_star, bool text_mode)
{
    std::string s = dfmt_number(text_mode ? "%18.0g" : "%9.0g", v, 0);
    // The format may pad the number, so outer blanks are cut and one blank is put in front. A
    // coefficient 2.5 becomes " 2.5*", and as a constant " 2.5".
    const size_t a = s.find_first_not_of(' ');
    *out += ' ';
    if (a != std::string::npos) *out += s.substr(a, s.find_last_not_of(' ') - a + 1);
    if (!no_star) *out += '*';
}

int cns_display(const double *work, int nrows, cns_request *req, char *text_buffer, int show_all,
                cns_models *models)
{
    const bool text_mode = text_buffer != nullptr;
    const int cls = req->eclass;
    // The models are kept in the caller's structure, so they are still released when a break ends
    // the row loop early.
    if (cls == 2) models->anova10 = anova10_view_load(req->anova10);
    if (cls == 9) models->manova10 = manova10_view_load(req->manova10);
    if (cls == 10 && req->anova_names) models->anova = anova_model_load(req->anova);
    if (cls == 11 && req->anova_names) models->manova = manova_model_load(req->manova);
    int skip = 0;
    if (!show_all && plain_labels(req) && eret_lookup("k_autoCns") == RESULT_NUMERIC) {
        const double a = result_found_value();
        // Accepts a positive whole number below the bound; anything else skips nothing. With 2,
        // rows 0 and 1 are left out and row 2 is shown as number 1.
        if (a < 8.98846567431158e307 && a == std::floor(a) && a > 0) skip = (int)a;
    }
    // Old r() results are cleared before the loop starts adding new ones.
    if (text_mode) ret_clear();
    else if (req->blank_line) disp_text_at(LEVEL_TEXT, "\n");
    const int stride = ksettings.matsize;
    int number = 0;
    char head[96];
    for (int i = skip; i < nrows; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        const double *row = work + (size_t)i * (size_t)stride;
        ++number;
        std::string line;
        bool first = true, lead_minus = false;
        // The row (1, -2, 0 | 3) with labels x, y, z becomes " x - 2*y = 3": zero weights are
        // dropped, the sign is written apart from the absolute value, and a weight of 1 leaves
        // just a blank.
        for (int j = 0; j < req->k; ++j) {
            double v = row[j];
            if (v == 0) continue;
            if (v < 0) {
                lead_minus = first && !text_mode;
                line += "-";
                v = -v;
            } else if (!first) {
                line += "+";
            }
            if (v != 1) cns_put_number(&line, v, false, text_mode);
            else line += ' ';
            line += label_of(req, models, j) + " ";
            first = false;
        }
        line += "=";
        // The constant sits after the k weights and keeps its own sign, since it is formatted
        // directly.
        cns_put_number(&line, row[req->k], true, text_mode);
        if (text_mode) {
            const size_t a = line.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            char name[32];
            std::snprintf(name, sizeof name, "cns%d", number);
            ret_set_macro(name, line.c_str() + a, RESULT_VISIBLE);
            continue;
        }
        std::snprintf(head, sizeof head, "{p 0 7}{space 1}{text:(%2d)}{space 1}", number);
        disp_kmcl_at(LEVEL_TEXT, head);
        // A leading minus sign is set off by one more space.
        if (lead_minus) disp_kmcl_at(LEVEL_RESULT, "{space 1}");
        disp_text_at(LEVEL_RESULT, line);
        disp_kmcl_at(LEVEL_RESULT, "{p_end}\n");
    }
    // k counts the rows written after skipping, so it is 0 when the automatic constraints cover
    // every row.
    if (text_mode) ret_set_scalar("k", number, RESULT_VISIBLE);
    else if (interp.output_level >= interp.quiet_level) disp_flush();
    return 0;
}

int constraint_apply(const double *work, int nrows, cns_request *req, char *text_buffer, int show_all)
{
    cns_models models;
    // The labels are read from the models during the display, so the frees follow it, whatever
    // code it returned. Models that the class does not need stay null.
    const int rc = cns_display(work, nrows, req, text_buffer, show_all, &models);
    anova10_view_free(models.anova10);
    anova_model_free(models.anova);
    manova10_view_free(models.manova10);
    manova_model_free(models.manova);
    return rc;
}

int cns_build_rows(cns_request *req, double *work_cells, char *text_buffer, int show_all)
{
    const int ms = ksettings.matsize;
    // A row takes k + 1 cells, so k may be at most matsize - 1; with k equal to matsize the
    // constant would fall into the next row.
    if (req->k >= ms) return err_report(908);
    int m = load_existing(req, work_cells);
    if (m < 0) return -m;
    // Remembered so that the matrix is stored again only if rows were added.
    const int existing = m;
    if (req->hyp_kind != HYP_EMPTY) {
        desc_holder work;
        if (!work.p) return err_report(950);
        const int32_t saved_class = matst.matrix_class;
        // The estimation class is set for the lookup of "_b" alone. The request's own matrix is
        // loaded and stored in the class the caller chose.
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle b;
        mat_lookup("_b", &b);
        matst.matrix_class = saved_class;
        const int b_rows = b.payload ? b.rows : 0, b_cols = b.payload ? b.cols : 0;
        const ms_stripe *cn = req->colnames;
        cns_scan s{&interp.parse, std::string()};
        s.next(OUTSIDE_SEPS);
        const uint32_t kind = req->hyp_kind;
        int eq1 = -1, eq2 = -1;
        // Relies on the bracketed kinds lying next to each other between HYP_EQ and HYP_EQ2_TERMS.
        if (kind >= HYP_EQ && kind <= HYP_EQ2_TERMS) {
            const bool two = kind == HYP_EQ2 || kind == HYP_EQ2_TERMS;
            if (int rc = cns_parse_eqbracket(&s, &eq1, two ? &eq2 : nullptr)) return rc;
            if ((kind == HYP_EQ_TERMS || kind == HYP_EQ2_TERMS) && s.cur == ":") s.next(OUTSIDE_SEPS);
        }
        // Clears row m without counting it. A row given up halfway is therefore reused by the next
        // call, and m grows only when a row is complete.
        auto new_row = [&]() -> double * {
            if (m >= ms) return nullptr;
            double *r = row_of(work_cells, m);
            for (int j = 0; j <= req->k; ++j) r[j] = 0;
            return r;
        };
        if (kind == HYP_TERMS || kind == HYP_EQ_TERMS || kind == HYP_EQ2_TERMS) {
            while (!s.list_end()) {
                int own_eq = -1;
                const int t = cns_parse_term(&s, kind == HYP_TERMS ? &own_eq : nullptr, cn, req->n_stripe, work.p);
                if (t < 0) return -t;
                std::vector<int> eqs;
                bool silent = false;
                // Chooses the equations for one term: the leading bracket, then the term's own
                // prefix, else all of them. An unprefixed x in class 7 with three equations gives
                // one row for each equation that contains x.
                if (kind != HYP_TERMS) {
                    eqs.push_back(eq1);
                } else if (own_eq >= 0) {
                    eqs.push_back(own_eq);
                } else if (multi_eq(req->eclass)) {
                    for (int q = 0, n = equation_count(req); q < n; ++q) eqs.push_back(q);
                    // With several equations tried, a term missing from one is no error.
                    silent = eqs.size() > 1;
                } else {
                    for (int q = 0; q < std::max(1, b_rows); ++q) eqs.push_back(q);
                }
                for (int q : eqs) {
                    int col = -1;
                    const int rc = cns_coef_index(req, q < 0 ? 0 : q, t, b_cols, !silent, &col, work.p);
                    if (rc == -1) continue;
                    // Codes other than 950 are reduced to 111.
                    if (rc) return rc == 950 ? rc : 111;
                    double *r = new_row();
                    if (!r) return err_report(908);
                    r[col] = 1;
                    if (kind == HYP_EQ2_TERMS) {
                        int col2 = -1;
                        if (int rc2 = cns_coef_index(req, eq2, t, b_cols, true, &col2, work.p)) return rc2 == 950 ? rc2 : 111;
                        // Subtracts instead of assigning -1, so that when both references name the
                        // same column the weight becomes 1 - 1 = 0.
                        r[col2] -= 1;
                    }
                    ++m;
                }
            }
        } else if (kind == HYP_EQ || kind == HYP_EQ2) {
            if (!s.list_end()) return err_report(198);
            // Outside the multi-equation classes the range is the whole stripe, and cns_coef_index
            // adds the offset of the equation.
            int first = 0, end = (int)req->n_stripe;
            int first2 = 0, end2 = 0;
            // Compares the lengths of the two equations before any row is written. Equal lengths
            // with different terms are caught later, when cns_coef_index cannot find a term in the
            // second equation.
            const bool check_second = kind == HYP_EQ2 && interp.version >= 800 && !req->common;
            if (multi_eq(req->eclass) && cn) {
                if (ms_eq_range_v14(cn, (eq1 < 0 ? 0 : eq1) + 1, 1, &first, &end)) first = end = 0;
                if (check_second && ms_eq_range_v14(cn, eq2 + 1, 1, &first2, &end2) == 0 && end2 - first2 != end - first) {
                    err_print_kmcl("{p}variables differ between equations{break}\n");
                    err_print_kmcl("(to test equality of coefficients in common, specify option {bf:common})\n");
                    err_print_kmcl("{p_end}\n");
                    return 111;
                }
            }
            // Without a constant in the range this is -1, which matches no n, so nothing is
            // skipped.
            const int cons = cn ? ms_last_cons(cn, first, end) : -1;
            for (int n = first; n < end; ++n) {
                if (n == cons && !req->constant) continue;
                double *r = new_row();
                if (!r) return err_report(908);
                int col = -1;
                if (int rc = cns_coef_index(req, eq1 < 0 ? 0 : eq1, n, b_cols, true, &col, work.p)) return rc == 950 ? rc : 111;
                if (kind == HYP_EQ) {
                    r[col] = 1;
                } else {
                    int col2 = -1;
                    const bool report = !req->common;
                    const int rc = cns_coef_index(req, eq2, n, b_cols, report, &col2, work.p);
                    // With common set, a term missing from the second equation is passed over; its
                    // row was not counted and is cleared again for the next term.
                    if (rc == -1 && req->common && interp.version >= 800) continue;
                    if (rc) return rc == -1 ? 111 : rc == 950 ? rc : 111;
                    r[col] += 1;
                    r[col2] -= 1;
                }
                ++m;
            }
        }
    }
    // m includes the rows loaded at the start, so 302 means that there were no old rows and none
    // were added.
    if (m == 0) return err_report(302);
    if (m > existing)
        if (int rc = store_rows(req, work_cells, m)) return rc;
    if (req->process) return constraint_apply(work_cells, m, req, text_buffer, show_all);
    return 0;
}

int cns_make(cns_request *req, char *text_buffer, int show_all)
{
    work_area w;
    if (!w.make()) return err_report(909);
    return cns_build_rows(req, w.cells.data(), text_buffer, show_all);
}

int cns_row_append(const double *row, cns_request *req, int show_all)
{
    work_area w;
    if (!w.make()) return err_report(909);
    const int e = load_existing(req, w.cells.data());
    if (e < 0) return -e;
    // Existing rows fill 0 to e - 1, so the new one goes to row e, which must lie inside the area.
    if (e >= ksettings.matsize) return err_report(908);
    // Copies the weights and the constant. k must be below matsize, which test_build_equality
    // checks before calling.
    std::memcpy(row_of(w.cells.data(), e), row, sizeof(double) * (size_t)(req->k + 1));
    if (int rc = store_rows(req, w.cells.data(), e + 1)) return rc;
    if (req->process) return constraint_apply(w.cells.data(), e + 1, req, nullptr, show_all);
    return 0;
}
