// Business calendars. A calendar numbers the working days of a user's
// calendar: business date 0 is its centre date, the next working day 1,
// the one before it -1, and omitted days (weekends, holidays) have no
// business date. Calendars are defined in text files <name>.krbcal and,
// once built, are kept as named objects of kind 61 under their name.
//
// Dates are daily dates; BCAL_NODATE (the day after 31dec9999) is the code
// of "no date", which callers turn into the missing value.
#pragma once
#include <cstdint>

constexpr int32_t BCAL_NODATE = 2936550;
constexpr int BCAL_NAME_MAX = 40;        // bytes of a name kept in the record
constexpr int BCAL_PURPOSE_MAX = 252;    // bytes of a purpose kept in the record
constexpr int BCAL_LINE_MAX = 998;       // characters of a calendar line

// The built calendar: one relocatable block, this head followed by the
// omitted dates, the anchor dates and the anchor raw numbers, each array
// padded to 8 bytes. The three pointers point into the block itself and
// are set by bcal_layout from the counts alone, so the block may be moved
// byte for byte and laid out again.
struct bcal {
    char name[BCAL_NAME_MAX + 1];
    char purpose[BCAL_PURPOSE_MAX + 1];
    uint8_t ready;        // 1 once built; 0 for a calendar that failed to build
    int32_t min_cdate;    // range start
    int32_t max_cdate;    // range end
    int32_t ctr_cdate;    // centre date
    int32_t ctr_offset;   // raw business number of the centre date
    int32_t min_raw;      // raw business number of min_cdate
    int32_t max_raw;      // raw business number of max_cdate
    int32_t ref_cdate;    // day of raw number 0: the first business day on or after 01jan1960
    int32_t dow_count;    // omitted days of the week, ascending
    int32_t dowlist[7];
    int32_t omit_count;   // omitted dates, ascending, first -679350 and last 2936549
    int32_t omit_capacity;
    int32_t *omitlist;
    int32_t anchor_count; // anchor daily dates and their raw business numbers
    int32_t anchor_capacity;
    int32_t *anchor_dates;
    int32_t *anchor_raw;
};

// Loader statistics: calendar files opened and read so far (every
// successful open counts, whatever the file holds).
struct bcal_state {
    int64_t files_read = 0;
};
extern bcal_state bcal_sys;

// Reads and builds the calendar of the file at path and stores it as the
// named object of kind 61 called name (replacing one of that name). When
// the file parses but the calendar does not build, an empty, not-ready
// calendar is stored in its place and the build's code is returned; after
// a failure to read or parse nothing is stored. messages turns every
// message and the echo of the lines on; debug (honoured only with
// messages) prints the debug listing before the build. Returns 0; 197 for
// any fault in the file; 601 when it cannot be opened; 691 on a read
// error; 950 when memory runs out; 1 when Break is pressed during the
// debug listing.
int bcal_load(const char *path, const char *name, bool messages, bool debug);

// The business date of daily date d, or BCAL_NODATE (cal null or not
// ready, d outside the range, an omitted day).
int32_t bcal_bofd(const bcal *cal, int32_t d);
// The daily date of business date b, or BCAL_NODATE (cal null or not
// ready, b outside the calendar's business range).
int32_t bcal_dofb(const bcal *cal, int32_t b);
// The first business day on or after d (the range start not applied);
// BCAL_NODATE when that needs a step from a day at or after the range end.
int32_t bcal_next_bday(const bcal *cal, int32_t d);
// The last business day on or before d; BCAL_NODATE when that needs a step
// from a day at or before the range start.
int32_t bcal_prev_bday(const bcal *cal, int32_t d);

// Sets the internal pointers and capacities of a stored calendar block
// from its counts (the named-object store calls it for every kind-61
// object it reads back from its swap file).
void bcal_layout(void *calendar);
// The size of the block of a calendar with these counts.
uint64_t bcal_block_size(int32_t omit_count, int32_t anchor_count);

// The debug listing of a calendar being loaded; 0, or 1 when Break is
// pressed.
int bcal_debug_dump(int32_t range_start, int32_t centre, int32_t range_end, const int32_t *omitted,
                    int32_t omitted_count, const int32_t *dows, int32_t dow_count);
