// The tables of summary statistics: one-way (a line per row value) and
// two-way (a block of lines per row value, one line per statistic, in
// blocks of columns); see sumcell.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/estimation/tabulate/tab_header.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/estimation/tabulate/tab_text.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

using namespace tab_text;

constexpr double MISS = TAB_MISSING;

std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }


// Formats and value labels of a table.
struct sumtab_formats {
    // Stays unfilled when there is no column variable; the one-way table reads only stat and row.
    char stat[64], row[64], col[64];
    const vlab_set *rlab = nullptr, *clab = nullptr;
    // The one-way table multiplies this by 12 to get the width to the right of the stub's bar.
    int a = 0;   // statistic columns shown
};

void make_formats(const summary_cells &sc, const summary_options &o, sumtab_formats *f)
{
    dfmt_merge_widths("%10.0g", format_of(sc.sumvar), f->stat);
    dfmt_merge_widths_t("%9.0g", format_of(sc.row.var), f->row);
    if (sc.col.var) dfmt_merge_widths_t("%9.0g", format_of(sc.col.var), f->col);
    // A null set means the values are shown through the format alone: labels turned off, no
    // variable, a string key, or a variable with no label name attached.
    auto labels = [&](const summary_key &k) -> const vlab_set * {
        if (!o.label || !k.var || k.is_str || !vlab_name_of(k.var)[0]) return nullptr;
        return vlab_find(vlab_name_of(k.var));
    };
    f->rlab = labels(sc.row);
    f->clab = labels(sc.col);
    f->a = (o.means ? 1 : 0) + (o.standard ? 1 : 0) + (o.freq ? 1 : 0) + (o.obs ? 1 : 0);
}

// The widest value of a strL key among the cells, as shown.
int strl_width(const summary_key &k, const summary_cells &sc)
{
    int64_t widest = 0;
    // One observation per cell is enough, since the observations of a cell share its row value. A
    // value that occurs in several cells is simply measured again.
    for (const summary_cell &c : sc.cells) {
        const char *p;
        int64_t n;
        bool binary;
        tab_str_bytes(k.var, c.obs, &p, &n, &binary);
        // Each NUL of a binary value adds one to its width, on top of the byte count.
        if (binary) n += strval_count_nuls(p, p + n);
        widest = std::max(widest, n);
    }
    // The cap keeps the 64-bit length within int; the callers then narrow it to what the table can
    // hold.
    return static_cast<int>(std::min<int64_t>(widest, 100000));
}

// The width wanted for the key before the callers clamp it. For a numeric key it is the caller's
// own figure, and for a string that is not strL the variable's storage type code serves directly
// as the width. Variable numbers start at 1, hence the minus one.
int key_width(const summary_key &k, const summary_cells &sc, int numeric)
{
    if (!k.is_str) return numeric;
    if (k.is_strl) return strl_width(k, sc);
    return static_cast<int>(dsa_sys.mirror.typ[k.var - 1]);
}

// Only the string branch can return a nonzero code, so callers may ignore the result for a numeric
// key.
int print_key(const summary_key &k, const char *fmt, const vlab_set *lab, int64_t obs, int width, bool markdown)
{
    interp.output_level = LEVEL_TEXT;
    if (k.is_str) return tab_print_strval(k.var, obs, width, markdown, markdown);
    dfmt_table_cell(fmt, tab_number_at(k.var, obs), lab, width, markdown, markdown);
    return 0;
}

// One line of statistics of the one-way table.
int sumtab_stats_row(const summary_stats &s, const summary_options &o, const sumtab_formats &f, bool markdown)
{
    // Every statistic takes 12 columns, either two blanks and a 10-wide number or, for the
    // observations, a 12-wide number, so that the lines match the headings and the rule. In
    // markdown a bar closes each one.
    const std::string bar = markdown ? "{c |}" : "";
    if (o.means) {
        result("  " + num(f.stat, s.mean));
        kmcl(bar);
    }
    if (o.standard) {
        result("  " + num(f.stat, s.sd));
        kmcl(bar);
    }
    if (o.freq) {
        result("  " + num(o.freq_commas ? "%10.0fc" : "%10.0f", s.freq));
        kmcl(bar);
    }
    if (o.obs) {
        result(num(o.obs_commas ? "%12.0fc" : "%12.0f", static_cast<double>(s.obs)));
        kmcl(bar);
    }
    // The code of the line end is the one passed back; the codes of the pieces before it are
    // dropped.
    return kmcl("\n");
}

// Centred in width columns.
int centre_line(const std::string &s, int width) { return text(blanks((width - static_cast<int>(s.size())) / 2) + s + "\n"); }

}  // namespace

int tab_summarize_table(summary_cells &sc, summary_options &o, summary_stats *total, double *ss_within,
                        std::vector<summary_stats> *cell_stats, bool markdown)
{
    sumtab_formats f;
    make_formats(sc, o, &f);
    // Hiding the table suppresses only the printing. The total, the cell statistics and the
    // within-groups sum are still computed below.
    const bool shown = o.shown && interp.quiet_level < 3;
    int L = key_width(sc.row, sc, 12);
    // Leaves 12 columns for each statistic. A 40-byte string key with four statistics gets min(40,
    // 70 - 48) = 22, while a numeric key stays at 12.
    L = std::min(L, markdown ? 200 : 70 - 12 * f.a);
    L = std::max(L, 12);
    if (shown) {
        const std::string title = "Summary of " + var_label_or_name(sc.sumvar);
        kmcl("\n");
        if (markdown) {
            // Only a - 1 columns are passed for the title to span, because the trailing 12 blanks
            // stand for the last one.
            table_title_line(title, L - 1, f.a - 1, 12, 12);
            table_cell_print(sc.row.var, L, "", 0);
        } else {
            table_cell_print(sc.row.var, L, title, 12 * f.a);
        }
        const std::string bar = markdown ? "{c |}" : "";
        std::string h;
        // Each heading is padded to 12 characters, the width sumtab_stats_row gives a statistic.
        if (o.means) h += "        Mean" + bar;
        if (o.standard) h += "   Std. Dev." + bar;
        if (o.freq) h += "       Freq." + bar;
        if (o.obs) h += "        Obs." + bar;
        if (kmcl(h + "\n")) return 1;
    }
    auto rule = [&]() {
        if (markdown) {
            std::string r = std::string(static_cast<size_t>(L), '-') + "{c |}";
            for (int k = 0; k < f.a; ++k) r += std::string(12, '-') + "{c |}";
            return kmcl(r + "\n");
        }
        return kmcl(hline(L) + "{c +}" + hline(12 * f.a) + "\n");
    };
    if (shown) rule();
    // The total has to come before the rows, as it settles how their counts are formatted.
    if (int rc = sumcell_total(total, sc)) return rc;
    // One decision for the whole column, taken from the total as it is actually displayed. A total
    // of 950 shows no comma, so the rows use the plain format too; a total that shows one keeps
    // the comma format for every row.
    o.freq_commas = std::strchr(num("%10.0fc", total->freq).c_str(), ',') != nullptr;
    o.obs_commas = std::strchr(num("%12.0fc", static_cast<double>(total->obs)).c_str(), ',') != nullptr;
    *ss_within = 0;
    // Refilled in the order of sc.cells, so that index k of both refers to the same group. After
    // an early return it holds only the groups reached so far.
    cell_stats->clear();
    for (const summary_cell &c : sc.cells) {
        const summary_stats s = sumcell_stats(sc, c);
        cell_stats->push_back(s);
        *ss_within += s.ss;
        // Comes after the statistics are stored and added up, so a hidden table skips nothing but
        // output.
        if (!shown) continue;
        if (sc.row.is_str) {
            if (int rc = print_key(sc.row, f.row, f.rlab, c.obs, L - 1, markdown)) return rc;
        } else if (markdown) {
            print_key(sc.row, f.row, f.rlab, c.obs, 9, true);
            text("  ");
        } else {
            // Two blanks and a 9-wide value make 11 columns, and the blank before the bar
            // completes the 12 of L. Strings are given L - 1 for the same reason.
            text("  ");
            print_key(sc.row, f.row, f.rlab, c.obs, 9, false);
        }
        kmcl(" {c |}");
        if (sumtab_stats_row(s, o, f, markdown)) return 1;
    }
    if (!shown) return interp.break_flag;
    if (markdown) {
        text("Total " + blanks(L - 6));
    } else {
        rule();
        text(blanks(L - 6) + "Total ");
    }
    kmcl("{c |}");
    return sumtab_stats_row(*total, o, f, markdown);
}

int tab_summarize_table2(summary_cells &sc, summary_options &o, bool markdown)
{
    sumtab_formats f;
    make_formats(sc, o, &f);
    // The distinct column values, ascending.
    std::vector<int64_t> cols;
    // Cells are ordered by row first, so column values recur and arrive out of order. cols keeps
    // one observation number to stand for each distinct value, inserted in place: for 3, 1, 3 the
    // 1 goes before the first 3 and the second 3 is skipped as equal.
    for (const summary_cell &c : sc.cells) {
        size_t pos = 0;
        int cmp = 1;
        while (pos < cols.size() && (cmp = sumcell_key_compare(sc.col, cols[pos], c.obs)) < 0) ++pos;
        if (pos < cols.size() && cmp == 0) continue;
        cols.insert(cols.begin() + static_cast<std::ptrdiff_t>(pos), c.obs);
    }
    // A numeric key gets exactly 10; a string key is held between 10 and 40.
    const int K = std::clamp(key_width(sc.row, sc, 10), 10, 40);

    // The title: the statistics shown, then " of " and the variable.
    std::vector<std::string> names;
    if (o.means) names.emplace_back("Means");
    if (o.standard) names.emplace_back("Standard Deviations");
    if (o.freq) names.emplace_back("Frequencies");
    if (o.obs) names.emplace_back("Number of Observations");
    std::string joined;
    for (size_t k = 0; k < names.size(); ++k) {
        // Gives "Means, Standard Deviations and Frequencies": commas between the names, but " and
        // " before the last.
        if (k) joined += k + 1 == names.size() ? " and " : ", ";
        joined += names[k];
    }
    const std::string of = " of " + var_label_or_name(sc.sumvar);
    kmcl("\n");
    // Both parts must fit on one line of 75. Otherwise they go on two, and substr(1) drops the
    // blank that joined them.
    if (joined.size() + of.size() <= 74) {
        centre_line(joined + of, 75);
    } else {
        centre_line(joined, 75);
        centre_line(of.substr(1), 75);
    }

    // Columns per block, at 11 characters each beside the stub. A stub of 10 leaves room for (66 -
    // 10) / 11 = 5 and one of 40 for 2; the wrap option fixes the number at 10.
    const int C = o.wrap ? 10 : std::max(1, (66 - K) / 11);
    const std::string collabel = var_label_or_name(sc.col.var);
    // The codes that value switches on, in the order the lines of a row appear.
    std::vector<int> stats;
    if (o.means) stats.push_back(0);
    if (o.standard) stats.push_back(1);
    if (o.freq) stats.push_back(2);
    if (o.obs) stats.push_back(3);
    auto value = [&](const summary_stats &s, int which) {
        switch (which) {
        case 0: return num(f.stat, s.mean);
        case 1: return num(f.stat, s.sd);
        case 2: return num("%10.0g", s.freq);
        default: return num("%10.0g", static_cast<double>(s.obs));
        }
    };
    // Prints the lines of one row, or of the totals, one per statistic. The caller has already
    // printed the stub and bar of the first line; later lines print a blank stub here. Returns 1
    // when a line end reports a Break.
    auto cell_lines = [&](const std::vector<summary_stats> &block, const summary_stats &margin) {
        for (size_t l = 0; l < stats.size(); ++l) {
            if (l > 0) kmcl(markdown ? "{c |}" + blanks(K) + "{c |}" : blanks(K + 1) + "{c |}");
            for (const summary_stats &s : block) {
                result(value(s, stats[l]) + " ");
                if (markdown) kmcl("{c |}");
            }
            if (!markdown) kmcl("{c |}");
            result(value(margin, stats[l]));
            if (markdown) kmcl("{c |}");
            if (kmcl("\n")) return 1;
        }
        return 0;
    };
    for (size_t p0 = 0; p0 < cols.size(); p0 += static_cast<size_t>(C)) {
        // The last block takes what is left: 12 column values at 5 per block give 5, 5 and 2.
        const size_t np = std::min(static_cast<size_t>(C), cols.size() - p0);
        kmcl("\n");
        if (markdown) {
            table_title_line(collabel, K, static_cast<int>(np), 11, 10);
            table_cell_print(sc.row.var, K + 1, "", 0);
        } else {
            table_cell_print(sc.row.var, K + 1, collabel, static_cast<int>(np) * 10);
        }
        for (size_t j = p0; j < p0 + np; ++j) {
            text(" ");
            if (int rc = print_key(sc.col, f.col, f.clab, cols[j], 9, markdown)) return rc;
            text(" ");
            if (markdown) kmcl("{c |}");
        }
        if (!markdown) kmcl("{c |}");
        if (kmcl(markdown ? "     Total{c |}\n" : "     Total\n")) return 1;
        const std::string rule = markdown ? [&] {
            std::string r = std::string(static_cast<size_t>(K + 1), '-') + "{c |}";
            for (size_t j = 0; j < np; ++j) r += std::string(11, '-') + "{c |}";
            return r + std::string(11, '-') + "{c |}\n";
        }()
                                          : hline(K + 1) + "{c +}" + hline(11 * static_cast<int>(np)) + "{c +}" + hline(10) + "\n";
        kmcl(rule);
        bool first = true;
        for (int i = 0; !sc.cells.empty();) {
            std::vector<summary_stats> block;
            for (size_t j = p0; j < p0 + np; ++j) {
                // The cell of this row and column, or an empty accumulator.
                const summary_cell &row_cell = sc.cells[static_cast<size_t>(i)];
                summary_stats s;
                int found = -1;
                // The cells of a row are contiguous, so the scan starts at the row's first cell
                // and stops at the first cell with another row value.
                for (int k = i; k < static_cast<int>(sc.cells.size()); ++k) {
                    if (sumcell_key_compare(sc.row, sc.cells[static_cast<size_t>(k)].obs, row_cell.obs) != 0) break;
                    if (sumcell_key_compare(sc.col, sc.cells[static_cast<size_t>(k)].obs, cols[j]) == 0) {
                        found = k;
                        break;
                    }
                }
                // A combination without observations still gets an entry, which keeps the block at
                // np entries and the later columns under their headings.
                s = found >= 0 ? sumcell_stats(sc, sc.cells[static_cast<size_t>(found)]) : sumcell_stats(sc, summary_cell{});
                block.push_back(s);
            }
            summary_stats m;
            // The margin covers the whole row and not just the columns of this block, so each
            // block repeats the same row totals.
            if (int rc = sumcell_row_margin(&m, sc, i)) return rc;
            // Rows of several lines are set apart by a rule; with a single statistic they follow
            // each other directly.
            if (!markdown && !first && stats.size() > 1) kmcl(rule);
            first = false;
            if (sc.row.is_str) {
                if (int rc = print_key(sc.row, f.row, f.rlab, sc.cells[static_cast<size_t>(i)].obs, K, markdown)) return rc;
            } else {
                if (!markdown) text(" ");
                print_key(sc.row, f.row, f.rlab, sc.cells[static_cast<size_t>(i)].obs, 9, markdown);
                if (markdown) text(" ");
            }
            kmcl(" {c |}");
            if (cell_lines(block, m)) return 1;
            // i is the first cell of a row on each turn. Zero can safely mean the end, because no
            // later row can start at cell 0.
            i = sumcell_next_row(sc, i);
            if (i == 0) break;
        }
        if (markdown) {
            text("Total " + blanks(K - 5));
        } else {
            kmcl(rule);
            text(blanks(K - 5) + "Total ");
        }
        kmcl("{c |}");
        std::vector<summary_stats> block;
        for (size_t j = p0; j < p0 + np; ++j) {
            summary_stats s;
            // cols[j] is an observation number, which is what the margin function takes to
            // identify the column value.
            if (int rc = sumcell_col_margin(&s, sc, cols[j])) return rc;
            block.push_back(s);
        }
        summary_stats all;
        if (int rc = sumcell_total(&all, sc)) return rc;
        if (cell_lines(block, all)) return 1;
    }
    return interp.break_flag;
}
