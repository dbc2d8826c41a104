// The two tables of factor analysis: the eigenvalue table of a fit and the
// loadings table that the fit, rotation and scoring print.
#include "kernel/estimation/factor/factor_record.h"

#include <cstdio>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Prints two fixed-width text tables from a factor_results record. The record supplies only the
// method and the counts. The numbers come from matrices in the estimation class, so each function
// sets matst.matrix_class before its lookups and leaves it set. Headings and cells are built piece
// by piece to widths that must agree with one another. Both row loops poll for Break before each
// row and return the flag when it is set. The eigenvalue table also stores the leading eigenvalues
// as results while it prints.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
// Stands in for an element the matrix does not hold; double_is_missing recognises it, so it also
// ends the eigenvalue rows.
constexpr double MISSING = 0x1p1023;

std::string num(const char *fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_into(buf, fmt, x, 0);
}

// n must not be negative: the cast to size_t would turn -1 into a huge length.
int blanks(uint8_t level, int n) { return disp_kmcl_at(level, std::string(static_cast<size_t>(n), ' ')); }

const char *method_label(int method)
{
    switch (method) {
    case FACTOR_PC: return "principal components";
    case FACTOR_PCF: return "principal component factors";
    case FACTOR_ML: return "maximum likelihood factors";
    case FACTOR_IPF: return "iterated principal factors";
    default: return "principal factors";
    }
}

}  // namespace

int factor_eigen_table(const factor_results *rec)
{
    disp_text_at(LEVEL_TEXT, "\n");
    blanks(LEVEL_TEXT, 12);
    std::string t = std::string("(") + method_label(rec->method) + "; ";
    disp_text_at(LEVEL_TEXT, t);
    // A citerate of -1 leaves the iteration count out of the heading; 1 prints "1 iteration; " and
    // 2 prints "2 iterations; ".
    if (rec->citerate != -1) {
        disp_text_at(LEVEL_RESULT, std::to_string(rec->citerate));
        disp_text_at(LEVEL_TEXT, rec->citerate == 1 ? " iteration; " : " iterations; ");
    }
    disp_text_at(LEVEL_RESULT, std::to_string(rec->k_f));
    t = rec->method == FACTOR_PC ? " component" : " factor";
    if (rec->k_f != 1) t += "s";
    disp_text_at(LEVEL_TEXT, t + " retained)\n");
    std::string head = "Component    Eigenvalue     Difference    Proportion    Cumulative";
    // Both replacements have exactly the length of the text they replace (10 characters at offset
    // 13, 9 at offset 0), so the other headings stay over their columns.
    if (rec->method == FACTOR_ML) head.replace(13, 10, "Variance  ");
    if (rec->method != FACTOR_PC) head.replace(0, 9, "  Factor ");
    disp_text_at(LEVEL_TEXT, head + "\n");
    disp_kmcl_at(LEVEL_TEXT, "{hline 66}\n");

    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle ev;
    mat_lookup("Ev", &ev);
    const int p = rec->nvars;
    // Reading past the last column gives MISSING instead of an out-of-range access, so the loops
    // below may ask for any i from 0 up.
    auto lambda = [&](int i) { return i < ev.cols && ev.rows > 0 ? mat_el(&ev, 0, i) : MISSING; };
    double total = 0;
    // The total takes in negative eigenvalues, so the cumulative share can pass 1 and come back:
    // 3, 1 and -0.5 total 3.5 and give 0.8571, 1.1429 and 1.0000.
    for (int i = 0; i < ev.cols; ++i)
        if (!double_is_missing(lambda(i))) total += lambda(i);
    double cum = 0;
    for (int i = 0; i < p && !double_is_missing(lambda(i)); ++i) {
        win_pump_pending(winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        const double l = lambda(i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6d", i + 1);
        disp_kmcl_at(LEVEL_TEXT, buf);
        blanks(LEVEL_TEXT, 3);
        disp_text_at(LEVEL_RESULT, num("%12.5f", l));
        // Only the first 13 eigenvalues become results: lambda1 to lambda13, and legacy slots 7 to
        // 19.
        if (i < 13) {
            std::snprintf(buf, sizeof buf, "lambda%d", i + 1);
            ret_set_scalar(buf, l, RESULT_VISIBLE);
            legacy_result_set(7 + i, l);
        }
        // The last row has no successor, so its difference prints as missing; with eigenvalues 3
        // and 1 the first row shows 2.
        const double next = i + 1 < p ? lambda(i + 1) : MISSING;
        blanks(LEVEL_RESULT, 4);
        disp_text_at(LEVEL_RESULT, num("%12.5f", double_is_missing(next) ? MISSING : l - next));
        const double prop = l / total;
        cum += prop;
        blanks(LEVEL_RESULT, 5);
        disp_text_at(LEVEL_RESULT, num("%7.4f", prop));
        blanks(LEVEL_RESULT, 8);
        disp_text_at(LEVEL_RESULT, num("%7.4f", cum) + "\n");
    }
    return 0;
}

// Prints columns first to end - 1, counted from 0 and headed from 1. An empty range with uniq set
// is valid and gives a table of uniquenesses alone, which the rotated display uses.
int factor_display_loadings(const factor_results *rec, int kind, int first, int end, bool uniq)
{
    // Tested before any output, so the 950 return leaves no half-printed table.
    if (!nobj_find_payload("Nam", MAT_CLASS_EST)) return 950;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle m, psi;
    mat_lookup(kind == 0 ? "Ld" : kind == 1 ? "L" : "B", &m);
    if (uniq) mat_lookup("Psi", &psi);
    std::string title;
    // This test comes first, so principal components are titled Eigenvectors for kind 1 as well as
    // kind 0.
    if (kind != 2 && rec->method == FACTOR_PC) title = "Eigenvectors";
    else if (kind == 0) title = "Factor Loadings";
    else if (kind == 1) title = "Rotated Factor Loadings";
    else title = "Scoring Coefficients";
    disp_text_at(LEVEL_TEXT, "\n");
    blanks(LEVEL_TEXT, 15);
    disp_text_at(LEVEL_TEXT, title + "\n");

    disp_kmcl_at(LEVEL_TEXT, "    Variable {c |}");
    char buf[64];
    for (int k = first; k < end; ++k) {
        if (k > first) blanks(LEVEL_TEXT, 4);
        std::snprintf(buf, sizeof buf, "%7d", k + 1);
        disp_text_at(LEVEL_TEXT, buf);
    }
    if (uniq) {
        if (end > first) blanks(LEVEL_TEXT, 4);
        disp_text_at(LEVEL_TEXT, "Uniqueness");
    }
    disp_text_at(LEVEL_TEXT, "\n");
    // After the bar a row holds one blank, 9 characters per column and 2 between columns, which is
    // 11n - 1 for n columns: three factors with uniqueness give 43.
    std::snprintf(buf, sizeof buf, "{hline 13}{c +}{hline %d}\n", 11 * (end - first + (uniq ? 1 : 0)) - 1);
    disp_kmcl_at(LEVEL_TEXT, buf);

    for (int j = 0; j < rec->nvars; ++j) {
        win_pump_pending(winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        std::snprintf(buf, sizeof buf, "%12s {c |} ", name_abbrev_display(factor_var_name(j), 12));
        disp_kmcl_at(LEVEL_TEXT, buf);
        std::string row;
        for (int k = first; k < end; ++k) {
            if (k > first) row += "  ";
            // A cell outside the stored matrix prints as missing, so a range wider than the matrix
            // does not read beyond it.
            row += num("%9.5f", j < m.rows && k < m.cols ? mat_el(&m, j, k) : MISSING);
        }
        if (uniq) {
            if (end > first) row += "  ";
            // An element absent from sparse storage reads 0 through mat_el.
            row += num("%9.5f", psi.rows > 0 && j < psi.cols ? mat_el(&psi, 0, j) : MISSING);
        }
        disp_text_at(LEVEL_RESULT, row + "\n");
    }
    return interp.break_flag;
}
