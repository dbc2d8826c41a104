// Find in the grid (see the header).
#include "ui/dataeditor/grid_find.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_nav.h"

namespace {

// UTF-8 into at most DATAED_FIND_UNITS code units of out (a longer text is
// cut); -1 when the text cannot be converted.
int32_t to_units(const char *text, int64_t n, char16_t *out)
{
    // Bytes that are not valid UTF-8 become U+FFFD instead of failing the conversion, so one bad
    // byte does not hide a cell from the search.
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(out), DATAED_FIND_UNITS, &len, text,
                         (int32_t)std::min<int64_t>(n, INT32_MAX), 0xFFFD, nullptr, &err);
    // On overflow ICU reports the length the whole text would need, say 12000, so len is set back
    // to the 10000 units really in out. A text that fits exactly gives only the warning that no
    // terminator was written.
    if (err == U_BUFFER_OVERFLOW_ERROR || err == U_STRING_NOT_TERMINATED_WARNING) {
        len = DATAED_FIND_UNITS;
    } else if (U_FAILURE(err)) {
        return -1;
    }
    // out needs room for DATAED_FIND_UNITS + 1 units: a cut text has len 10000 and its terminator
    // goes to out[10000].
    out[len] = 0;
    return len;
}

// The locale whose collation the search uses: the kernel's, except that a
// POSIX variant (what the C locale gives, en_US_POSIX) orders every capital
// letter before every small one at the first level, where no strength can
// make it ignore case or diacritics: its language and country stand for it.
icu::Locale search_locale()
{
    const std::string name = host_fmt_locale();
    if (name.empty()) return icu::Locale::getRoot();
    icu::Locale loc(name.c_str());
    if (loc.isBogus()) return icu::Locale::getRoot();
    if (std::strcmp(loc.getVariant(), "POSIX") == 0) return icu::Locale(loc.getLanguage(), loc.getCountry());
    return loc;
}

UCollationStrength wanted_strength(int match_case, int ignore_diacritics)
{
    // Tested first, so match_case has no effect when both options are set.
    if (ignore_diacritics) return UCOL_PRIMARY;
    return match_case ? UCOL_TERTIARY : UCOL_SECONDARY;
}

// The cell text as shown: a string's bytes; a number in its display format,
// with its value label while labels are shown, blanks trimmed. Points into
// s->text or the store.
const char *cell_text(DataGrid *g, dataed_search *s, int32_t v, int64_t o, int64_t *n, bool *is_string)
{
    *is_string = !host_data_var_is_numeric(v);
    if (*is_string) {
        bool binary = false;
        const char *p = host_data_str_cell(v, o, n, &binary);
        // A null cell is given as "" with length 0, so the caller can test and convert it like any
        // other text.
        if (!p) *n = 0;
        return p ? p : "";
    }
    const char *fmt = host_data_var_format_ref(v);
    const char *lname = host_data_var_vallab_ref(v);
    const vlab_set *set = g->show_labels && lname[0] ? host_data_vlab_find(lname) : nullptr;
    // The formatter is given no buffer size, so this ties the size of s->text to the formatter's
    // own limit at compile time.
    static_assert(sizeof s->text >= (size_t)HOST_FMT_TEXT_BUF);
    const char *p = host_fmt_value_labeled(s->text, fmt, host_data_num_cell(v, o), set);
    // Trimming moves the two ends and writes nothing, so the trimmed text need not end in a null
    // byte: only *n says where it stops.
    const char *e = p + std::strlen(p);
    while (*p == ' ') ++p;
    while (e > p && e[-1] == ' ') --e;
    *n = e - p;
    return p;
}

// The columns searched, ascending: the selected ones of a block or of
// whole columns, else every column of the area.
std::vector<int32_t> area_columns(DataGrid *g, int32_t first_col, int32_t last_col)
{
    std::vector<int32_t> cols;
    const GridSelection *sel = g->sel;
    const int32_t kind = sel->cb.kind(sel);
    const int32_t count = dataed_col_count(g);
    if (kind == GSEL_BLOCK || kind == GSEL_COLUMNS) {
        void *cur = sel->cb.first_col(sel);
        while (cur) {
            const int64_t c = sel->cb.next_col(sel, &cur);
            if (c >= 1 && c <= count) cols.push_back((int32_t)c);
        }
        // The search tells the cells after the start by column number and walks the list in order,
        // so the list must ascend. Repeats are dropped so that no column is searched twice in a
        // row.
        std::sort(cols.begin(), cols.end());
        cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    } else {
        for (int32_t c = first_col; c <= last_col; ++c) cols.push_back(c);
    }
    return cols;
}

}  // namespace

int dataed_find_cell(DataGrid *g, dataed_search *s, int whole_cell, int32_t col, int64_t row, int32_t *var,
                     int64_t *obs, const uint8_t *stop)
{
    // A column without a variable, or a row without an observation in the dataset, counts as no
    // match, so the loop passes over it and goes on.
    const int32_t v = dataed_col_var(g, col);
    if (v <= 0) return 2;
    const int64_t o = dataed_row_obs(g, row);
    if (o < 1 || (uint64_t)o > host_data_shown_nobs()) return 2;
    if (*stop) return 0;
    host_session_poll();
    int64_t n = 0;
    bool is_string = false;
    const char *text = cell_text(g, s, v, o, &n, &is_string);
    bool match;
    // An empty pattern has no search object and finds empty strings only; a numeric cell never
    // matches it.
    if (!s->search) {
        match = is_string && n == 0;
    } else {
        const int32_t len = to_units(text, n, s->units);
        if (len < 0) return 2;
        UErrorCode err = U_ZERO_ERROR;
        // The collator comes from the search object, so the strength set in dataed_find rules here
        // too: without match case "Abc" equals "abc", while "abcd" does not.
        if (whole_cell) {
            const UCollator *coll = usearch_getCollator(s->search);
            match = ucol_strcoll(coll, reinterpret_cast<const UChar *>(s->units), len,
                                 reinterpret_cast<const UChar *>(s->pattern), s->pattern_len) == UCOL_EQUAL;
        } else {
            // ICU keeps a pointer to s->units and does not copy the text, so the buffer must stay
            // unchanged until usearch_first is done. ICU refuses a text of length 0 with an error,
            // which makes an empty cell a mismatch.
            usearch_setText(s->search, reinterpret_cast<const UChar *>(s->units), len, &err);
            if (U_FAILURE(err)) return 2;
            match = usearch_first(s->search, &err) != USEARCH_DONE && U_SUCCESS(err);
        }
    }
    if (!match) return 2;
    *var = v;
    *obs = o;
    return 1;
}

// With rows 1 to 5 and the start in row 3, a forward search takes the rest of row 3, then rows 4
// and 5, sets *wrapped, and takes rows 1, 2 and 3. False means either nothing found or stopped;
// the caller tells the two apart by *stop.
bool dataed_find_loop(DataGrid *g, dataed_search *s, int forward, int whole_cell, int32_t *var, int64_t *obs,
                      int32_t start_col, int64_t start_row, int32_t first_col, int32_t last_col, int64_t first_row,
                      int64_t last_row, uint8_t *stop, uint8_t *wrapped)
{
    std::vector<int32_t> cols = area_columns(g, first_col, last_col);
    if (!forward) std::reverse(cols.begin(), cols.end());
    const int64_t step = forward ? 1 : -1;
    // 0 stop, 1 found, 2 go on.
    auto row_from = [&](int64_t row, bool after_start) {
        host_session_poll();
        if (*stop) return 0;
        for (int32_t c : cols) {
            // From column 3 of 5, forward tests 4 and 5, and backward, on the reversed list, tests
            // 2 and 1.
            if (after_start && (forward ? c <= start_col : c >= start_col)) continue;
            const int r = dataed_find_cell(g, s, whole_cell, c, row, var, obs, stop);
            if (r != 2) return r;
        }
        return 2;
    };
    int r = row_from(start_row, true);
    if (r != 2) return r == 1;
    for (int64_t row = start_row + step; row >= first_row && row <= last_row; row += step) {
        r = row_from(row, false);
        if (r != 2) return r == 1;
    }
    // Once more from the other end, the start row last and whole.
    *wrapped = 1;
    // The start row comes again in full because its first pass left out the start cell and the
    // columns before it. A match in the current cell alone is therefore still found, after the
    // wrap.
    for (int64_t row = forward ? first_row : last_row; forward ? row <= start_row : row >= start_row; row += step) {
        r = row_from(row, false);
        if (r != 2) return r == 1;
    }
    return false;
}

bool dataed_find(DataGrid *g, const char *text, int forward, int whole_cell, int match_case, int ignore_diacritics)
{
    // A search the user stops leaves what the one before it found (and
    // whether that one went round the grid), as the find bar shows it.
    const int32_t before = g->find_result;
    const uint8_t wrapped_before = g->find_option;
    g->find_result = -1;
    // The loop polls for messages, so another find can arrive while one runs; find_busy turns it
    // away, and the running search sets find_result when it ends.
    if (!text || g->find_busy) return false;
    // The cursor may leave the cell being edited: its typed change first.
    if (!dataed_settle_edit(g)) return false;
    // The struct holds two buffers of about 20 KB each, so it lives on the heap. The pattern array
    // stays on the stack and must outlive s->search, which points into it.
    auto s = std::make_unique<dataed_search>();
    char16_t pattern[DATAED_FIND_UNITS + 1];
    const int32_t plen = to_units(text, (int64_t)std::strlen(text), pattern);
    if (plen < 0) return false;
    s->pattern = pattern;
    s->pattern_len = plen;
    s->search = nullptr;
    g->find_stopped = 0;
    const int32_t count = dataed_col_count(g);
    int32_t c1 = 1, c2 = count;
    int64_t r1 = 1, r2 = g->n_rows;
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) {
        gsel_rect_t rect;
        g->sel->cb.rect(&rect, g->sel);
        c2 = (int32_t)std::min<int64_t>(rect.last_col, count);
        r2 = std::min(rect.last_row, g->n_rows);
        c1 = (int32_t)std::min<int64_t>(rect.first_col, c2);
        r1 = std::min(rect.first_row, r2);
        // The clamps above would turn a selection lying wholly outside the grid into its last
        // column or row: columns 7 to 8 of 5 become 5 to 5. Setting c2 to 0 marks the area as
        // empty instead.
        if (rect.first_col > count || rect.first_row > g->n_rows) c2 = 0;
    }
    const bool empty = c1 < 1 || c2 < c1 || r1 < 1 || r2 < r1;
    if (plen > 0) {
        const icu::Locale loc = search_locale();
        UErrorCode err = U_ZERO_ERROR;
        // ICU does not open a search on an empty text, so a single blank stands in until
        // dataed_find_cell sets each cell's text.
        static const UChar placeholder[] = {u' ', 0};
        s->search = usearch_open(reinterpret_cast<const UChar *>(pattern), plen, placeholder, 1, loc.getName(),
                                 nullptr, &err);
        if (U_FAILURE(err) || !s->search) {
            if (s->search) usearch_close(s->search);
            return false;
        }
        UCollator *coll = const_cast<UCollator *>(usearch_getCollator(s->search));
        const UCollationStrength want = wanted_strength(match_case, ignore_diacritics);
        // The search object prepares its pattern for the collator's strength, so after a change it
        // must be reset or it would go on using the old one.
        if (ucol_getStrength(coll) != want) {
            ucol_setStrength(coll, want);
            usearch_reset(s->search);
        }
    }
    int32_t start_col = g->cur_col;
    int64_t start_row = g->cur_row;
    // Column and row are corrected separately: a cursor left of the area but within its rows
    // starts in its own row.
    if (start_col < c1 || start_col > c2) start_col = c1;
    if (start_row < r1 || start_row > r2) start_row = r1;
    // The previous busy state is kept and put back after the loop, so a hold already in force
    // outside this search survives it.
    const int busy = host_session_hold_busy(1);
    g->find_busy = 1;
    g->find_option = 0;
    int32_t var = 0;
    int64_t obs = 0;
    const bool found = !empty && dataed_find_loop(g, s.get(), forward, whole_cell, &var, &obs, start_col, start_row,
                                                  c1, c2, r1, r2, &g->find_stopped, &g->find_option);
    g->find_busy = 0;
    host_session_hold_busy(busy);
    if (s->search) usearch_close(s->search);
    // Tested before found is used, so a stopped search neither moves the cursor nor reports a
    // result of its own.
    if (g->find_stopped) {
        g->find_result = before;
        g->find_option = wrapped_before;
        return false;
    }
    g->find_result = found ? 1 : 0;
    if (found) dataed_goto_cell(g, obs, var);
    return found;
}

bool dataed_goto_cell(DataGrid *g, int64_t obs, int32_t var)
{
    if (!dataed_settle_edit(g)) return false;
    int64_t row = obs;
    // The binary search relies on row_obs ascending. With rows for observations 2, 5 and 9,
    // observation 5 gives row 2, while 6, which the filter left out, gives row 1.
    if (g->obs_filtered && g->row_obs) {
        const int64_t *b = g->row_obs, *e = g->row_obs + g->n_rows;
        const int64_t *it = std::lower_bound(b, e, obs);
        row = it != e && *it == obs ? (it - b) + 1 : 1;
    }
    row = std::clamp<int64_t>(row, 1, std::max<int64_t>(g->n_rows, 1));
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    g->cur_row = row;
    dataed_top_for_row(g, row);
    const int32_t count = dataed_col_count(g);
    int32_t col = 0;
    for (int32_t c = 1; c <= count && !col; ++c)
        if (dataed_col_var(g, c) == var) col = c;
    if (col == 0) return false;
    dataed_set_editing(g, 0);
    g->cur_col = std::min(col, count);
    g->left_col = std::min(dataed_first_col_for(g, g->cur_col), std::max(count, 1));
    // The layout comes before dataed_scroll_from, which reads the visible_rows and laid_out_rows
    // it sets.
    dataed_layout(g);
    dataed_scroll_from(g, l, t);
    dataed_redraw(g);
    dataed_cursor_moved(g, 0);
    return true;
}
