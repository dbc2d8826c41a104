// The selection model and the text copies.
#include "ui/textwin/textwin_copy.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "include/korva/host/format.h"
#include "include/korva/host/textwin.h"

// Turns a window's anchor and current position into copied text. textwin_selection puts the two
// positions in order; textwin_copy_text fetches the stored lines between them and cuts the first
// and last by display column. A table copy then takes two passes, because a column can separate
// cells only if no copied line uses it: textwin_table_mask gathers the used columns, and
// textwin_table_line applies the result to each line. textwin_copy_html works on finished text and
// finds cells and rows by its tabs and CR LF pairs. Columns are display columns counted from 0,
// while offsets are UTF-8 bytes.
textwin_copy_state textwin_copying;

namespace {

// Gives at least 1, so the loops that step by it move on even where the decoder reports no bytes.
int char_len(const char *p, int left)
{
    int32_t cp = 0;
    int n = 0;
    host_utf8_next_char(p, left, &cp, &n);
    return n < 1 ? 1 : n;
}

}  // namespace

int textwin_char_width(const char *p, int nbytes) { return (int)host_utf8_display_width(p, nbytes); }

int textwin_text_width(const char *p, int nbytes) { return (int)host_utf8_display_width(p, nbytes); }

int textwin_byte_to_col(const char *text, int length, int byte)
{
    if (byte > length) byte = length;
    return byte <= 0 ? 0 : (int)host_utf8_display_width(text, byte);
}

// A col in the second half of a wide character gives that character's own offset. With a
// two-column character of 3 bytes followed by x, col 1 gives 0 and col 2 gives 3.
int textwin_col_to_byte(const std::string &text, int col)
{
    int c = 0;
    int i = 0;
    const int n = (int)text.size();
    while (i < n) {
        const int k = char_len(text.data() + i, n - i);
        const int wdt = textwin_char_width(text.data() + i, k);
        if (c + wdt > col) return i;
        c += wdt;
        i += k;
    }
    return n;
}

int textwin_col_end_byte(const std::string &text, int col)
{
    int c = 0;
    int i = 0;
    const int n = (int)text.size();
    while (i < n) {
        const int k = char_len(text.data() + i, n - i);
        c += textwin_char_width(text.data() + i, k);
        i += k;
        // Tested after the step, so the covering character is included: for "abc" and col 1 the
        // result is 2.
        if (c > col) return i;
    }
    return n;
}

int textwin_col_start_byte(const std::string &text, int col)
{
    int c = 0;
    int i = 0;
    const int n = (int)text.size();
    while (i < n && c < col) {
        const int k = char_len(text.data() + i, n - i);
        c += textwin_char_width(text.data() + i, k);
        i += k;
    }
    return i;
}

// A hidden selection or a negative anchor line counts as none, and out is then left untouched.
bool textwin_selection(const textwin *w, textwin_sel *out)
{
    if (!w->sel_shown || w->anchor_line < 0) return false;
    const bool anchor_first = w->anchor_line < w->current_line ||
                              (w->anchor_line == w->current_line && w->anchor_col < w->current_col);
    textwin_sel s;
    if (anchor_first) {
        s = {w->anchor_line, w->anchor_col, w->current_line, w->current_col};
    } else {
        s = {w->current_line, w->current_col, w->anchor_line, w->anchor_col};
    }
    // Only the first column is raised to 0. A last column of -1 stays, since selected_part reads a
    // negative one as the end of the line.
    if (s.first_col < 0) s.first_col = 0;
    if (s.first_col > 255) s.first_col = 255;
    if (s.last_col > 255) s.last_col = 255;
    *out = s;
    return true;
}

void textwin_invalidate(textwin *w)
{
    w->anchor_line = 0;
    w->anchor_col = 0;
    // One past the last index; textwin_copy_text cuts it back to total - 1.
    w->current_line = w->total;
    w->current_col = -1;
    w->sel_shown = 1;
}

std::string textwin_line_copy_text(const uint8_t *rec)
{
    const host_kmcl_line parts = host_textwin_line_parts(rec);
    const int len = parts.text_length;
    if (len <= 0) return std::string();
    std::string text(parts.text, (size_t)len);
    const uint8_t *runs = parts.runs;
    bool drawing = false;
    for (int pos = 0; pos < len;) {
        uint16_t style = 0;
        int end = host_textwin_run_end(runs, pos, &style);
        if (style & HOST_KMCL_ST_LINE) drawing = true;
        // A run that does not move forward would keep the loop here for ever.
        if (end <= pos) break;
        pos = end;
    }
    if (drawing) {
        // One byte replaces one byte, so the text keeps its length. Bytes 1 to 8 do not occur
        // inside a longer UTF-8 sequence, so no character is split.
        for (char &c : text) {
            const unsigned char b = (unsigned char)c;
            if (b == 1 || b == 2) c = '-';
            else if (b == 3 || b == 4) c = '|';
            else if (b >= 5 && b <= 8) c = '+';
        }
    }
    return text;
}

// Only adds marks, so calls for several lines on one mask collect the columns used by any of them.
// The caller blanks the mask first.
void textwin_table_mask(char *mask, const char *text, int length, int bar_mode)
{
    // In a line that starts with a dash or a blank, plus and minus signs count as ruling and leave
    // their columns free. Otherwise the rule under a heading would fill the gaps between the
    // cells.
    const bool rule = length > 0 && (text[0] == '-' || text[0] == ' ');
    int col = 0;
    for (int i = 0; i < length && col < 257;) {
        const int k = char_len(text + i, length - i);
        const int wdt = textwin_char_width(text + i, k);
        const char c = text[i];
        bool marks = true;
        if (c == ' ') marks = false;
        else if (rule && (c == '+' || c == '-')) marks = false;
        else if (c == '|') marks = bar_mode == 2;
        // A bar marks its column only in mode 2. A wide character marks both its columns, and one
        // of no width still marks one.
        if (marks)
            for (int j = 0; j < (wdt < 1 ? 1 : wdt) && col + j < 257; ++j) mask[col + j] = 'x';
        col += wdt;
        i += k;
    }
}

// In map, 0 is a used column, 1 the first free column after a used one, and 2 any other free
// column; a tab is written at a 1. The lines "ab  cd" and "a   c" give 0 0 1 2 0 0, and become ab,
// tab, cd and a, tab, c.
std::string textwin_table_line(const uint8_t *map, const std::string &text, int bar_mode)
{
    std::string out;
    const int n = (int)text.size();
    const bool rule_line = (n >= 2 && text[0] == '-' && text[1] == '-') || (n > 0 && text[0] == ' ');
    bool in_rule = rule_line;
    bool cell_start = true;
    int pending = -1;  // start in out of a pending run of blanks
    int col = 0;
    auto boundary = [&](int last_col) { return last_col >= 0 && last_col < 257 && map[last_col] == 1; };
    for (int i = 0; i < n;) {
        const int k = char_len(text.data() + i, n - i);
        const int wdt = textwin_char_width(text.data() + i, k);
        const int last_col = col + (wdt < 1 ? 1 : wdt) - 1;
        const char c = text[i];
        const bool last_char = i + k >= n;
        if (c == '|') {
            bool drop = bar_mode == 1;
            // Mode 3 drops a bar with blanks on both sides, and a line end can stand in for one of
            // them: the bar in "a | b" goes, the one in "a|b" stays.
            if (bar_mode == 3) {
                const bool before_blank = i > 0 && text[i - 1] == ' ';
                const bool after_blank = !last_char && text[i + 1] == ' ';
                drop = (i == 0 && after_blank) || (last_char && before_blank) || (before_blank && after_blank);
            }
            if (!drop) {
                out += '|';
                // Forgetting the run keeps the blanks before a kept bar in the output.
                pending = -1;
                cell_start = false;
                in_rule = false;
            }
        } else if (in_rule && (c == ' ' || ((c == '+' || c == '-') &&
                                            (last_char || text[i + 1] == ' ' || text[i + 1] == '+' ||
                                             text[i + 1] == '-')))) {
            // Ruling is not copied, only its tabs, so its cells line up with those of the other
            // lines. A sign followed by anything else ends the ruling: in "  -5" the minus stays
            // with its number.
            if (boundary(last_col)) {
                out += '\t';
                cell_start = true;
            }
        } else {
            in_rule = false;
            if (boundary(last_col) && !last_char) {
                // Cuts the blanks that padded the cell before its tab.
                if (pending >= 0) out.resize((size_t)pending);
                pending = -1;
                out += '\t';
                cell_start = true;
            } else if (c == ' ') {
                if (pending < 0) pending = (int)out.size();
                out += ' ';
            } else {
                // Blanks that open a cell are dropped; those between two words stay.
                if (cell_start && pending >= 0) out.resize((size_t)pending);
                pending = -1;
                out.append(text, (size_t)i, (size_t)k);
                cell_start = false;
            }
        }
        col += wdt;
        i += k;
    }
    return out;
}

namespace {

// The selected part of line index i (0-based), or false when the store no
// longer holds the line.
bool selected_part(textwin *w, const textwin_sel &s, int32_t i, std::string *out)
{
    const uint8_t *rec = textwin_line(w, i + 1);
    if (!rec) return false;
    std::string text = textwin_line_copy_text(rec);
    int from = 0, to = (int)text.size();
    if (i == s.first_line) from = textwin_col_to_byte(text, s.first_col);
    if (i == s.last_line && s.last_col >= 0) to = textwin_col_end_byte(text, s.last_col);
    // Keeps the length below from going negative, which as a size_t would be a huge count.
    if (to < from) to = from;
    *out = text.substr((size_t)from, (size_t)(to - from));
    return true;
}

}  // namespace

std::string textwin_copy_text(textwin *w, int mode, int bar_mode)
{
    textwin_sel s;
    if (!textwin_selection(w, &s)) return std::string();
    std::vector<std::string> parts;
    const int32_t first = s.first_line < textwin_first_index(w) ? textwin_first_index(w) : s.first_line;
    const int32_t last = s.last_line > w->total - 1 ? w->total - 1 : s.last_line;
    for (int32_t i = first; i <= last; ++i) {
        std::string p;
        if (selected_part(w, s, i, &p)) parts.push_back(std::move(p));
    }
    if (mode == TEXTWIN_COPY_TABLE) {
        char mask[257];
        std::memset(mask, ' ', sizeof mask);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            textwin_table_mask(mask, it->data(), (int)it->size(), bar_mode);
        uint8_t map[257];
        for (int c = 0; c < 257; ++c) {
            // A free column 0 gets 2, so a common left margin makes no empty first cell.
            if (mask[c] != ' ') map[c] = 0;
            else map[c] = (c > 0 && mask[c - 1] != ' ') ? 1 : 2;
        }
        for (auto &p : parts) p = textwin_table_line(map, p, bar_mode);
    }
    // Taken from the selection, not from the parts gathered: if only one line of several is still
    // held, it ends in CR LF all the same.
    const bool multi = s.first_line != s.last_line;
    std::string out;
    for (const auto &p : parts) {
        out += p;
        if (multi) out += "\r\n";
    }
    return out;
}

// The offsets are known only once the body is built, so ten-character placeholders keep their
// places. The numbers have the same width, so filling them in moves nothing and the sizes noted on
// the way stay right.
std::string textwin_copy_html(const std::string &t)
{
    std::string out =
        "Version:0.9\r\nStartHTML:aaaaaaaaaa\r\nEndHTML:xxxxxxxxxx\r\nStartFragment:zzzzzzzzzz\r\n"
        "EndFragment:cccccccccc\r\n";
    // The header is 105 bytes long, so StartHTML becomes 0000000105 and, 32 bytes later,
    // StartFragment becomes 0000000137.
    const size_t start_html = out.size();
    out += "<HTML><BODY><!--StartFragment-->";
    const size_t start_frag = out.size();
    out += "<TABLE BORDER><tr><td>";
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = t[i];
        if (c == '\t') {
            // A tab just before a line end would only add an empty cell to the row.
            if (i + 1 < n && t[i + 1] == '\r') continue;
            out += "</td><td>";
            if (i + 1 < n && t[i + 1] == ' ') ++i;
        } else if (c == '\r' && i + 1 < n && t[i + 1] == '\n') {
            ++i;
            if (i + 1 < n) out += "</td></tr><tr><td>";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    out += "</td></tr></TABLE>";
    const size_t end_frag = out.size();
    out += "<!--EndFragment--></BODY></HTML>";
    auto fill = [&](const char *placeholder, size_t value) {
        // The header comes first, so the search meets the placeholder there before any equal text
        // in the copied lines.
        const size_t at = out.find(placeholder);
        char num[16];
        std::snprintf(num, sizeof num, "%.10zu", value);
        out.replace(at, 10, num, 10);
    };
    fill("aaaaaaaaaa", start_html);
    fill("xxxxxxxxxx", out.size());
    fill("zzzzzzzzzz", start_frag);
    fill("cccccccccc", end_frag);
    return out;
}
