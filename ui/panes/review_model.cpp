// The Review pane's list model.
#include "ui/panes/review_model.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "include/korva/host/host_services.h"
#include "include/korva/host/memory.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/panes/list_match.h"
#include "ui/panes/list_sort.h"

namespace {

// Zeroes the pointer and the length after freeing, so releasing the same entry again frees
// nothing.
void release_text(rvm_entry &e)
{
    if (e.text)
        host_mem_free(e.text);
    e.text = nullptr;
    e.length = 0;
}

// Rebuilds visible, the entry indices in ascending order that pass both the hide-errors switch and
// the text filter. Row positions turn into entries through this array, so methods that move or
// remove entries call it before they return; otherwise a row would point at the wrong entry.
void refilter(ReviewModel *m)
{
    list_filter f;
    const int32_t mode = m->match_mode;
    const list_match_kind kind = mode == 1 ? LM_BEGINS : mode == 2 ? LM_ENDS : mode == 3 ? LM_WORD : LM_CONTAINS;
    list_filter_prepare(f, m->filter_text, kind, m->match_case, m->match_all);
    const bool no_text = list_filter_empty(f);
    const size_t cut = (size_t)host_session_line_capacity_ensured();
    std::string search, scratch[1];
    int32_t count = 0;
    for (int32_t i = 0; i < m->entry_count; ++i) {
        const rvm_entry &e = m->entries[i];
        if (m->hide_errors && e.rc != 0)
            continue;
        bool pass = true;
        if (!no_text) {
            std::string_view text(e.text ? e.text : "", (size_t)e.length);
            // A text longer than the session's line capacity is matched by its first cut bytes
            // only; a capacity of 0 switches the cut off. With a cut of 100, a word that starts at
            // byte 150 is not found.
            if (cut && text.size() > cut)
                text = text.substr(0, cut);
            if (kind == LM_CONTAINS || kind == LM_WORD) {
                // The contains and whole-word modes search a copy, which is folded when case is
                // ignored, so the stored text stays as it was entered. One string serves all
                // entries to save allocations.
                search.assign(text);
                if (!m->match_case)
                    list_fold(search);
                pass = list_filter_search_text(f, search);
            } else {
                pass = list_filter_fields(f, &text, 1, scratch);
            }
        }
        if (pass)
            m->visible[count++] = i;
    }
    m->visible_count = count;
}

int compare_int(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The order of two entries in one column as -1, 0 or 1. Texts compare byte by byte, a null text as
// an empty one; an unknown column makes all entries equal.
int compare_column(const rvm_entry &a, const rvm_entry &b, int32_t col)
{
    switch (col) {
    case RVM_COL_SEQ:
    case RVM_COL_SEQ_RESET: return compare_int(a.seq, b.seq);
    case RVM_COL_TEXT: {
        const int c = std::strcmp(a.text ? a.text : "", b.text ? b.text : "");
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case RVM_COL_RC: return compare_int(a.rc, b.rc);
    default: return 0;
    }
}

void sort_entries(ReviewModel *m, const list_sort_key *keys, int nkeys)
{
    list_sort_rows(m->entries, m->entry_count, keys, nkeys, m->order, compare_column,
                   [](int32_t col) { return col >= RVM_COL_SEQ && col <= RVM_COL_SEQ_RESET; });
}

// Removes the `drop` entries with the smallest sequence numbers; the rest
// move to the front in ascending sequence order.
void drop_oldest(ReviewModel *m, int32_t drop)
{
    // A count of 0 or less must leave the entries' order alone, so the test comes before the sort.
    if (drop <= 0)
        return;
    const list_sort_key by_seq = {RVM_COL_SEQ, 1};
    sort_entries(m, &by_seq, 1);
    drop = std::min(drop, m->entry_count);
    for (int32_t i = 0; i < drop; ++i)
        release_text(m->entries[i]);
    // The first drop entries are now the oldest. With 5,000 entries and a drop of 50, entries 50
    // to 4,999 move to 0 to 4,949 and the 50 slots behind them are zeroed, so no text pointer
    // stays in two slots. The caller restores its own sort order and the visible list.
    const int32_t keep = m->entry_count - drop;
    std::memmove(m->entries, m->entries + drop, sizeof(rvm_entry) * (size_t)keep);
    std::memset(m->entries + keep, 0, sizeof(rvm_entry) * (size_t)drop);
    m->entry_count = keep;
}

// Filled by position, so the names must keep the order of the fields of rvm_callbacks. Neighbours
// such as rvm_count and rvm_last_seq have the same type, and the compiler would not notice a swap.
constexpr rvm_callbacks rvm_table = {
    rvm_destroy, rvm_add, rvm_count, rvm_last_seq, rvm_clear, rvm_delete_rows, rvm_seq, rvm_text,
    rvm_set_rc, rvm_rc, rvm_set_capacity, rvm_capacity, rvm_set_filter_text, rvm_set_match_mode,
    rvm_match_mode, rvm_set_match_case, rvm_set_match_all, rvm_set_hide_errors, rvm_move_rows,
    rvm_set_sort_keys, rvm_clear_sort_keys, rvm_reset_order, rvm_is_sorted, rvm_row_of_visible,
    rvm_entry_of_seq, rvm_visible_count,
};

}  // namespace

ReviewModel *review_model_create()
{
    void *p = host_mem_alloc(sizeof(ReviewModel));
    if (!p)
        return nullptr;
    // The zeroed block already is the empty state: no entries, no filter, no sort keys, mode
    // "contains". Only the capacity and the table need values of their own.
    std::memset(p, 0, sizeof(ReviewModel));
    ReviewModel *m = static_cast<ReviewModel *>(p);
    m->capacity = RVM_DEFAULT_CAPACITY;
    m->cb = rvm_table;
    return m;
}

void rvm_destroy(ReviewModel **model)
{
    if (!model || !*model)
        return;
    ReviewModel *m = *model;
    for (int32_t i = 0; i < m->entry_count; ++i)
        release_text(m->entries[i]);
    host_mem_free(m);
    *model = nullptr;
}

// Appends a line under the next sequence number, then sorts and filters again. The entry is added
// even when its text is empty or its block cannot be had; rvm_text then gives "".
void rvm_add(ReviewModel *m, const char *text)
{
    if (m->entry_count >= m->capacity || m->entry_count >= RVM_MAX_ENTRIES) {
        const int32_t cap = std::min(m->capacity, (int32_t)RVM_MAX_ENTRIES);
        // A full list is trimmed to 99 percent of its capacity rather than by one entry, so that
        // the sort in drop_oldest is not needed at each new line. At 5,000 entries 50 go, and the
        // next trim comes 50 lines later.
        const int32_t keep = (int32_t)(cap * 0.99);
        drop_oldest(m, m->entry_count - keep);
    }
    m->last_seq += 1;
    rvm_entry &e = m->entries[m->entry_count];
    e = rvm_entry{};
    e.seq = m->last_seq;
    const size_t n = text ? std::strlen(text) : 0;
    if (n) {
        e.text = static_cast<char *>(host_mem_alloc(n + 1));
        if (e.text) {
            std::memcpy(e.text, text, n + 1);
            e.length = (int64_t)n;
        } else if (host_session_debug()) {
            host_session_print_error_text("Review Window: Failed to allocate memory for command\n");
        }
    }
    m->entry_count += 1;
    sort_entries(m, m->sort_keys, m->sort_key_count);
    refilter(m);
}

int32_t rvm_count(ReviewModel *m) { return m->entry_count; }
int32_t rvm_last_seq(ReviewModel *m) { return m->last_seq; }

void rvm_clear(ReviewModel *m)
{
    for (int32_t i = 0; i < m->entry_count; ++i)
        release_text(m->entries[i]);
    std::memset(m->entries, 0, sizeof(rvm_entry) * (size_t)m->entry_count);
    m->entry_count = 0;
    m->visible_count = 0;
    // Numbering starts again at 1. A command still running finds no entry of its number when it
    // ends, and rvm_set_rc ignores its code.
    m->last_seq = 0;
}

// Positions are rows of the visible list, not entry indices. They are all turned into marks before
// anything moves, so their order does not matter, and duplicates or positions out of range do no
// harm.
void rvm_delete_rows(ReviewModel *m, const int32_t *positions, int count)
{
    for (int k = 0; k < count; ++k)
        if (positions[k] >= 0 && positions[k] < m->visible_count)
            m->entries[m->visible[positions[k]]].moving = 1;
    int32_t out = 0;
    for (int32_t i = 0; i < m->entry_count; ++i) {
        rvm_entry &e = m->entries[i];
        if (e.moving) {
            release_text(e);
            continue;
        }
        m->entries[out++] = e;
    }
    // The slots behind the survivors still hold copies of moved entries; zeroing them leaves each
    // text with one owner.
    std::memset(m->entries + out, 0, sizeof(rvm_entry) * (size_t)(m->entry_count - out));
    m->entry_count = out;
    m->sort_key_count = 0;
    refilter(m);
}

// Here and in rvm_text and rvm_rc, entry is an index into entries; rvm_row_of_visible gives it for
// a row on screen.
int32_t rvm_seq(ReviewModel *m, int entry) { return m->entries[entry].seq; }
const char *rvm_text(ReviewModel *m, int entry) { return m->entries[entry].text ? m->entries[entry].text : ""; }

void rvm_set_rc(ReviewModel *m, int32_t rc, int entry)
{
    if (entry < 0 || entry >= m->entry_count)
        return;
    rvm_entry &e = m->entries[entry];
    const char *t = e.text ? e.text : "";
    while (*t == ' ' || *t == '\t')
        ++t;
    // A line whose first character after blanks and tabs is "*" or "#" keeps code 0 whatever rc
    // is, so it is never shown or hidden as failed.
    e.rc = (*t == '*' || *t == '#') ? 0 : rc;
}

int32_t rvm_rc(ReviewModel *m, int entry) { return m->entries[entry].rc; }

void rvm_set_capacity(ReviewModel *m, int32_t n)
{
    if (n > RVM_MAX_ENTRIES)
        n = RVM_MAX_ENTRIES;
    if (n < 0)
        n = 0;
    if (m->entry_count > n) {
        // Trims to exactly n, unlike rvm_add. The oldest go by sequence number, which leaves the
        // rest in that order, so the keys in force are applied again.
        drop_oldest(m, m->entry_count - n);
        sort_entries(m, m->sort_keys, m->sort_key_count);
        refilter(m);
    }
    m->capacity = n;
}

int32_t rvm_capacity(ReviewModel *m) { return m->capacity; }

void rvm_set_filter_text(ReviewModel *m, const char *text)
{
    // Keeps at most 255 bytes, leaving room for the closing zero; null clears the filter.
    const size_t n = text ? strnlen(text, sizeof m->filter_text - 1) : 0;
    if (n)
        std::memcpy(m->filter_text, text, n);
    m->filter_text[n] = '\0';
    refilter(m);
}

// The mode, case, match-all and hide-errors setters only store their value. The visible list
// follows at the next refilter, so callers set these first and the filter text last.
void rvm_set_match_mode(ReviewModel *m, int32_t mode) { m->match_mode = mode; }
int32_t rvm_match_mode(ReviewModel *m) { return m->match_mode; }
void rvm_set_match_case(ReviewModel *m, int flag) { m->match_case = flag ? 1 : 0; }
void rvm_set_match_all(ReviewModel *m, int flag) { m->match_all = flag ? 1 : 0; }
void rvm_set_hide_errors(ReviewModel *m, int flag) { m->hide_errors = flag ? 1 : 0; }

void rvm_move_rows(ReviewModel *m, const int32_t *positions, int count, int target)
{
    if (!list_move_rows(m->entries, m->entry_count, m->visible, m->visible_count, positions, count, target, m->order))
        return;
    // A hand-made order no longer follows the sort keys, so they are dropped; otherwise the next
    // rvm_add would sort it away.
    m->sort_key_count = 0;
    refilter(m);
}

void rvm_set_sort_keys(ReviewModel *m, const list_sort_key *keys, int count)
{
    count = std::clamp(count, 0, RVM_MAX_KEYS);
    for (int k = 0; k < count; ++k)
        m->sort_keys[k] = keys[k];
    m->sort_key_count = count;
    sort_entries(m, m->sort_keys, count);
    refilter(m);
}

// Forgets the keys but leaves the entries where they are; rvm_reset_order also puts them back in
// sequence order.
void rvm_clear_sort_keys(ReviewModel *m)
{
    m->sort_key_count = 0;
    refilter(m);
}

void rvm_reset_order(ReviewModel *m)
{
    const list_sort_key by_seq = {RVM_COL_SEQ_RESET, 1};
    sort_entries(m, &by_seq, 1);
    m->sort_key_count = 0;
    refilter(m);
}

int rvm_is_sorted(ReviewModel *m) { return m->sort_key_count != 0; }
int32_t rvm_row_of_visible(ReviewModel *m, int position) { return m->visible[position]; }

int32_t rvm_entry_of_seq(ReviewModel *m, int32_t seq)
{
    // Searched from the back, where the newest line usually stands. An entry deleted meanwhile
    // gives -1, which rvm_set_rc ignores.
    for (int32_t i = m->entry_count - 1; i >= 0; --i)
        if (m->entries[i].seq == seq)
            return i;
    return -1;
}

int32_t rvm_visible_count(ReviewModel *m) { return m->visible_count; }

namespace {

struct review_feed_state {
    ReviewModel *model = nullptr;
    void (*refresh)() = nullptr;
};
review_feed_state review_feed;

void feed_push(const char *text)
{
    ReviewModel *m = review_feed.model;
    if (!m)
        return;
    // Dropped before the add, so that rvm_add has no keys to sort the new line away from the end
    // by.
    rvm_clear_sort_keys(m);
    rvm_add(m, text);
    if (review_feed.refresh)
        review_feed.refresh();
}

void feed_done(int rc)
{
    ReviewModel *m = review_feed.model;
    if (!m)
        return;
    rvm_set_rc(m, rc, rvm_entry_of_seq(m, rvm_last_seq(m)));
    if (review_feed.refresh)
        review_feed.refresh();
}

void feed_capacity(int n) { review_model_set_capacity(n); }

}  // namespace

void review_model_set_capacity(int32_t n)
{
    if (!review_feed.model)
        return;
    rvm_set_capacity(review_feed.model, n);
    if (review_feed.refresh)
        review_feed.refresh();
}

void review_model_attach(ReviewModel *m, void (*refresh)())
{
    review_feed.model = m;
    review_feed.refresh = m ? refresh : nullptr;
    host_services &host = host_service_hooks();
    host.review_push = m ? feed_push : nullptr;
    host.review_command_done = m ? feed_done : nullptr;
    host.review_set_capacity = m ? feed_capacity : nullptr;
    // Set on the model directly, without a refresh. A setting below 5 leaves the model's capacity
    // as it is.
    if (m && host_pref_review_entries() >= 5)
        rvm_set_capacity(m, (int32_t)host_pref_review_entries());
}

void gui_review_set_max_entries()
{
    const uint32_t n = host_pref_review_entries();
    if (n >= 5 && n <= (uint32_t)RVM_MAX_ENTRIES)
        review_model_set_capacity((int32_t)n);
}
