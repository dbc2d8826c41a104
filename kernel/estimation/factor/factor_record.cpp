// The stored factor-analysis record and the loadings table.
#include "kernel/estimation/factor/factor_record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/output/disp.h"
#include "kernel/output/numfmt.h"

namespace {
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
}

bool factor_results_read(factor_results *out)
{
    const void *p = nobj_find_payload("factor", MAT_CLASS_EST);
    if (!p || nobj_record(const_cast<void *>(p))->length < sizeof(factor_results)) return false;
    std::memcpy(out, p, sizeof *out);
    return true;
}

int factor_results_write(const factor_results &rec)
{
    if (void *old = nobj_find_payload("factor", MAT_CLASS_EST)) {
        if (nobj_record(old)->length >= sizeof rec) {
            std::memcpy(old, &rec, sizeof rec);
            return 0;
        }
        nobj_free(old);
    }
    return nobj_alloc_copy("factor", MAT_CLASS_EST, 0, &rec, sizeof rec) ? 0 : 950;
}

const char *factor_var_name(int i)
{
    const void *p = nobj_find_payload("Nam", MAT_CLASS_EST);
    if (!p || i < 0) return "";
    const nobj_rec *r = nobj_record(const_cast<void *>(p));
    if (static_cast<uint64_t>(i + 1) * FACTOR_NAME_BYTES > r->length) return "";
    return static_cast<const char *>(p) + static_cast<size_t>(i) * FACTOR_NAME_BYTES;
}

int factor_display_loadings(const factor_results *rec, int kind, int first, int end, bool uniq, const char *matrix)
{
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle m, psi;
    if (!mat_lookup(matrix, &m)) return 950;
    if (uniq) mat_lookup("Psi", &psi);
    std::string title;
    if (kind == 2) title = "Scoring Coefficients";
    else if (kind == 0 && rec->method == FACTOR_PC) title = "Eigenvectors";
    else title = kind == 1 ? "Rotated Factor Loadings" : "Factor Loadings";
    const int ncols = end - first;
    const int width = 9 * ncols + (uniq ? 12 : 0);
    std::string head = "\n" + title + "\n    Variable {c |}";
    char buf[64];
    for (int j = first; j < end; ++j) {
        std::snprintf(buf, sizeof buf, "  %7d", j + 1);
        head += buf;
    }
    if (uniq) head += "  Uniqueness";
    head += "\n{hline 13}{c +}{hline " + std::to_string(width) + "}\n";
    if (int rc = disp_kmcl_at(LEVEL_TEXT, head)) return rc;
    for (int i = 0; i < m.rows; ++i) {
        std::snprintf(buf, sizeof buf, "%12.12s {c |}", factor_var_name(i));
        if (int rc = disp_kmcl_at(LEVEL_TEXT, buf)) return rc;
        std::string row;
        for (int j = first; j < end && j < m.cols; ++j) {
            char num[64];
            dfmt_number_into(num, "%9.5f", mat_el(&m, i, j), 0);
            row += num;
        }
        if (uniq) {
            char num[64];
            dfmt_number_into(num, "%9.5f", psi.data && i < psi.cols ? mat_el(&psi, 0, i) : 0x1p1023, 0);
            row += "   ";
            row += num;
        }
        row += "\n";
        if (int rc = disp_text_at(LEVEL_RESULT, row)) return rc;
    }
    return interp.break_flag;
}
