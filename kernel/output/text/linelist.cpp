// The ring line store. Headers are read and written as two aligned 32-bit
// integers; every record starts on an 8-byte boundary of the area.
#include "kernel/output/text/linelist.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int32_t round8(int32_t n) { return (n + 7) & ~7; }

int32_t &prev_of(linelist *s, int32_t h) { return reinterpret_cast<int32_t *>(s->area + h)[0]; }
int32_t &len_of(linelist *s, int32_t h) { return reinterpret_cast<int32_t *>(s->area + h)[1]; }
int32_t prev_of(const linelist *s, int32_t h) { return reinterpret_cast<const int32_t *>(s->area + h)[0]; }
int32_t len_of(const linelist *s, int32_t h) { return reinterpret_cast<const int32_t *>(s->area + h)[1]; }

void set_header(linelist *s, int32_t h, int32_t prev, int32_t len)
{
    prev_of(s, h) = prev;
    len_of(s, h) = len;
}

void make_empty(linelist *s)
{
    s->write = 0;
    s->wrap = -1;
    s->cursor = -1;
    s->first_line = s->next_line;
    set_header(s, 0, -1, -1);
}

// The record after a header: past its bytes, or the beginning of the area
// after a wrap marker or when the following header is one.
int32_t step_forward(const linelist *s, int32_t h)
{
    const int32_t l = len_of(s, h);
    if (l == -2) return 0;
    const int32_t n = h + 8 + round8(l);
    if (len_of(s, n) == -2) return 0;
    return n;
}

bool in_range(int32_t h, int32_t low, int32_t high)
{
    if (low < high) return h >= low && h < high;
    return !(h >= high && h < low);
}

}  // namespace

linelist *scrollback_new(int32_t size)
{
    if (size < LINELIST_MIN_SIZE) size = LINELIST_MIN_SIZE;
    const int32_t cap = round8(size);
    auto *s = static_cast<linelist *>(std::calloc(1, sizeof(linelist)));
    if (!s) return nullptr;
    new (s) linelist;
    // The table of places follows the area in the same block. The area holds
    // fewer than cap / 8 records (each takes 8 bytes or more, and so does the
    // end marker): that many slots, rounded up to a power of two, index it
    // by a mask.
    int32_t slots = 1;
    while (slots < cap / 8) slots *= 2;
    const size_t bytes = static_cast<size_t>(cap) + sizeof(int32_t) * static_cast<size_t>(slots);
    // The area is 8-byte aligned (malloc's alignment is at least that), and
    // so the table after it, cap being a multiple of 8.
    s->area = static_cast<uint8_t *>(std::malloc(bytes));
    if (!s->area) {
        std::free(s);
        return nullptr;
    }
    s->capacity = cap;
    s->place = reinterpret_cast<int32_t *>(s->area + cap);
    s->place_mask = slots - 1;
    s->total_size = static_cast<uint32_t>(sizeof(linelist) + bytes);
    make_empty(s);
    return s;
}

linelist *scrollback_new_or_fallback(int32_t size)
{
    linelist *s = scrollback_new(size);
    return s ? s : scrollback_new(LINELIST_FALLBACK_SIZE);
}

void linelist_free(linelist *s)
{
    if (!s) return;
    std::free(s->area);
    std::free(s);
}

void linelist_drop_range(linelist *s, int32_t low, int32_t high)
{
    if (!s) return;
    while (s->first_line < s->next_line) {
        const int32_t dropped = linelist_place(s, s->first_line);
        if (!in_range(dropped, low, high)) return;
        // Dropping the newest record empties the store (a wrap onto a store
        // whose only record starts the area drops it so).
        if (++s->first_line == s->next_line) {
            s->cursor = -1;
            return;
        }
        prev_of(s, linelist_place(s, s->first_line)) = -1;
        if (s->cursor == dropped) s->cursor = -1;
    }
}

bool linelist_wrap_write(linelist *s, int32_t rounded)
{
    if (!(8 + rounded + 8 < s->capacity)) return false;
    linelist_drop_range(s, s->write + 8, s->capacity);
    len_of(s, s->write) = -2;
    s->wrap = s->write;
    linelist_drop_range(s, 0, 8);
    s->write = 0;
    set_header(s, 0, s->first_line < s->next_line ? -2 : -1, -1);
    return true;
}

int32_t linelist_entry_start(const linelist *s, int32_t header)
{
    if (!s || header < 0) return -1;
    int32_t h = header;
    int32_t p = prev_of(s, h);
    if (p == -2) {
        if (s->wrap < 0) return -1;
        h = s->wrap;
        p = prev_of(s, h);
    }
    if (p < 0) return -1;
    return h - 8 - round8(p);
}

const uint8_t *linelist_nth(linelist *s, int32_t n, int32_t *length)
{
    if (!s || n < s->first_line || n >= s->next_line) return nullptr;
    int32_t h, at, dist;
    if (n - s->first_line < s->next_line - n) {
        h = linelist_place(s, s->first_line);
        at = s->first_line;
        dist = n - s->first_line;
    } else {
        h = s->write;
        at = s->next_line;
        dist = s->next_line - n;
    }
    if (s->cursor >= 0) {
        const int32_t d = n > s->cursor_line ? n - s->cursor_line : s->cursor_line - n;
        if (d < dist || d == 0) {
            h = s->cursor;
            at = s->cursor_line;
        }
    }
    while (at < n) {
        h = step_forward(s, h);
        ++at;
    }
    while (at > n) {
        h = linelist_entry_start(s, h);
        if (h < 0) return nullptr;
        --at;
    }
    s->cursor = h;
    s->cursor_line = n;
    if (length) *length = len_of(s, h);
    return s->area + h + 8;
}

void linelist_remove_last(linelist *s)
{
    if (!s || s->first_line >= s->next_line) return;
    s->cursor = -1;
    const int32_t h = linelist_entry_start(s, s->write);
    --s->next_line;
    if (h < 0 || h == linelist_place(s, s->first_line)) {
        make_empty(s);
        return;
    }
    len_of(s, h) = -1;
    s->write = h;
}
