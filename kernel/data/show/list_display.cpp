// The display form of list: every observation as a box whose cells are
// packed into rows that fit the line. The box is laid out once as
// character templates, compiled into a small drawing program (one code per
// run of characters) and the program is then run for every observation,
// summary line and header block.
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/data/show/list_cmd.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Draws the listing in two stages: the box is worked out once, then replayed for the rows. Columns
// are packed into box rows, the rows become character templates, and neighbouring lines are merged
// so that their joints fit. Each line is then coded as integers in a program. The drawing loop
// runs that program and keeps a running cell index as its link back to the columns. Merging has to
// come before coding, since the codes copy the joint characters as they stand. The programs hold
// no data values, so one block program serves observations and summary lines alike.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// The kind decides which line of a pair a merge may alter, and whether a run of B is coded as a
// value, as a header cell or as an error.
enum line_kind { LINE_RULE, LINE_VALUE, LINE_HEADER };

// Past index 0 one character is one screen column, so equal indexes in two lines of a block lie
// above each other. The merge relies on this.
struct tline {
    std::string t;       // template; index 0 stands for the row label and its blank
    line_kind kind;
    int header_line = 0; // for LINE_HEADER
    bool restart = false; // header line followed by another line of its row
};

struct packing {
    std::vector<std::pair<size_t, size_t>> rows;  // [first, end) columns
    // Widths before padding; cell_template spreads the difference from box over the cells of the
    // row.
    std::vector<int> sums;                         // row sums (columns)
    int box = 0;                                   // box width (column)
};

// Packs greedily in column order and never reorders, which lets the drawing loop find a column by
// counting cells. With a label width of 4, a line of 79 and widths 10, 20, 30 and 5, the sums run
// 19, 42, 75; the fourth column would need 83 and opens a new row. The first column of a row is
// taken without a test, so a column wider than the line still gets a row and the loop advances.
packing list_display_pack(const list_columns &c, int W)
{
    packing p;
    const int L = c.rowlabel_width;
    size_t i = 0;
    const size_t n = c.var.size();
    while (i < n) {
        size_t first = i;
        // The 5 covers the blank after the row label, two borders and a blank on either side of
        // the cell. A further column shares a border and so adds 3.
        int sum = L + 5 + c.width[i];
        ++i;
        while (i < n && sum + c.width[i] + 3 <= W) sum += c.width[i++] + 3;
        p.rows.push_back({first, i});
        p.sums.push_back(sum);
        p.box = std::max(p.box, sum);
    }
    // The box is limited to 255 columns; cell_template limits a cell to match.
    p.box = std::min(p.box, 255);
    return p;
}

// A rule template: 0 top, 1 middle, 2 bottom.
std::string rule_template(int L, int box, int kind)
{
    // Indexed by the kind: corners for top and bottom, side joints for a middle rule.
    static const char ends[3][2] = {{'(', ')'}, {'<', '>'}, {'[', ']'}};
    const int len = box - L;   // index of the right end + 1
    // Index 0 stands for L + 1 columns, so a box of width box takes box - L characters. The floor
    // of 2 keeps the writes to t[0] and t[1] inside the string.
    std::string t(static_cast<size_t>(std::max(len, 2)), '-');
    t[0] = '%';
    t[1] = ends[kind][0];
    t[t.size() - 1] = ends[kind][1];
    return t;
}

// Builds a row of cells exactly as wide as the box, so the right borders of all rows line up with
// the rules.
std::string cell_template(const list_columns &c, const packing &p, size_t row)
{
    const int L = c.rowlabel_width;
    std::string t = "%|";
    int room = p.box - p.sums[row];
    // A row wider than the limited box has a negative rest, which must not reach the append calls
    // as a size.
    if (room < 0) room = 0;
    size_t left = p.rows[row].second - p.rows[row].first;
    for (size_t k = p.rows[row].first; k < p.rows[row].second; ++k, --left) {
        // Dividing by the cells still to come uses up the rest exactly: 7 spare columns over 3
        // cells give 2, 2 and 3.
        const int share = room / static_cast<int>(left);
        room -= share;
        // An odd share puts the extra blank after the cell: 3 becomes 1 before and 2 after.
        const int before = share / 2, after = share - before;
        t.append(static_cast<size_t>(before), '_');
        t += '_';
        // With this limit a lone wide cell gives 5 + (255 - L - 5) characters, the same length as
        // the rule of a 255-column box.
        const int w = std::min(c.width[k], 255 - L - 5);
        t.append(static_cast<size_t>(std::max(w, 1)), 'B');
        t += '_';
        t.append(static_cast<size_t>(after), '_');
        t += '|';
    }
    return t;
}

bool is_in(char ch, const char *set) { return ch && std::string(set).find(ch) != std::string::npos; }

// Sets the joints where a rule line meets the line above or below it.
void list_display_merge(tline &above, tline &below)
{
    const size_t n = std::min(above.t.size(), below.t.size());
    for (size_t c = 0; c < n; ++c) {
        char &a = above.t[c];
        char &b = below.t[c];
        // The rule first takes an upward stub from the line above; a bar over a dash gives '=',
        // the joint open to the top.
        if (below.kind == LINE_RULE && b == '-') {
            if (a == '(') b = '[';
            else if (a == ')') b = ']';
            else if (is_in(a, "+<>T|")) b = '=';
        }
        // This test sees b as just updated. A rule that already has an upward stub becomes '+'
        // over a bar, while a plain dash becomes 'T'. The end characters of a rule match none of
        // these cases and stay.
        if (above.kind == LINE_RULE) {
            if (a == '=' && is_in(b, "=[]|")) a = '+';
            else if (a == '-' && is_in(b, "+<=>|")) a = 'T';
            else if (a == '-' && b == '[') a = '(';
            else if (a == '-' && b == ']') a = ')';
        }
    }
}

// The margin marks '%' and '#' are left out, so a left border next to the margin does not count as
// touching a rule.
bool is_rule_char(char ch) { return is_in(ch, "-=T+<>()[]"); }

// A drawing program: its share of the listing's one program area.
struct program {
    // Points into the work area held by list_display_form, which must outlive the program and must
    // not be resized while it is in use.
    int32_t *code = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    bool full = false;

    // Once the room is used up, further codes are dropped and full is set. The caller can
    // therefore emit the whole layout and test once at the end.
    void put(int32_t x)
    {
        if (used >= capacity) {
            full = true;
            return;
        }
        code[used++] = x;
    }
};

// Turns a line into codes, most of them the template character itself; codes that need a number
// are followed by it as the next integer. For example "%|_BBB_|" on a value line becomes % | c D c
// | a.
int list_display_emit(program &pg, const tline &ln)
{
    const std::string &t = ln.t;
    // S remembers the cell index at the start of a header line, for the R that may end it.
    if (ln.kind == LINE_HEADER) pg.put('S');
    size_t i = 0;
    while (i < t.size()) {
        const char ch = t[i];
        size_t j = i;
        while (j < t.size() && t[j] == ch) ++j;
        const int32_t run = static_cast<int32_t>(j - i);
        switch (ch) {
        case '-':
            pg.put('d');
            pg.put(run);
            i = j;
            continue;
        case '_':
            // A single blank has a code of its own without an operand, which saves an integer per
            // cell side.
            if (run == 1) {
                pg.put('c');
            } else {
                pg.put('e');
                pg.put(run);
            }
            i = j;
            continue;
        case 'B':
            // The length of a B run is not stored. The cell text comes already padded to its
            // column width, so one code per run is enough.
            if (ln.kind == LINE_RULE) return 91002;
            if (ln.kind == LINE_HEADER) {
                pg.put('V');
                pg.put(ln.header_line);
            } else {
                pg.put('D');
            }
            i = j;
            continue;
        // A bar between rule characters turns into the joint that links them; at the ends of the
        // line there is no neighbour to look at.
        case '|': {
            const bool l = i > 0 && is_rule_char(t[i - 1]);
            const bool r = i + 1 < t.size() && is_rule_char(t[i + 1]);
            pg.put(l && r ? '+' : l ? '>' : r ? '<' : '|');
            ++i;
            continue;
        }
        case '%': case '#': case '(': case ')': case '[': case ']': case '<': case '>':
        case 'T': case '=': case '+':
            pg.put(ch);
            ++i;
            continue;
        default:
            return 91001;
        }
    }
    // R has to precede the line end and follow the cells, because it undoes their advance of the
    // cell index.
    if (ln.restart) pg.put('R');
    pg.put('a');
    return 0;
}

// Lays out the lines of one program. header_prog: header lines in place of
// value lines (the header program); framed: rule above each row and no
// header lines (the block program of a listing with a header interval).
std::vector<tline> layout_lines(const list_columns &c, const packing &p, bool framed, bool header_prog)
{
    std::vector<tline> lines;
    const int L = c.rowlabel_width;
    const size_t nrows = p.rows.size();
    bool first_line = true;
    // Swaps the margin mark of the first cell line for '#'. The flag is shared by all rows of the
    // block, so the row label is printed once and later lines get blanks of the same width.
    auto mark_first = [&](tline &ln) {
        if (first_line) ln.t[0] = '#';
        first_line = false;
    };
    if (!framed) {
        lines.push_back({rule_template(L, p.box, 0), LINE_RULE});
        for (size_t r = 0; r < nrows; ++r) {
            const std::string cells = cell_template(c, p, r);
            for (int h = 0; h < c.header_lines; ++h) {
                // Restart is set even on the last header line, because the value line below shows
                // the same columns.
                tline ln{cells, LINE_HEADER, h, true};
                mark_first(ln);
                lines.push_back(ln);
            }
            tline v{cells, LINE_VALUE};
            mark_first(v);
            lines.push_back(v);
            // Two rows with one header line give seven lines: top, header, value, middle, header,
            // value, bottom.
            lines.push_back({rule_template(L, p.box, r + 1 < nrows ? 1 : 2), LINE_RULE});
        }
        return lines;
    }
    for (size_t r = 0; r < nrows; ++r) {
        lines.push_back({rule_template(L, p.box, r == 0 ? 0 : 1), LINE_RULE});
        const std::string cells = cell_template(c, p, r);
        if (header_prog) {
            for (int h = 0; h < c.header_lines; ++h) {
                // No value line follows here, so the last header line lets the cell index run on
                // to the columns of the next row.
                tline ln{cells, LINE_HEADER, h, h + 1 < c.header_lines};
                mark_first(ln);
                lines.push_back(ln);
            }
        } else {
            tline v{cells, LINE_VALUE};
            mark_first(v);
            lines.push_back(v);
        }
    }
    lines.push_back({rule_template(L, p.box, 2), LINE_RULE});
    return lines;
}

int out(const std::string &s, int level, bool kmcl) { return list_put(s, level, kmcl); }

void area_full_message(int size)
{
    const std::string n = std::to_string(size);
    interp.output_level = LEVEL_ERROR;
    const std::string msg = "{p}Area for internal area alloc2 needs to be larger than " + n +
                            ".\nThis should not happen but, to get around the problem, you can specify\n"
                            "option ALLOC2(#) with a value larger than " + n + ".\n{p_end}";
    disp_kmcl(msg.c_str());
}

// Room of each program: ALLOC2(), or a size from the columns and header lines.
int program_size(const list_job &job)
{
    const list_columns &c = *job.cols;
    if (job.opt.alloc2 > 0) return job.opt.alloc2;
    // The result counts integers, not bytes. Ten columns with one header line give 10 * (9 + 18) +
    // 510 = 780, or 690 with a header interval, where two programs of that size are reserved.
    return static_cast<int>(c.var.size()) * (9 * c.header_lines + (job.opt.header_interval != 0 ? 9 : 18)) + 510;
}

// Returns 0, an internal code from the emitter, or 1000 after the message when the program did not
// fit.
int list_display_compile(const list_job &job, const packing &p, bool framed, bool header_prog, program *pg)
{
    const list_columns &c = *job.cols;
    const int size = static_cast<int>(pg->capacity);
    if (job.opt.debug) out("allocating " + std::to_string(size) + " to dipgm\n", LEVEL_RESULT, false);
    std::vector<tline> lines = layout_lines(c, p, framed, header_prog);
    // The pairs must run from top to bottom. A dash takes its upward stub as the lower line of one
    // pair and its downward stub as the upper line of the next; in reverse order it would already
    // be 'T' and the upward stub would be lost.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].kind == LINE_RULE || lines[i + 1].kind == LINE_RULE) list_display_merge(lines[i], lines[i + 1]);
    }
    for (const tline &ln : lines)
        if (int rc = list_display_emit(*pg, ln)) return rc;
    // The end code is added before the test for room, so a program lacking only its terminator is
    // refused too.
    pg->put('b');
    if (pg->full) {
        area_full_message(size);
        return 1000;
    }
    if (job.opt.debug) out("using " + std::to_string(pg->used + 1) + " for dipgm\n", LEVEL_RESULT, false);
    return 0;
}

// Draws one block: kind LIST_ROW_OBS with an observation, a summary kind,
// or -1 for the header block.
int list_display_block(const list_job &job, const program &pg, int kind, int64_t obs)
{
    const list_columns &c = *job.cols;
    out("\n", LEVEL_TEXT, false);
    // cell is the index of the next column to draw. It runs on across box rows, since packing kept
    // the column order.
    size_t cell = 0, saved = 0;
    size_t pc = 0;
    while (pc < pg.used) {
        const int32_t op = pg.code[pc++];
        switch (op) {
        case '#':
            // The header block has no observation of its own and asks for the label of observation
            // 0.
            list_row_label(job, kind < 0 ? LIST_ROW_OBS : kind, kind < 0 ? 0 : obs);
            out(" ", LEVEL_TEXT, false);
            break;
        case '%': out(std::string(static_cast<size_t>(c.rowlabel_width + 1), ' '), LEVEL_TEXT, false); break;
        case '(': out("{c TLC}", LEVEL_TEXT, true); break;
        case ')': out("{c TRC}", LEVEL_TEXT, true); break;
        case '[': out("{c BLC}", LEVEL_TEXT, true); break;
        case ']': out("{c BRC}", LEVEL_TEXT, true); break;
        case '<': out("{c LT}", LEVEL_TEXT, true); break;
        case '>': out("{c RT}", LEVEL_TEXT, true); break;
        case 'T': out("{c TT}", LEVEL_TEXT, true); break;
        case '=': out("{c BT}", LEVEL_TEXT, true); break;
        case '+': out("{c +}", LEVEL_TEXT, true); break;
        case '|': out("{c |}", LEVEL_TEXT, true); break;
        // Reading the operand also moves pc past it; otherwise the length would be run as a code.
        case 'd': out("{hline " + std::to_string(pg.code[pc++]) + "}", LEVEL_TEXT, true); break;
        case 'c': out(" ", LEVEL_TEXT, false); break;
        case 'e': out(std::string(static_cast<size_t>(pg.code[pc++]), ' '), LEVEL_TEXT, false); break;
        case 'D': {
            // The flag is tested per cell, so a wide block can stop partway; its nonzero value is
            // passed up.
            if (interp.break_flag) return interp.break_flag;
            const int col = static_cast<int>(cell++);
            if (kind == LIST_ROW_OBS) {
                out(list_cell_text(job, col, obs), LEVEL_RESULT, false);
            } else {
                bool ts = false;
                std::string t = list_summary_text(job, col, kind, &ts);
                out(t, ts ? LEVEL_TEXT : LEVEL_RESULT, false);
            }
            break;
        }
        case 'V': {
            if (interp.break_flag) return interp.break_flag;
            const int line = pg.code[pc++];
            const int col = static_cast<int>(cell++);
            // In a summary block the heading of the labvar() column is drawn as blanks. They fill
            // the whole width, so that the border after it stays in place. A labvar_col of -1
            // matches no column.
            if (kind > LIST_ROW_OBS && col == c.labvar_col)
                out(std::string(static_cast<size_t>(c.width[static_cast<size_t>(col)]), ' '), LEVEL_TEXT, false);
            else
                out(list_header_cell(job, col, line), LEVEL_TEXT, false);
            break;
        }
        case 'S': saved = cell; break;
        case 'R': cell = saved; break;
        case 'a': out("\n", LEVEL_TEXT, false); break;
        case 'b': return 0;
        default: return 91003;
        }
    }
    return 0;
}

}  // namespace

int list_display_form(const list_job &job, const std::vector<int64_t> &rows, int summary_lines)
{
    const list_columns &c = *job.cols;
    const list_options &o = job.opt;
    const packing p = list_display_pack(c, o.linesize);
    const bool framed = o.header_interval != 0;
    // Both programs of the listing live in one work area.
    const size_t size = static_cast<size_t>(program_size(job));
    // Work areas are limited per command, so the header program takes the second half of this one
    // instead of asking for another.
    std::vector<int32_t> area;
    if (int rc = list_area_alloc(&area, framed ? 2 * size : size)) return rc;
    program block, header;
    block.code = area.data();
    block.capacity = size;
    if (framed) {
        header.code = area.data() + size;
        header.capacity = size;
    }
    if (int rc = list_display_compile(job, p, framed, false, &block)) return rc;
    if (framed)
        if (int rc = list_display_compile(job, p, true, true, &header)) return rc;

    // The interval alone selects the framed layout; header blocks are drawn only if the header is
    // also on.
    const bool header_blocks = framed && o.header;
    if (header_blocks)
        if (int rc = list_display_block(job, header, -1, 0)) return rc;
    int64_t since = 0;
    for (int64_t r : rows) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // With header(2) and five observations the order is header, 1, 2, header, 3, 4, header, 5.
        // An interval of -1 gives the opening header and no repeats.
        if (header_blocks && o.header_interval > 0 && since == o.header_interval) {
            out("\n", LEVEL_TEXT, false);
            if (int rc = list_display_block(job, header, -1, 0)) return rc;
            since = 0;
        }
        if (int rc = list_display_block(job, block, LIST_ROW_OBS, r)) return rc;
        ++since;
        // The columns of a constant block have one value throughout, so the first observation
        // stands for all.
        if (c.constant_block) break;
    }
    if (summary_lines) {
        // When the observations ended exactly on a full interval, the header that was due is drawn
        // before the summary lines.
        if (header_blocks && o.header_interval > 0 && since == o.header_interval)
            if (int rc = list_display_block(job, header, -1, 0)) return rc;
        // Parallel to bits: entry k of one belongs to entry k of the other, and their order is the
        // order of the lines on screen.
        static const int kinds[] = {LIST_ROW_MEAN, LIST_ROW_SUM, LIST_ROW_N};
        static const int bits[] = {LIST_SUM_MEAN, LIST_SUM_SUM, LIST_SUM_N};
        for (int k = 0; k < 3; ++k)
            if (summary_lines & bits[k])
                if (int rc = list_display_block(job, block, kinds[k], 0)) return rc;
    }
    return 0;
}
