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
#pragma once
#include <cstdint>

constexpr int32_t LINELIST_MIN_SIZE = 1000;
constexpr int32_t LINELIST_FALLBACK_SIZE = 10240;

struct linelist {
    uint8_t *area = nullptr;
    int32_t capacity = 0;    // bytes of the area
    int32_t oldest = -1;     // header of the oldest record; -1 when empty
    int32_t write = 0;       // header slot of the next record (holds the end marker)
    int32_t wrap = -1;       // header at which the writer last went back to the start
    int32_t cursor = -1;     // header of the record fetched last; -1 none
    int32_t cursor_line = 0;
    int32_t first_line = 1;  // number of the oldest record kept
    int32_t next_line = 1;   // number the next record gets
    uint32_t total_size = 0; // bytes allocated, header included
};

// A new empty store with a ring of max(size, 1000) bytes; null when the
// memory cannot be had.
linelist *scrollback_new(int32_t size);
void linelist_free(linelist *s);
// Appends a record: its line number, or 0 when it cannot fit even at the
// beginning of the area (the store is then unchanged).
int32_t linelist_append(linelist *s, const void *bytes, int32_t length);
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
