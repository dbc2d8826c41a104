// What the calendar-file reader hands to the build of a business
// calendar (kernel/expr/dates/bcal.cpp).
#pragma once
#include <cstdint>
#include <string>

struct bcal_source {
    int32_t range_start, range_end;   // daily dates strictly inside 01jan0100 .. 31dec9999
    int32_t centre;                   // within the range
    const int32_t *dows;              // calendar-wide omitted days of the week
    int32_t dow_count;
    const int32_t *omitted;           // omitted dates, sorted, without repeats
    int32_t omitted_count;
};

// Builds the calendar and stores it under name; when the build fails an
// empty, not-ready calendar is stored instead and the build's code (197
// after its message) returned; 950 when memory runs out.
int bcal_build_store(const char *name, const char *purpose, const bcal_source &src, bool messages);

// A daily date as %td shows it, without blanks (for the messages).
std::string bcal_td_text(int32_t d);
