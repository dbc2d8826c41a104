// The measure driver, the initialiser of the work array and the naming of
// the result's rows and columns.
#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/dissim/dissim.h"
#include "kernel/matrix/dissim/dissim_view.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Side of the square result. The loops over W in this file run from 1 to this count, so the
// observation map length matters only when observations are compared.
int64_t items(int64_t n, bool obsmode) { return obsmode ? n : syntax_global.var_count; }

// Polls for a row of m cells: once per cell comparing observations, once
// per row comparing variables.
bool row_poll(int64_t m, bool obsmode) { return dissim_poll(obsmode ? m : 1); }

// Passes the measure's own return code back unchanged. Only the two Minkowski cases read arg, and
// the cases from correlation on do not receive prop.
int run_measure(double *W, int code, double arg, int obsmap, int64_t n, bool obsmode, bool prop)
{
    switch (code) {
    case MEASURE_KULCZYNSKI: return dissim_kulczynski(W, obsmap, n, obsmode, prop);
    case MEASURE_ANDERBERG: return dissim_anderberg(W, obsmap, n, obsmode, prop);
    // Hamann is computed as simple matching here; dissim_compute rescales it afterwards, so this
    // case and that step must stay together.
    case MEASURE_HAMANN:
    case MEASURE_MATCHING: return dissim_matching(W, obsmap, n, obsmode, prop);
    case MEASURE_JACCARD: return dissim_jaccard(W, obsmap, n, obsmode, prop);
    case MEASURE_RUSSELL: return dissim_russell(W, obsmap, n, obsmode, prop);
    case MEASURE_DICE: return dissim_dice(W, obsmap, n, obsmode, prop);
    case MEASURE_ANTIDICE: return dissim_antidice(W, obsmap, n, obsmode, prop);
    case MEASURE_ROGERS: return dissim_rogers(W, obsmap, n, obsmode, prop);
    case MEASURE_SNEATH: return dissim_sneath(W, obsmap, n, obsmode, prop);
    case MEASURE_OCHIAI: return dissim_ochiai(W, obsmap, n, obsmode, prop);
    case MEASURE_YULE: return dissim_yule(W, obsmap, n, obsmode, prop);
    case MEASURE_GOWER2: return dissim_gower2(W, obsmap, n, obsmode, prop);
    case MEASURE_PEARSON: return dissim_pearson(W, obsmap, n, obsmode, prop);
    case MEASURE_CORRELATION: return dissim_correlation(W, obsmap, n, obsmode);
    case MEASURE_ANGULAR: {
        // The angular measure needs one extra row of matsize doubles. It is owned here and
        // released whatever code the measure returns, Break included.
        double *S = static_cast<double *>(mem_alloc(static_cast<size_t>(ksettings.matsize) * sizeof(double)));
        if (!S) return err_report(909);
        const int rc = dissim_angular(W, obsmap, n, obsmode, S);
        mem_free(S);
        return rc;
    }
    // One routine serves both codes, told apart by the flag 1 or 0; L2 and L2squared share
    // dissim_l2 in the same way.
    case MEASURE_MINKOWSKI: return dissim_minkowski(arg, 1, W, obsmap, n, obsmode);
    case MEASURE_LPOWER: return dissim_minkowski(arg, 0, W, obsmap, n, obsmode);
    case MEASURE_L1: return dissim_l1(W, obsmap, n, obsmode);
    case MEASURE_L2: return dissim_l2(1, W, obsmap, n, obsmode);
    case MEASURE_L2SQUARED: return dissim_l2(0, W, obsmap, n, obsmode);
    case MEASURE_LINFINITY: return dissim_linfinity(W, obsmap, n, obsmode);
    case MEASURE_CANBERRA: return dissim_canberra(W, obsmap, n, obsmode);
    case MEASURE_GOWER: return dissim_gower(W, obsmap, n, obsmode);
    default: return 9384;
    }
}

// The element name of a names() value: blanks, points and colons cannot
// stand in a stripe name.
std::string element_name(const char *value)
{
    // Replacement is one character for one, so the length stays the same: "a.b c:d" becomes
    // "a,b_c;d".
    std::string t = value;
    for (char &c : t) {
        if (c == ' ') c = '_';
        else if (c == '.') c = ',';
        else if (c == ':') c = ';';
    }
    return t;
}

}  // namespace

// Sets every cell of the m x m result to 0 and the diagonal to diagval. Row 0 and column 0 are
// left alone because cells are 1-based: with matsize 400, cell (2, 3) is W[803]. A row's last cell
// stays inside its row only while m is below matsize. Returns 1 after Break, with the later rows
// not yet set.
int dissim_init_matrix(double *W, double diagval, int64_t count, bool obsmode)
{
    const int64_t m = items(count, obsmode);
    for (int64_t i = 1; i <= m; ++i) {
        double *row = &dissim_cell(W, i, 0);
        for (int64_t j = 1; j <= m; ++j) row[j] = 0.0;
        row[i] = diagval;
        if (row_poll(m, obsmode)) return 1;
    }
    return 0;
}

// Runs the measure, rescales its values, then copies the upper triangle to the lower one. Until
// that copy, the steps here read and write only cells with i <= j, so a new rescaling step belongs
// before it. When both oneminus and standard are set, oneminus wins. Any nonzero code ends the
// work early and leaves W partly processed.
int dissim_compute(double *W, int code, double arg, int obsmap, int64_t n, bool obsmode, bool proportions,
                   bool oneminus, bool standard)
{
    if (int rc = run_measure(W, code, arg, obsmap, n, obsmode, proportions)) return rc;
    const int64_t m = items(n, obsmode);
    // Maps a matching share from 0..1 to -1..1 as 2s - 1: 0.75 becomes 0.5, and a diagonal of 1
    // stays 1. It must precede the conversions below, which work on the final similarity.
    if (code == MEASURE_HAMANN) {
        for (int64_t i = 1; i <= m; ++i)
            for (int64_t j = i; j <= m; ++j) {
                double &s = dissim_cell(W, i, j);
                s = s + s - 1;
            }
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    if (oneminus) {
        // The diagonal is included, so an item's similarity of 1 with itself becomes a
        // dissimilarity of 0.
        for (int64_t i = 1; i <= m; ++i) {
            for (int64_t j = i; j <= m; ++j) {
                double &s = dissim_cell(W, i, j);
                s = 1 - s;
            }
            if (row_poll(m - i + 1, obsmode)) return 1;
        }
    } else if (standard) {
        // Turns similarity into distance as sqrt(sii + sjj - 2 sij). With both diagonal cells 1
        // and s = 0.875, r is 0.25 and the cell becomes 0.5.
        for (int64_t i = 1; i <= m; ++i) {
            const double sii = dissim_cell(W, i, i);
            for (int64_t j = i + 1; j <= m; ++j) {
                double &s = dissim_cell(W, i, j);
                const double r = sii + dissim_cell(W, j, j) - 2 * s;
                // A negative r has no real root, so the cell becomes missing instead of NaN.
                s = r < 0 ? DISSIM_MISSING : std::sqrt(r);
            }
            if (row_poll(m - i, obsmode)) return 1;
        }
        // The rows above take sii and sjj from the diagonal, so it may not be cleared before they
        // are done.
        for (int64_t i = 1; i <= m; ++i) dissim_cell(W, i, i) = 0;
    }
    // The mirror in square tiles, so that the column writes stay in cache.
    constexpr int64_t T = 32;
    // With m = 70 the tiles cover 1-32, 33-64 and 65-70. Column tiles start at i0 because the
    // tiles before it hold no cells above the diagonal.
    for (int64_t i0 = 1; i0 <= m; i0 += T) {
        const int64_t i1 = std::min(m, i0 + T - 1);
        for (int64_t j0 = i0; j0 <= m; j0 += T) {
            const int64_t j1 = std::min(m, j0 + T - 1);
            // Each lower row is written contiguously from a column of the
            // tile above.
            for (int64_t j = j0; j <= j1; ++j) {
                double *dst = &dissim_cell(W, j, 0);
                // In a tile on the diagonal this stops just before cell (j, j); in tiles further
                // right j - 1 is at least i1, so the whole tile height is copied.
                const int64_t iend = std::min(i1, j - 1);
                for (int64_t i = i0; i <= iend; ++i) dst[i] = dissim_cell(W, i, j);
            }
        }
        // Counts the cells above the diagonal in this band of rows, so one call polls for all of
        // them: for m = 70 the first band has 69 + ... + 38 = 1712.
        int64_t cells = 0;
        for (int64_t i = i0; i <= i1; ++i) cells += m - i;
        if (dissim_poll(obsmode ? cells : i1 - i0 + 1)) return 1;
    }
    return 0;
}

// Builds one stripe of MAT_SCRATCH1, chosen by which, with one element per item in the order of
// the matrix cells. Returns 950 when the stripe cannot be created, 1 after Break, or the code of a
// failed append.
int dissim_store(int which, bool obsmode, int64_t n, int obsmap, int namesvar)
{
    const syntax_ctx &sc = syntax_global;
    const int64_t m = items(n, obsmode);
    ms_stripe *ms = ms_create_for_matrix(MAT_SCRATCH1, MAT_CLASS_GLOBAL, which, static_cast<int32_t>(m));
    if (!ms) return 950;
    const dsa_store *s = dsa_sys.cur;
    const dsa_mirror &mir = dsa_sys.mirror;
    // Variable numbers start at 1 and names lie in fixed-size slots, so variable 1 is at offset 0.
    auto var_name = [&](int v) { return mir.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; };
    if (!obsmode) {
        // A variable operated on by a time-series operator keeps its
        // operator in the name (L.x), although a temporary holds its values.
        for (int i = 0; i < sc.var_count; ++i) {
            // var_refs runs parallel to varlist. With an operator the name comes from r.var, since
            // varlist[i] would name the temporary.
            const syntax_var_ref &r = sc.var_refs[i];
            const std::string op = r.op ? ts_op_text(r.op, false) : std::string();
            if (int rc = ms_append(ms, nullptr, 0, op.c_str(), var_name(r.op ? r.var : sc.varlist[i]))) return rc;
        }
        return 0;
    }
    for (int64_t k = 1; k <= n; ++k) {
        // k is the place in the map, obs the dataset's own observation number: if the third mapped
        // observation is 17, its element is named obs17.
        const int64_t obs = dsa_get_double_as_int(s, obsmap, static_cast<uint64_t>(k));
        std::string name;
        if (namesvar) {
            int64_t len = 0;
            bool binary = false;
            const char *t = dsa_str_cell_bytes(s, namesvar, static_cast<uint64_t>(obs), &len, &binary);
            // The text is taken by its length, then cut at the first zero byte, if any, by the
            // conversion through c_str.
            name = element_name(std::string(t, static_cast<size_t>(len)).c_str());
        } else {
            name = "obs" + std::to_string(obs);
        }
        // Observation numbers are distinct, so their names need no search.
        const int rc = namesvar ? ms_append(ms, nullptr, 0, "", name.c_str())
                                : ms_append_new_name(ms, nullptr, name.c_str());
        if (rc) return rc;
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    return 0;
}
