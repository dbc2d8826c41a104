// The one-way frequency table; see tab_oneway.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/tabulate/tab_oneway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/show/str_display.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/tabulate/tab_header.h"
#include "kernel/estimation/tabulate/tab_pass.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/estimation/tabulate/tab_text.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

using namespace tab_text;

constexpr int NAME_ARG = 129;   // 128 bytes and the NUL

// A nonzero return means the output was stopped; callers turn it into return code 1.
int newline() { return kmcl("\n"); }

// Variable numbers start at 1 and names lie in slots of DSA_NAME_SLOT bytes, so variable 3 starts
// at 2 * DSA_NAME_SLOT. The cast comes before the product so that it is computed in size_t.
const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The options at their defaults. An empty name means the option was not given, and subpop 0 means
// none, which works because variable numbers start at 1.
struct oneway_opts {
    bool plot = false, label = true, missing = false, freq = true, sort = false;
    char gen[NAME_ARG] = "", cgen[NAME_ARG] = "", matcell[NAME_ARG] = "", matrow[NAME_ARG] = "";
    int subpop = 0;
};

// Looks up each option in turn and returns the first nonzero code. The leftover check has to come
// last, once all options of this table have been looked up.
int read_options(syntax_ctx *ctx, bool numeric, oneway_opts *o)
{
    parse_ctx tok{};
    o->plot = opt_switch(&tok, ctx, "plot", 1, 0) == 1;
    o->label = opt_switch(&tok, ctx, "label", 1, 1) == 1;
    o->missing = opt_switch(&tok, ctx, "missing", 1, 0) == 1;
    o->freq = opt_switch(&tok, ctx, "freq", 1, 1) == 1;
    o->sort = opt_switch(&tok, ctx, "sort", 4, 0) == 1;
    for (auto [name, min, dst] : {std::tuple{"generate", 1, o->gen}, std::tuple{"cgen", 2, o->cgen}}) {
        if (int rc = tab_name_option(&tok, ctx, name, min, dst, NAME_ARG)) return rc;
        if (!dst[0]) continue;
        // Neither variable-making option is accepted while by_phase is set; the test sits after
        // the empty-name check so that other tables still run there.
        if (interp.by_phase) return err_report(190);
    }
    o->subpop = tab_subpop_option(&tok, ctx);
    if (int rc = tab_name_option(&tok, ctx, "matcell", 7, o->matcell, NAME_ARG)) return rc;
    // For a string variable matrow() is not looked up, so one that was typed is still there for
    // the leftover check, and o->matrow stays empty. The matrix code relies on this when it reads
    // the values as numbers.
    if (numeric)
        if (int rc = tab_name_option(&tok, ctx, "matrow", 6, o->matrow, NAME_ARG)) return rc;
    return opt_report_leftover(&tok, ctx);
}

// The display width of a strL value: its bytes, or for other than text
// the printed width (a NUL shows as two characters).
int64_t strl_shown_length(int var, int64_t obs, int *rc)
{
    const char *p;
    int64_t n;
    bool binary;
    *rc = tab_str_bytes(var, obs, &p, &n, &binary);
    // Five bytes of binary content with two NULs give 7; five bytes of text give 5. The caller
    // must test *rc before using the result.
    return binary ? n + strval_count_nuls(p, p + n) : n;
}

// The label of indicator variable k: the condition it stands for.
void gen_condition(int newvar, int var, int64_t obs, const vlab_set *labels)
{
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    std::string label = std::string(name_of(var)) + "==";
    if (storage_type_is_str(t) || t == ST_STRL) {
        int rc = 0;
        strval v = dsa_get_str_display(var, static_cast<uint64_t>(obs), 320, &rc);
        // If the string cannot be read the label ends after the "==".
        if (!rc) label.append(strval_data(v), static_cast<size_t>(strval_length(v)));
        strval_free(-1, v);
    } else {
        const double x = tab_number_at(var, obs);
        char buf[2048];
        // Only the value equal to TAB_MISSING takes this branch, before any value label is tried.
        // Other values take their label text, or %11.4f where there is none.
        if (x == TAB_MISSING) label += "      .";
        else if (labels && vlab_check_value(x, false) == 0 && vlab_text(labels, x, buf, -1, sizeof buf) >= 0)
            label += buf;
        else label += dfmt_number("%11.4f", x, 0);
    }
    var_label_set(newvar, label.c_str(), nullptr);
}

// The new variables of generate() and cgen().
int make_variables(syntax_ctx *ctx, const oneway_opts &o, tab_registry *reg, const int32_t *order, int32_t rows,
                   const vlab_set *labels)
{
    // Creates all variables first and then fills them in a single pass over the data, repeating
    // the sample tests of the frequency pass. Rows are numbered in display order, so with sort the
    // first indicator marks the most frequent value.
    dsa_store *s = dsa_sys.cur;
    const int var = reg->var;
    std::vector<int> ind;
    if (o.gen[0]) {
        for (int32_t k = 1; k <= rows; ++k) {
            char name[NAME_ARG + 16];
            std::snprintf(name, sizeof name, "%s%d", o.gen, k);
            if (int rc = varname_check_new(name, ST_BYTE)) return rc;
            // The new variable is taken to be the last one, so its number is the variable count
            // right after the call. Nothing that adds a variable may come between the two lines.
            // generate(d) with three rows gives d1, d2 and d3.
            const int nv = static_cast<int>(dsa_sys.mirror.K);
            interp.committed_vars = nv;
            ind.push_back(nv);
            gen_condition(nv, var, reg->first[order[k - 1]], labels);
        }
        data_changed_advance();
    }
    int rowvar = 0;
    if (o.cgen[0]) {
        if (int rc = varname_check_new(o.cgen, ST_INT)) return rc;
        rowvar = static_cast<int>(dsa_sys.mirror.K);
        interp.committed_vars = rowvar;
        if (o.cgen[0] != '_') data_changed_advance();
    }
    // The display position of every value index.
    std::vector<int32_t> position(static_cast<size_t>(rows));
    // This inverts order: with order {2, 0, 1}, value index 2 is shown first, so position becomes
    // {1, 2, 0}.
    for (int32_t k = 0; k < rows; ++k) position[static_cast<size_t>(order[k])] = k;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    const bool is_str = reg->is_str;
    // Writes one observation. A negative k stores missing in all new variables. With three rows, k
    // = 1 stores 0, 1, 0 in the indicators and 2 in the row variable. Row numbers end at
    // TAB1_MAX_ROWS, at most 12000, which an int16_t holds.
    auto put = [&](int64_t obs, int32_t k) {
        for (size_t j = 0; j < ind.size(); ++j)
            dsa_put_byte(s, ind[j], static_cast<uint64_t>(obs),
                         static_cast<int8_t>(k < 0 ? MV_BYTE : static_cast<int32_t>(j) == k ? 1 : 0));
        if (rowvar) dsa_put_int(s, rowvar, static_cast<uint64_t>(obs), static_cast<int16_t>(k < 0 ? MV_INT : k + 1));
    };
    // The loop runs over 1 to N and not just lo to hi, because observations outside the range must
    // be given missing values too.
    for (int64_t obs = 1; obs <= N; ++obs) {
        int32_t k = -1;
        bool in = obs >= lo && obs <= hi;
        if (in && ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, obs) == 0) in = false;
        if (in && ctx->has_weight) {
            const double w = expr_eval_obs(ctx, ctx->exp_expr, obs);
            in = w > 0 && w < TAB_MISSING;
        }
        // Without the missing option an empty string counts as missing, as does a number from
        // TAB_MISSING upwards.
        if (in && !o.missing) {
            if (is_str) {
                const char *p;
                int64_t n;
                bool binary;
                tab_str_bytes(var, obs, &p, &n, &binary);
                in = n > 0;
            } else {
                in = tab_number_at(var, obs) < TAB_MISSING;
            }
        }
        // subpop() is not tested here: an observation outside the subpopulation still gets the row
        // of its value. A value that is not in the registry leaves k at -1, hence missing.
        if (in) {
            const int idx = tab_value_find(reg, obs);
            if (idx >= 0) k = position[static_cast<size_t>(idx)];
        }
        put(obs, k);
    }
    return 0;
}

// Stores a global column vector, rows by 1, with element indexes from 0.
int store_matrix(const char *name, int32_t rows, const double *values)
{
    matrix_handle h;
    if (int rc = mat_create_global(&h, name, MAT_FULL, rows, 1)) return rc;
    for (int32_t i = 0; i < rows; ++i) mat_put_el(&h, i, 0, values[i]);
    return 0;
}

// Percentages in "%11.2f".
std::string pct(double x) { return dfmt_number("%11.2f", x, 0); }

}  // namespace

// Runs in fixed stages: options, data pass, results, display, matrices, new variables. Earlier r()
// results are cleared only after the data pass succeeds, so an error before that leaves them
// alone. An error in the last two stages comes after the table is shown and r() is set.
int tabulate_one_way(uint8_t *clear, double *freq, int64_t *first, int32_t *order, bool markdown)
{
    syntax_ctx *ctx = &syntax_global;
    const int var = ctx->varlist[0];
    const storage_type type = dsa_sys.mirror.typ[var - 1];
    const bool is_strl = type == ST_STRL, is_str = storage_type_is_str(type) || is_strl;
    oneway_opts o;
    if (int rc = read_options(ctx, !is_str, &o)) return rc;

    // The data pass.
    tab_registry reg;
    // The registry numbers distinct values in the order they are met and keeps a representative
    // observation of each in the caller's first array, which the display and the matrices read
    // later.
    if (int rc = tab_registry_init(&reg, var, first, TAB1_MAX_ROWS)) return rc;
    std::fill(freq, freq + TAB1_FREQ_SIZE, 0.0);
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    std::vector<double> w(TAB_BLOCK), x(TAB_BLOCK);
    double *const values[2] = {is_str ? nullptr : x.data(), nullptr};
    int64_t counted = 0, strl_width = 0;
    // Nonzero means the threaded pass declined or gave up, as it does for strings, for small
    // ranges and on trouble. The stride of 0 is unused with one variable.
    const bool threaded = tab_pass_frequencies(ctx, o.missing, o.subpop, &reg, freq, 0, &counted) == 0;
    if (!threaded) {
        // The observation-at-a-time pass, which reports what stops it.
        if (int rc = tab_registry_init(&reg, var, first, TAB1_MAX_ROWS)) return rc;
        // The abandoned pass may already have added weights and taken registry slots, so
        // everything it fills starts over; otherwise observations would count twice.
        std::fill(freq, freq + TAB1_FREQ_SIZE, 0.0);
        counted = 0;
    }
    for (int64_t b = lo; b <= hi && !threaded; b += TAB_BLOCK) {
        const int n = static_cast<int>(std::min<int64_t>(TAB_BLOCK, hi - b + 1));
        int rc = 0;
        const int stop = tab_obs_weights(ctx, o.missing, b, n, w.data(), values, &rc);
        for (int i = 0; i < stop; ++i) {
            // A negative weight marks an observation outside the sample.
            if (w[static_cast<size_t>(i)] < 0) continue;
            const int64_t obs = b + i;
            if (is_strl) {
                int src = 0;
                const int64_t len = strl_shown_length(var, obs, &src);
                if (src) return src;
                // One more than the longest shown length, at most 40: 12 characters need 13, and
                // 60 need 40.
                strl_width = std::max(strl_width, std::min<int64_t>(len + 1, 40));
            }
            const int idx = is_str ? tab_value_slot(&reg, obs) : tab_value_slot_number(&reg, x[static_cast<size_t>(i)], obs);
            // A negative index is a return code with its sign reversed.
            if (idx < 0) return -idx;
            // Tested after the slot is taken, so a value found only outside the subpopulation
            // still has a row, with frequency 0.
            if (o.subpop && tab_number_at(o.subpop, obs) == 0) continue;
            freq[idx] += w[static_cast<size_t>(i)];
            ++counted;
        }
        // Looked at only after the observations before the stop are tabulated, so an error at an
        // earlier observation of the block is the one returned.
        if (rc) return rc;
    }

    result_clear_all();
    *clear = 0;
    const vlab_set *labels = o.label && !is_str && vlab_name_of(var)[0] ? vlab_find(vlab_name_of(var)) : nullptr;
    const int32_t rows = reg.last + 1;
    // An empty table sets both counts to 0 and leaves here, so no matrix or variable is created.
    if (rows == 0) {
        ret_set_scalar("N", 0, RESULT_VISIBLE);
        ret_set_scalar("r", 0, RESULT_VISIBLE);
        legacy_result_set(1, 0);
        legacy_result_set(2, 0);
        return text("no observations\n");
    }
    if (o.freq)
        if (newline()) return 1;

    // Order: ascending values, or descending frequencies with ties in
    // ascending value order.
    tab_value_sort(&reg, order);
    // Frequencies 4, 9, 4 for the values 1, 2, 3 give the order 2, 1, 3. The sort must be stable
    // to keep 1 ahead of 3.
    if (o.sort) std::stable_sort(order, order + rows, [&](int32_t a, int32_t b) { return freq[a] > freq[b]; });

    double total = 0;
    for (int32_t i = 0; i < rows; ++i) total += freq[i];
    // Analytic weights are rescaled to sum to the number of observations: sums 1.5 and 4.5 from 3
    // observations become 0.75 and 2.25, with total 3. The test for 0 avoids dividing by a zero
    // total.
    if (tab_weights_analytic(ctx)) {
        if (counted != 0)
            for (int32_t i = 0; i < rows; ++i) freq[i] *= static_cast<double>(counted) / total;
        total = static_cast<double>(counted);
    }
    // The total goes in the element after the last row, which is why the array is larger than the
    // row limit.
    freq[rows] = total;
    double largest = 0;
    for (int32_t i = 0; i < rows; ++i) largest = std::max(largest, freq[i]);
    ret_set_scalar("N", total, RESULT_VISIBLE);
    ret_set_scalar("r", rows, RESULT_VISIBLE);
    legacy_result_set(1, total);
    legacy_result_set(2, rows);

    if (o.freq && interp.quiet_level < 3) {
        // Decided once from the total, so that the whole column is printed in one style.
        const bool commas = std::strchr(dfmt_number("%13.0gc", total, 0), ',') != nullptr;
        auto print_freq = [&](double f) {
            interp.output_level = LEVEL_RESULT;
            if (commas) tab_print_freq_c(11, f);
            else tab_print_freq(11, f);
        };
        int e = 1;
        if (is_strl) e = static_cast<int>(strl_width);
        else if (is_str) e = static_cast<int>(type) + 1;
        else if (labels) e = vlab_max_text_width(labels) + 1;
        // Outside markdown the width is held between 12 and 40: 9 gives 12, 25 stays, 60 gives 40.
        // Markdown allows up to 200 and also makes room for the variable's label. The lower bound
        // keeps L - 6 positive in the total line.
        int L = markdown ? std::clamp(std::max(e, table_row_label(var) + 1), 12, 200) : e < 12 ? 12 : std::min(e, 40);
        // The room for the bars: 53 columns when L is 12, 25 when it is 40.
        const int P = 65 - L;
        char format[64];
        dfmt_merge_widths_t("%9.0g", format_of(var), format);

        table_cell_print(var, L, "", 0);
        std::string head = "      Freq.";
        if (markdown) head += " {c |}";
        if (!o.plot) head += markdown ? "    Percent {c |}       Cum.{c |}" : "     Percent        Cum.";
        if (kmcl(head + "\n")) return 1;
        auto rule = [&]() {
            if (markdown)
                return kmcl(std::string(static_cast<size_t>(L), '-') + "{c |}" + std::string(12, '-') + "{c |}" +
                            std::string(12, '-') + "{c |}" + std::string(11, '-') + "{c |}\n");
            // The 35 columns are the 11 of the frequency heading and 12 each for the percentage
            // and cumulative headings.
            return kmcl(hline(L) + "{c +}" + hline(o.plot ? P : 35) + "\n");
        };
        rule();
        double cum = 0;
        for (int32_t k = 0; k < rows; ++k) {
            const int32_t i = order[k];
            // The value is read again from its representative observation, so the data must not
            // change between the pass and this point.
            const int64_t obs = first[i];
            interp.output_level = LEVEL_TEXT;
            if (is_str) {
                if (int rc = tab_print_strval(var, obs, L - 1, markdown, markdown)) return rc;
            } else {
                dfmt_table_cell(format, tab_number_at(var, obs), labels, L - 1, markdown, markdown);
            }
            kmcl(" {c |}");
            print_freq(freq[i]);
            result(" ");
            if (markdown) kmcl("{c |}");
            if (o.plot) {
                kmcl("{c |}");
                const double f = freq[i];
                // Bars are scaled only when the largest would not fit. With P = 53 and a largest
                // frequency of 100, a frequency of 50 gives floor(26.5 + 0.5) = 27 stars; without
                // scaling, 2.7 gives 2.
                const double stars = largest > P ? std::floor(P * f / largest + 0.5) : std::trunc(f);
                text(std::string(static_cast<size_t>(stars > 0 ? stars : 0), '*'));
            } else {
                // counted can be 0 although there are rows, when subpop() leaves nobody in;
                // missing is then shown instead of dividing by 0.
                const double p = counted ? 100 * freq[i] / total : TAB_MISSING;
                cum = counted ? cum + p : TAB_MISSING;
                result(pct(p) + " ");
                if (markdown) kmcl("{c |}");
                result(pct(cum));
                if (markdown) kmcl("{c |}");
            }
            if (newline()) return 1;
        }
        if (markdown) {
            text("Total " + blanks(L - 6));
        } else {
            rule();
            text(blanks(L - 6) + "Total ");
        }
        kmcl("{c |}");
        print_freq(total);
        result(" ");
        if (markdown) kmcl("{c |}");
        if (!o.plot && counted) {
            // Printed as a constant, so rounding in the running sum cannot show here.
            result(pct(100));
            if (markdown) kmcl(" {c |}" + blanks(11) + "{c |}");
        } else if (markdown) {
            kmcl(blanks(11) + " {c |}" + blanks(11) + "{c |}");
        }
        if (newline()) return 1;
    }

    // Matrices, in display order.
    if (o.matcell[0] || o.matrow[0]) {
        std::vector<double> v(static_cast<size_t>(rows));
        if (o.matcell[0]) {
            for (int32_t k = 0; k < rows; ++k) v[static_cast<size_t>(k)] = freq[order[k]];
            if (int rc = store_matrix(o.matcell, rows, v.data())) return rc;
        }
        if (o.matrow[0]) {
            // Rows match those of matcell(), since both follow order.
            for (int32_t k = 0; k < rows; ++k) v[static_cast<size_t>(k)] = tab_number_at(var, first[order[k]]);
            if (int rc = store_matrix(o.matrow, rows, v.data())) return rc;
        }
    }
    // Last, because it adds variables to the data; its code becomes the command's.
    if (o.gen[0] || o.cgen[0]) return make_variables(ctx, o, &reg, order, rows, labels);
    return 0;
}
