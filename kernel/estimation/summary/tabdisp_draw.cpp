// tabdisp: level labels, cell texts and the drawing of the table; see
// tabdisp.h.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/summary/tabdisp.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/data/store/strval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The extended missing values .a to .z are larger doubles than this one, so plain numeric order
// puts "." ahead of them. tabdisp_compare has to move it when "." marks the total level.
constexpr double MISS = 0x1p1023;            // "."
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int TITLE_COLUMNS = 320;

// Widths are counted in display columns, not bytes. The padding below subtracts this count from a
// field width, so a byte count would shift the bar for text with multi-byte characters.
int cols(const std::string &s) { return static_cast<int>(ustr_display_width(s.c_str(), -1, 0)); }
// A zero or negative count gives an empty string, so callers can pass a difference such as a field
// width less a text width without testing it first.
std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }
std::string hline(int n) { return n > 0 ? "{hline " + std::to_string(n) + "}" : ""; }

void text(const std::string &t) { disp_text_at(LEVEL_TEXT, t); }
void kmcl(const std::string &k) { disp_kmcl_at(LEVEL_TEXT, k); }
void bar() { kmcl("{c |}"); }
void newline() { kmcl("\n"); }

// Variables are numbered from 1 and names lie in slots of fixed size, so variable 1 starts at
// offset 0. A var of 0, the mark of an unused dimension, must not get here.
const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

double value_at(const tabdisp_dim *d, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[d->var - 1], dsa_cell_at(s, d->var, static_cast<uint64_t>(obs)));
}

// A text cut to w display columns.
std::string cut(const std::string &s, int w)
{
    // A text that fits comes back unchanged. Otherwise the column limit is turned into a byte
    // count, because substr counts bytes, and a negative width is treated as 0.
    if (cols(s) <= w) return s;
    const int64_t b = ustr_bytes_for_columns(s.c_str(), static_cast<int64_t>(s.size()), w < 0 ? 0 : w, 0);
    return s.substr(0, static_cast<size_t>(b));
}

// The lines of a text wrapped to w columns: words filled greedily, a word
// wider than w cut at w and its rest starting the next line.
std::vector<std::string> wrap(const std::string &s, int w)
{
    // The lines are copied out of s, so the result does not depend on the caller's buffer, which
    // header() reuses for the next title. A text without words gives an empty vector, which
    // header() handles as S == 0.
    std::vector<std::string> out;
    text_cursor c = text_cursor_new(s.c_str());
    while (text_cursor_next_word2(&c, w, 1) > 0) out.emplace_back(c.start, static_cast<size_t>(c.length));
    return out;
}

// The level indexes of the level dimensions for one cell.
struct cursor {
    // Indexes into the levels lists, not observations. Entries of dimensions without a variable
    // stay 0 and are not looked at by tabdisp_find_cell_obs.
    int32_t li[TABDISP_LEVEL_DIMS] = {};
};

}  // namespace

// ---- values and texts --------------------------------------------------------------

int tabdisp_compare(const tabdisp_dim *d, int64_t a, int64_t b, bool dotz)
{
    // This one order serves both the binary search that builds the levels and the equality test
    // that finds a cell. A result of 0 must therefore mean "same level" in both places, or cells
    // would be looked up under levels that do not exist.
    const dsa_store *s = dsa_sys.cur;
    if (d->is_str || d->is_strl) {
        int64_t la, lb;
        bool binary;
        const char *pa = dsa_str_cell_bytes(s, d->var, static_cast<uint64_t>(a), &la, &binary);
        const char *pb = dsa_str_cell_bytes(s, d->var, static_cast<uint64_t>(b), &lb, &binary);
        // The empty string, the total level of a string, comes last.
        if (la == 0 || lb == 0) return la == lb ? 0 : la == 0 ? 1 : -1;
        // Bytes are compared over the shorter length, then the shorter string goes first: "ab" and
        // "abc" agree over two bytes, so "ab" gives -1. The lengths decide where a value ends, not
        // a zero byte.
        const int c = std::memcmp(pa, pb, static_cast<size_t>(la < lb ? la : lb));
        if (c) return c < 0 ? -1 : 1;
        return la == lb ? 0 : la < lb ? -1 : 1;
    }
    // With dotz the raw order is kept, since .z is then the total level and already the largest
    // value. Without it "." is raised to infinity to take that last place. Equal missing values
    // compare as 0 and so share one level.
    double x = value_at(d, a), y = value_at(d, b);
    if (!dotz) {
        // "." after every other value, ".a" to ".z" included.
        if (x == MISS) x = HUGE_VAL;
        if (y == MISS) y = HUGE_VAL;
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

// The flags carry more than the text. is_text together with empty is how tabdisp_level_label and
// is_total_row recognise the total level, while a missing number in a cell sets empty alone. The
// dotz and missing settings come from tabdisp_sys, which must be filled before the first call.
void tabdisp_cell_text(int mode, tabdisp_text *out, const tabdisp_dim *d, int64_t obs)
{
    out->text[0] = '\0';
    out->value = MISS;
    out->is_string = d->is_str || d->is_strl;
    out->is_text = 0;
    out->empty = 0;
    if (d->is_str || d->is_strl) {
        out->is_text = 1;
        int rc = 0;
        strval v = dsa_get_str_tmp(-1, d->var, static_cast<uint64_t>(obs), &rc);
        if (rc) {
            const int code = strl_memory_error(rc);
            // The first failure is kept and later ones do not replace it. Drawing goes on with an
            // empty text in this cell, and cmd_tabdisp returns the code at the end.
            if (!tabdisp_sys.first_error) tabdisp_sys.first_error = code;
        } else {
            // Both limits leave room for the closing zero in the buffer of 2048 bytes: at most
            // 2047 bytes for a string and 2045 for a strL.
            const int64_t cap = d->is_strl ? 2045 : TABDISP_TEXT - 1;
            int64_t n = strval_length(v);
            if (n > cap) n = ustr_left_adjust(strval_data(v), cap, n);
            std::memcpy(out->text, strval_data(v), static_cast<size_t>(n));
            out->text[n] = '\0';
            // A NUL inside a binary value ends the text.
            out->text[std::strlen(out->text)] = '\0';
        }
        strval_free(-1, v);
        out->empty = out->text[0] == '\0';
        return;
    }
    const double x = value_at(d, obs);
    out->value = x;
    // Without the missing option a missing number counts as an empty cell here, before value
    // labels or the format are tried. This is also what lets concise drop a row that holds nothing
    // but missing values.
    if (mode == 0 && double_is_missing(x) && !tabdisp_sys.missing) {
        out->empty = 1;
        return;
    }
    // The value that stands for the total level: .z with dotz, else ".". It is tested in label
    // mode only, so in a cell the same value goes on to its value label or format.
    const double sentinel = tabdisp_sys.dotz ? dsa_missing_k(26) : MISS;
    if (mode == 1 && x == sentinel) {
        out->is_text = 1;
        out->empty = 1;
        return;
    }
    // A value label wins over the display format. A value that cannot carry a label, or has none
    // in the set, falls through to the formatted number.
    if (d->labels && vlab_check_value(x, false) == 0 && vlab_text(d->labels, x, out->text, -1, TABDISP_TEXT) >= 0) {
        out->is_text = 1;
        out->empty = out->text[0] == '\0';
        return;
    }
    // The padding of the format is stripped at both ends, so measure() sees the width of the
    // digits and the drawing code does the aligning. With %9.2f the value 1.5 comes back as five
    // blanks and "1.50", and four columns remain.
    const char *t = dfmt_number(d->format, x, 0);
    while (*t == ' ') ++t;
    std::snprintf(out->text, TABDISP_TEXT, "%s", t);
    size_t n = std::strlen(out->text);
    while (n > 0 && out->text[n - 1] == ' ') out->text[--n] = '\0';
    out->empty = n == 0;
}

void tabdisp_level_label(const tabdisp_table *t, const tabdisp_dim *d, int64_t obs, tabdisp_text *out)
{
    tabdisp_cell_text(1, out, d, obs);
    if (out->empty && out->is_text)
        std::strcpy(out->text, t->totals ? "Total" : (out->is_string || !t->dotz) ? "." : ".z");
}

// Scans the sample index from its start for every cell, so the work grows with the sample size
// times the number of cells. Later observations with the same values are not looked at, and 0
// means that the combination does not occur.
int64_t tabdisp_find_cell_obs(const tabdisp_table *t, const int32_t *li)
{
    int64_t reps[TABDISP_LEVEL_DIMS] = {};
    int64_t r = 0;
    for (int k = 0; k < TABDISP_LEVEL_DIMS; ++k) {
        const tabdisp_dim &d = t->dim[k];
        if (!d.var) continue;
        reps[k] = d.levels[li[k]];
        // A representative is the first sample observation with its value, so no observation
        // before the largest representative can match them all. With representatives 3, 8 and 5,
        // those below 8 are skipped without comparing.
        if (reps[k] > r) r = reps[k];
    }
    const dsa_store *s = dsa_sys.cur;
    for (int64_t i = 1; i <= t->n; ++i) {
        const int64_t obs = dsa_get_double_as_int(s, t->index_var, static_cast<uint64_t>(i));
        if (obs < r) continue;
        bool same = true;
        for (int k = 0; k < TABDISP_LEVEL_DIMS && same; ++k)
            if (t->dim[k].var) same = tabdisp_compare(&t->dim[k], obs, reps[k], t->dotz) == 0;
        if (same) return obs;
    }
    return 0;
}

void tabdisp_field(const char *s, int w, bool centre)
{
    const std::string t = cut(s, w);
    // The text is cut first, so room is not negative. When centring, an odd blank goes to the
    // left: 7 columns in a field of 10 leave 3, placed as 2 before and 1 after.
    const int room = w - cols(t);
    if (centre) text(blanks(room - room / 2) + t + blanks(room / 2));
    else text(blanks(room) + t);
}

void tabdisp_var_title(int var, char *out, int size)
{
    char label[VARLAB_BUF_SIZE];
    var_label_get(var, label);
    if (label[0] && ustr_display_width(label, -1, 0) <= TITLE_COLUMNS) std::snprintf(out, static_cast<size_t>(size), "%s", label);
    else std::snprintf(out, static_cast<size_t>(size), "%s", name_abbrev_display(name_of(var), TITLE_COLUMNS > 32 ? 32 : TITLE_COLUMNS));
}

void tabdisp_cell_header(const tabdisp_table *t, int k, char *out, int size)
{
    const int v = t->dim[TD_CELL + k].var;
    char label[VARLAB_BUF_SIZE];
    var_label_get(v, label);
    // The label is used only when it fits the final cell width, so this must run after the layout
    // has settled t->cell. Otherwise the name is abbreviated, or at the smallest width of 4 simply
    // cut.
    if (label[0] && ustr_display_width(label, -1, 0) <= t->cell) {
        std::snprintf(out, static_cast<size_t>(size), "%s", label);
        return;
    }
    const std::string name = t->cell > 4 ? name_abbrev_display(name_of(v), t->cell) : name_of(v);
    std::snprintf(out, static_cast<size_t>(size), "%s", cut(name, t->cell).c_str());
}

void tabdisp_stub_title(const tabdisp_table *t, char *out, int size)
{
    std::string s;
    char title[1400];
    // The by() titles are joined by commas and the row title by "and": by() variables a and b with
    // row variable c give "a, b and c". The result can be long, and header() wraps it to the stub.
    for (int k = 0; k < t->nby; ++k) {
        tabdisp_var_title(t->dim[TD_BY + k].var, title, sizeof title);
        if (k > 0) s += ", ";
        s += title;
    }
    tabdisp_var_title(t->dim[TD_ROW].var, title, sizeof title);
    if (t->nby > 0) s += " and ";
    s += title;
    std::snprintf(out, static_cast<size_t>(size), "%s", s.c_str());
}

int tabdisp_table_width(const tabdisp_table *t, int count)
{
    // The 1 is the blank after the bar. Three cells of 10 with csep 2 take 10 + 1 + 2 * 12 = 35
    // columns.
    if (t->nvars < 3) return t->cell + 1 + (count - 1) * (t->csep + t->cell);
    const int levels = t->dim[TD_COL].nlevels;
    const int block = t->cell + (levels - 1) * (t->cell + t->csep);
    // Each block is followed by a separator and the last one is taken off again. With cell 5, csep
    // 1 and three column levels a block is 17 wide, so two blocks with scsep 2 take 2 * 19 - 2 + 1
    // = 37.
    return count * (block + t->scsep) - t->scsep + 1;
}

// ---- drawing ------------------------------------------------------------------------------

namespace {

// One panel's drawing state.
struct panel {
    tabdisp_table *t;
    int first, count;       // cell variables, column levels or supercolumn levels
    int W;                  // width after the bar
    // Empty for the one-variable form, a single block for two variables. The blocks of a panel
    // have the same size, which the counts taken from blocks[0].size() rely on.
    std::vector<std::vector<int>> blocks;   // per block its column levels (two and three variables)
    std::vector<int> supers;                // per block its supercolumn level
};

void rule(const panel &p, const char *joint)
{
    if (p.t->markdown) return;
    // The extra column left of the joint matches the blank that the stub lines print before the
    // bar. Without it the joint would stand one column off the bars.
    kmcl(hline(p.t->stub + 1) + joint + hline(p.W) + "\n");
}

// A stub header line: right-aligned when it is the only one, else (and
// with markdown) left-aligned; then " " and the bar.
void stub_line(const tabdisp_table *t, const std::string &line, bool single)
{
    const std::string s = cut(line, t->stub);
    if (single && !t->markdown) text(blanks(t->stub - cols(s)) + s);
    else text(s + blanks(t->stub - cols(s)));
    text(" ");
    bar();
}

// A header line with no stub text.
void stub_none(const tabdisp_table *t)
{
    // The markdown bar takes the place of one blank, so the stub stays t->stub columns wide and
    // the second bar keeps its column.
    if (t->markdown) text("|" + blanks(t->stub - 1));
    else text(blanks(t->stub));
    text(" ");
    bar();
}

void stub_blank(const tabdisp_table *t)
{
    if (t->markdown) {
        bar();
        text(blanks(t->stub));
    } else {
        text(blanks(t->stub + 1));
    }
    bar();
    text(" ");
}

// The row label of the row level at index r.
void row_label(const tabdisp_table *t, int r)
{
    tabdisp_text x;
    const tabdisp_dim &d = t->dim[TD_ROW];
    tabdisp_level_label(t, &d, d.levels[r], &x);
    const std::string s = cut(x.text, t->stub);
    // The left option moves text labels only; numbers stay right-aligned so that their digits line
    // up. Markdown puts both kinds at the left.
    if (t->markdown || (t->left && x.is_text)) text(s + blanks(t->stub - cols(s)));
    else text(blanks(t->stub - cols(s)) + s);
    text(" ");
    bar();
    text(" ");
}

bool is_total_row(const tabdisp_table *t, int r)
{
    if (!t->totals) return false;
    tabdisp_text x;
    const tabdisp_dim &d = t->dim[TD_ROW];
    tabdisp_cell_text(1, &x, &d, d.levels[r]);
    // The two flags together mean an empty text label, which is what the total level gives. A
    // formatted number leaves is_text at 0 and so does not match.
    return x.empty && x.is_text;
}

// One cell of cell variable k; *empty tells that it shows nothing of the
// data.
void draw_cell(const tabdisp_table *t, int k, const cursor &c, bool print, bool *empty)
{
    // With print false the cell is only looked up, so body() can learn whether a row is empty
    // before anything of it is on the screen.
    const tabdisp_dim &d = t->dim[TD_CELL + k];
    const int64_t obs = tabdisp_find_cell_obs(t, c.li);
    tabdisp_text x;
    x.text[0] = '\0';
    x.is_text = 0;
    x.empty = 1;
    if (obs) tabdisp_cell_text(0, &x, &d, obs);
    *empty = !obs || x.empty;
    if (!print) return;
    if (*empty) {
        // With the missing option a stored missing value has a text of its own, so this "." is for
        // a combination that no observation has. String cell variables stay blank.
        if (t->missing && !d.is_str && !d.is_strl) tabdisp_field(".", t->cell, t->center);
        else text(blanks(t->cell));
        return;
    }
    if (x.is_text) {
        interp.output_level = LEVEL_TEXT;
        tabdisp_field(x.text, t->cell, t->center);
        return;
    }
    const std::string s = cut(x.text, t->cell);
    const int w = cols(s);
    // Centred numbers share one right margin taken from the widest text, not from their own width,
    // so their right edges still line up. With cell 10 and widest 6 the margin is 2, and "1.50"
    // gets 4 blanks before it and 2 after.
    int m = t->center ? (t->cell - t->widest) / 2 : 0;
    if (m < 0) m = 0;
    disp_text_at(LEVEL_RESULT, blanks(t->cell - w - m) + s + blanks(m));
}

// The cursor of the by() levels of block b (the last by() fastest).
void by_levels(const tabdisp_table *t, int64_t b, cursor *c)
{
    // The block number is split like a number with mixed bases, starting at the last by(). With 2
    // and 3 levels, block 4 gives 4 % 3 = 1 for the second by() and then 1 % 2 = 1 for the first.
    for (int k = t->nby - 1; k >= 0; --k) {
        const int n = t->dim[TD_BY + k].nlevels;
        c->li[TD_BY + k] = static_cast<int32_t>(b % n);
        b /= n;
    }
}

// The cells of a body line: one variable, cell variables of the panel;
// else cell variable k over the panel's columns.
void body_cells(const panel &p, cursor c, int k, bool print, bool *all_empty)
{
    // The cursor is a copy, so the column and supercolumn indexes set here do not reach the
    // caller. *all_empty is only ever cleared, never set, so the caller must start it at true and
    // may carry it over several calls.
    const tabdisp_table *t = p.t;
    bool empty;
    if (t->nvars == 1) {
        for (int j = 0; j < p.count; ++j) {
            if (print && j > 0) text(blanks(t->csep));
            draw_cell(t, p.first + j, c, print, &empty);
            *all_empty = *all_empty && empty;
            if (print && t->markdown) bar();
        }
        return;
    }
    for (size_t b = 0; b < p.blocks.size(); ++b) {
        if (print && b > 0) text(blanks(t->scsep));
        if (t->nvars == 3) c.li[TD_SUPER] = p.supers[b];
        for (size_t j = 0; j < p.blocks[b].size(); ++j) {
            if (print && j > 0) text(blanks(t->csep));
            c.li[TD_COL] = p.blocks[b][j];
            draw_cell(t, k, c, print, &empty);
            *all_empty = *all_empty && empty;
            if (print && t->markdown) bar();
        }
    }
}

// The empty cell area of a row line (markdown: blanks and bars).
void blank_cells(const panel &p)
{
    if (!p.t->markdown) return;
    const tabdisp_table *t = p.t;
    const int units = t->nvars == 1 ? p.count : static_cast<int>(p.blocks.size() * p.blocks[0].size());
    for (int j = 0; j < units; ++j) {
        if (j > 0) text(blanks(t->csep));
        text(blanks(t->cell));
        bar();
    }
}

// The dash line under a markdown header.
void dash_rule(const panel &p)
{
    const tabdisp_table *t = p.t;
    std::string k = std::string(static_cast<size_t>(t->stub + 1), '-') + "{c |}-";
    const int units = t->nvars == 1 ? p.count : static_cast<int>(p.blocks.size() * p.blocks[0].size());
    for (int j = 0; j < units; ++j) {
        if (j > 0) k += std::string(static_cast<size_t>(t->csep), '-');
        k += std::string(static_cast<size_t>(t->cell), '-') + "{c |}";
    }
    kmcl(k + "\n");
}

// The labels of the panel's column levels on the last header line.
void column_labels(const panel &p)
{
    const tabdisp_table *t = p.t;
    const tabdisp_dim &d = t->dim[TD_COL];
    tabdisp_text x;
    // The leading blank and the separators repeat those of the body lines, which keeps the labels
    // over their columns. They are centred even when the cells are not.
    text(" ");
    for (size_t b = 0; b < p.blocks.size(); ++b) {
        if (b > 0) text(blanks(t->scsep));
        for (size_t j = 0; j < p.blocks[b].size(); ++j) {
            if (j > 0) text(blanks(t->csep));
            tabdisp_level_label(t, &d, d.levels[p.blocks[b][j]], &x);
            tabdisp_field(x.text, t->cell, true);
            if (t->markdown) text("|");
        }
    }
}

// The line of supercolumn titles of the three-variable header.
void super_titles(const panel &p)
{
    const tabdisp_table *t = p.t;
    const tabdisp_dim &d = t->dim[TD_SUPER];
    const int levels = t->dim[TD_COL].nlevels;
    const int block = t->cell + (levels - 1) * (t->cell + t->csep);
    tabdisp_text x;
    text(" ");
    for (size_t b = 0; b < p.blocks.size(); ++b) {
        if (b > 0) text(blanks(t->scsep));
        tabdisp_level_label(t, &d, d.levels[p.supers[b]], &x);
        std::string label = x.text;
        // u is what remains of the block for the dashes and the two blanks around the label. A
        // block of 17 with a label of 6 leaves 11: 5 dashes, the label with its blanks in 8
        // columns, and 4 dashes.
        int u = block - cols(label);
        if (block <= 4) {
            label = cut(label, block);
            u = 2;
        } else if (u < 4) {
            // A label that leaves fewer than 4 columns is cut, so that one dash and one blank
            // remain on each side.
            label = cut(label, block - 4);
            u = 4;
        }
        if (t->markdown) {
            text(label + blanks(u));
            for (int j = 0; j < levels; ++j) text("|");
            continue;
        }
        kmcl(hline(u - u / 2 - 1));
        text(" " + label + " ");
        kmcl(hline(u / 2 - 1));
    }
}

void header(const panel &p)
{
    const tabdisp_table *t = p.t;
    char title[2000];
    tabdisp_stub_title(t, title, sizeof title);
    const std::vector<std::string> stub = wrap(title, t->stub);
    const int S = static_cast<int>(stub.size());
    newline();
    rule(p, "{c TT}");
    if (t->nvars == 1) {
        for (int j = 0; j < S; ++j) {
            stub_line(t, stub[static_cast<size_t>(j)], S == 1);
            // No line break after the last stub line, because the cell headers follow on that same
            // line.
            if (j < S - 1) newline();
        }
        if (S == 0) stub_none(t);
        text(" ");
        char h[1400];
        for (int j = 0; j < p.count; ++j) {
            if (j > 0) text(blanks(t->csep));
            tabdisp_cell_header(t, p.first + j, h, sizeof h);
            tabdisp_field(h, t->cell, true);
            if (t->markdown) bar();
        }
        newline();
    } else {
        std::string top;
        if (t->nvars == 3) {
            tabdisp_var_title(t->dim[TD_SUPER].var, title, sizeof title);
            top = std::string(title) + " and ";
        }
        tabdisp_var_title(t->dim[TD_COL].var, title, sizeof title);
        top += title;
        const std::vector<std::string> lines = wrap(top, p.W);
        const int T = static_cast<int>(lines.size());
        // Lines kept below the column title: one for the column labels and, with three variables,
        // one more for the supercolumn titles.
        const int extra = t->nvars == 3 ? 2 : 1;
        // The stub title and the column title are both aligned to the bottom of the header. With
        // three variables, S = 1 and T = 2 give L = 4: title lines at j = 0 and 1, supercolumn
        // titles at 2, and column labels beside the only stub line at 3.
        const int L = S > T + extra ? S : T + extra;
        const int units = static_cast<int>(p.blocks.size() * p.blocks[0].size());
        for (int j = 0; j < L; ++j) {
            const int s = j - (L - S);
            if (s >= 0) stub_line(t, stub[static_cast<size_t>(s)], S == 1);
            else stub_none(t);
            if (j == L - 1) {
                column_labels(p);
            } else if (t->nvars == 3 && j == L - 2) {
                super_titles(p);
            } else {
                const int l = j - (L - extra - T);
                if (l >= 0 && l < T) {
                    tabdisp_field(lines[static_cast<size_t>(l)].c_str(), p.W, true);
                    if (t->markdown)
                        for (int u = 0; u < units; ++u) text("|");
                }
            }
            newline();
        }
    }
    if (t->markdown) dash_rule(p);
    else rule(p, "{c +}");
}

int body(const panel &p)
{
    tabdisp_table *t = p.t;
    int64_t nblocks = 1;
    // Every combination of by() levels gets a block, even one without observations. With no by()
    // the product stays 1 and the loop draws a single block.
    for (int k = 0; k < t->nby; ++k) nblocks *= t->dim[TD_BY + k].nlevels;
    const tabdisp_dim &rows = t->dim[TD_ROW];
    // When a row takes one line, a blank line sets off the total row. When it takes several, rows
    // are already parted by blank lines and the total row needs none.
    const bool single_line = t->nvars == 1 || t->ncell == 1;
    tabdisp_text x;
    for (int64_t b = 0; b < nblocks; ++b) {
        cursor c;
        by_levels(t, b, &c);
        if (t->nby > 0) {
            if (b > 0) rule(p, "{c +}");
            for (int k = 0; k < t->nby; ++k) {
                const tabdisp_dim &d = t->dim[TD_BY + k];
                tabdisp_level_label(t, &d, d.levels[c.li[TD_BY + k]], &x);
                const std::string s = x.is_text ? cut(x.text, t->stub) : std::string(x.text);
                text(s + blanks(t->stub + 1 - cols(s)));
                bar();
                if (t->markdown) {
                    const int units = t->nvars == 1 ? p.count : static_cast<int>(p.blocks.size() * p.blocks[0].size());
                    for (int u = 0; u < units; ++u) text(blanks(t->cell) + "|");
                }
                newline();
            }
        }
        for (int r = 0; r < rows.nlevels; ++r) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            c.li[TD_ROW] = r;
            if (t->concise) {
                bool all_empty = true;
                // A first pass over the row without printing. In the one-variable form a single
                // call already covers the panel's cell variables, so the loop runs once.
                for (int k = 0; k < (t->nvars == 1 ? 1 : t->ncell); ++k) body_cells(p, c, k, false, &all_empty);
                if (all_empty) continue;
            }
            // Tested after the concise check, so a total row that is dropped does not leave its
            // blank line behind.
            if (single_line && is_total_row(t, r)) {
                stub_blank(t);
                blank_cells(p);
                newline();
            }
            if (t->nvars == 1) {
                row_label(t, r);
                bool e = true;
                body_cells(p, c, 0, true, &e);
                newline();
                continue;
            }
            for (int k = 0; k < t->ncell; ++k) {
                // The row label stands on the line of the first cell variable only; the lines of
                // the others repeat the bar with an empty stub.
                if (k == 0) row_label(t, r);
                else stub_blank(t);
                bool e = true;
                body_cells(p, c, k, true, &e);
                newline();
            }
            if (t->ncell > 1 && r < rows.nlevels - 1) {
                stub_blank(t);
                newline();
            }
        }
    }
    if (t->markdown) newline();
    else rule(p, "{c BT}");
    return interp.break_flag;
}

}  // namespace

int tabdisp_draw_panel(tabdisp_table *t, int first, int count)
{
    panel p{t, first, count, tabdisp_table_width(t, count), {}, {}};
    if (t->nvars == 2) {
        p.blocks.emplace_back();
        for (int j = 0; j < count; ++j) p.blocks[0].push_back(first + j);
    } else if (t->nvars == 3) {
        for (int b = 0; b < count; ++b) {
            p.supers.push_back(first + b);
            p.blocks.emplace_back();
            // A block holds the complete set of column levels, so a supercolumn is never split
            // between two panels.
            for (int j = 0; j < t->dim[TD_COL].nlevels; ++j) p.blocks.back().push_back(j);
        }
    }
    header(p);
    return body(p);
}
