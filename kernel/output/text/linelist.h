// The ring line store behind the Results window: the most recent rendered
// lines (`kmcl_line` records) in one fixed area, numbered from 1. A record
// that does not fit at the write position goes to the beginning of the
// area, and the oldest records whose bytes it overwrites are dropped, so the
// store keeps the latest output (the scroll-back) and never moves a record.
//
// In the area every record is an 8-byte header (previous length, length)
// followed by its bytes rounded up to 8. A previous length of -1 marks the
// oldest record, -2 a record whose predecessor lies before the wrap point;
// a length of -1 is the end marker (the write position), -2 the wrap marker.
// Positions are byte offsets into the area.
//
// Beside the area, a table of places gives the header of every kept line:
// line n's at place[n & place_mask]. It has a slot for every 8 bytes of the
// area (rounded up to a power of two), more than the records the area can
// hold, so a kept line's slot is never taken by a later line.
#pragma once
#include <cstdint>
#include <cstring>

constexpr int32_t LINELIST_MIN_SIZE = 1000;
constexpr int32_t LINELIST_FALLBACK_SIZE = 10240;

struct linelist {
    uint8_t *area = nullptr;
    int32_t capacity = 0;    // bytes of the area
    int32_t write = 0;       // header slot of the next record (holds the end marker)
    int32_t wrap = -1;       // header at which the writer last went back to the start
    int32_t cursor = -1;     // header of the record fetched last; -1 none
    int32_t cursor_line = 0;
    int32_t first_line = 1;  // number of the oldest record kept
    int32_t next_line = 1;   // number the next record gets
    int32_t *place = nullptr;  // header of each kept line, by line number (after the area)
    int32_t place_mask = 0;    // slots of `place` less one
    uint32_t total_size = 0; // bytes allocated, header included
};

// A new empty store with a ring of max(size, 1000) bytes; null when the
// memory cannot be had.
linelist *scrollback_new(int32_t size);
void linelist_free(linelist *s);
// A new store of size bytes, else of LINELIST_FALLBACK_SIZE; null when
// neither can be had.
linelist *scrollback_new_or_fallback(int32_t size);
// Appends a record: its line number, or 0 when it cannot fit even at the
// beginning of the area (the store is then unchanged). Defined below, inline,
// with linelist_append_ahead, which the Results device calls for most lines
// of output.
inline int32_t linelist_append(linelist *s, const void *bytes, int32_t length);
// The bytes of line n (first_line <= n < next_line) and their length;
// null outside that range or without a store.
const uint8_t *linelist_nth(linelist *s, int32_t n, int32_t *length = nullptr);
// Drops the oldest records whose headers lie in [low, high) (a wrapped
// range when low is not below high: outside [high, low)).
void linelist_drop_range(linelist *s, int32_t low, int32_t high);
// The header before the given one; -1 when it is the oldest.
int32_t linelist_entry_start(const linelist *s, int32_t header);
// Removes the newest line (a partial line about to be replaced).
void linelist_remove_last(linelist *s);
// Lines held and the first kept line index (0-based).
inline int32_t linelist_count(const linelist *s) { return s ? s->next_line - s->first_line : 0; }
// The header of line n, a kept line (first_line <= n < next_line).
inline int32_t linelist_place(const linelist *s, int32_t n)
{
    return s->place[static_cast<uint32_t>(n) & static_cast<uint32_t>(s->place_mask)];
}
// The header of the oldest record; -1 when the store is empty.
inline int32_t linelist_oldest(const linelist *s)
{
    return s->first_line < s->next_line ? linelist_place(s, s->first_line) : -1;
}

// Sends the write position back to the beginning of the area for a record
// of `rounded` bytes (its length rounded up to 8): drops the records after
// the write position, leaves the wrap marker there, and drops the record
// at the beginning of the area. False, with nothing changed, when the record
// and the end marker after it cannot fit even at the beginning.
bool linelist_wrap_write(linelist *s, int32_t rounded);

// Whether h lies in [low, low + span): one unsigned comparison, false for
// the -1 of an empty store.
inline bool linelist_in_span(int32_t h, int32_t low, int32_t span)
{
    return static_cast<uint32_t>(h - low) < static_cast<uint32_t>(span);
}

// Whether a record of n bytes is one the inline copy takes: from 16 to 128
// bytes, the size of most lines of output.
inline bool linelist_short_record(uint32_t n) { return n - 16 <= 112; }

// Copies the bytes of a record into the area. A short record is copied
// inline in blocks of 16 bytes from its start, the last one ending at its
// end (it may overlap the one before, which wrote the same bytes there):
// no library call and its dispatch on the length. Other lengths go to
// memcpy. The record lies outside the area.
inline __attribute__((always_inline)) void linelist_copy_bytes(uint8_t *to, const void *bytes, uint32_t n)
{
    const auto *from = static_cast<const uint8_t *>(bytes);
    if (!linelist_short_record(n)) {
        if (n > 0) std::memcpy(to, from, n);
    } else {
        for (uint32_t k = 0; k + 16 < n; k += 16) std::memcpy(to + k, from + k, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    }
}

// Whether a record of `length` bytes, and the end marker after it, fit
// between the write position and the end of the area (no wrap first).
inline bool linelist_fits_ahead(const linelist *s, int32_t length)
{
    return s->write + 8 + ((length + 7) & ~7) + 8 < s->capacity;
}

// Appends a record that fits ahead of the write position (length >= 0):
// its line number. For a short record it makes no call.
//
// It first drops the oldest records whose headers the record and the end
// marker after it cover, [write + 8, write + 16 + rounded length), a range
// that does not cross the end of the area. Those lie ahead of the write
// position, in the lap before the current one, and each one's successor is
// the next line: the walk takes its place from the table, reading no
// header. Past the last record of that lap comes the line at the start of
// the area, which lies before the range, or the record being written, at
// the write position (entered in the table first): there the walk ends,
// at the oldest record kept, or at the new one when none is left.
//
// So the only value one append hands the next through the drop is the
// first line's number, one add away from the one before, and the append
// stores no more than it must (measured, each store more costs it time; a
// cursor already forgotten is not stored again). The drop runs first, on
// its own values, and the fields the rest needs are read after it: holding
// them across the drop would spill registers, one store and load each.
// Numbers and positions, never negative here, index as unsigned: the
// loads and stores then take them as they are, with no sign extension.
inline __attribute__((always_inline)) int32_t linelist_append_ahead(linelist *s, const void *bytes, int32_t length)
{
    if (s->cursor >= 0) s->cursor = -1;
    const int32_t r = (length + 7) & ~7;
    {
        int32_t *const place = s->place;
        const uint32_t mask = static_cast<uint32_t>(s->place_mask);
        const int32_t write = s->write, low = write + 8;
        uint32_t first = static_cast<uint32_t>(s->first_line);
        place[static_cast<uint32_t>(s->next_line) & mask] = write;
        int32_t oldest = place[first & mask];
        while (linelist_in_span(oldest, low, r + 8)) oldest = place[++first & mask];
        // The oldest record kept carries the mark: it is there already unless
        // that record has just become the oldest (or is the new one), and it
        // is stored either way, as is the first line's number.
        reinterpret_cast<int32_t *>(s->area + static_cast<uint32_t>(oldest))[0] = -1;
        s->first_line = static_cast<int32_t>(first);
    }
    uint8_t *const area = s->area;
    const int32_t write = s->write, next = write + 8 + r, line = s->next_line;
    reinterpret_cast<int32_t *>(area + static_cast<uint32_t>(write))[1] = length;
    linelist_copy_bytes(area + static_cast<uint32_t>(write) + 8, bytes, static_cast<uint32_t>(length));
    // The end marker after it, the previous length and -1, in one store.
    const int32_t end[2] = {length, -1};
    std::memcpy(area + static_cast<uint32_t>(next), end, sizeof end);
    s->write = next;
    s->next_line = line + 1;
    return line;
}

// Inline, so that the device's call keeps the store's fields in registers;
// only the wrap, once a lap, is a call.
inline __attribute__((always_inline)) int32_t linelist_append(linelist *s, const void *bytes, int32_t length)
{
    if (!s || length < 0) return 0;
    s->cursor = -1;
    if (!linelist_fits_ahead(s, length) && !linelist_wrap_write(s, (length + 7) & ~7)) return 0;
    return linelist_append_ahead(s, bytes, length);
}
