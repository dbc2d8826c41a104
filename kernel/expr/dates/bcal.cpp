// Business calendars: the conversions between daily and business dates,
// the build of a calendar from what its file gave, its storage as one
// relocatable named object, and the debug listing.
#include "kernel/expr/dates/bcal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/expr/dates/bcal_build.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Converts dates by counting: bcal_bofd takes the span between a date and a reference day and
// subtracts the omitted days, and bcal_dofb goes back by starting from a precomputed anchor and
// walking the weekly pattern. bcal_build_store builds a temporary head over vectors, then copies
// it into one named block whose pointers bcal_layout sets. The conversions rely on an ascending
// omitted list that begins and ends with these two dates, and on raw numbers stored without the
// centre offset.
constexpr int32_t FIRST_DAY = -679350;   // 01jan0100
constexpr int32_t LAST_DAY = 2936549;    // 31dec9999

// Day of week, 0 Sunday .. 6 Saturday; -1 (no day) outside the date range.
inline int dow_of(int32_t d)
{
    if (d < FIRST_DAY || d > LAST_DAY) return -1;
    // Day 0 is a Friday, hence the 5. The remainder is negative for early dates: day -6 gives -1,
    // which becomes 6, Saturday.
    int r = static_cast<int>((static_cast<int64_t>(d) + 5) % 7);
    return r < 0 ? r + 7 : r;
}

inline bool dow_omitted(const bcal *c, int w)
{
    for (int i = 0; i < c->dow_count; ++i)
        if (c->dowlist[i] == w) return true;
    return false;
}

// Index of the first omitted date not below d (the list's end dates keep
// the search inside it for every date of the range).
inline int32_t lower_bound_of(const bcal *c, int32_t d)
{
    // The index is also the number of omitted dates before d, which bcal_bofd uses for counting.
    return static_cast<int32_t>(std::lower_bound(c->omitlist, c->omitlist + c->omit_count, d) - c->omitlist);
}

inline bool date_omitted(const bcal *c, int32_t d)
{
    const int32_t i = lower_bound_of(c, d);
    return i < c->omit_count && c->omitlist[i] == d;
}

// Rounds up to a multiple of 8: three dates take 12 bytes and occupy 16.
inline size_t pad8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
inline size_t head_size() { return pad8(sizeof(bcal)); }


void error_kmcl(const std::string &kmcl) { err_print_kmcl(kmcl); }

// The message of a range end that is no business day.
void end_not_business(bool minimum, int32_t date, int32_t nearest)
{
    std::string m = minimum ? "minimum" : "maximum";
    m += " date out of range\n{p 4 4 2}\nThe date specified,\n" + bcal_td_text(date) + ", is a business holiday.\n";
    if (nearest != BCAL_NODATE) m += "Specify " + bcal_td_text(nearest) + ".\n";
    m += "{p_end}\n";
    error_kmcl(m);
}

// Stores a calendar head and its arrays as the kind-61 object of its name.
int bcal_store(const bcal &head)
{
    // The old object goes before the new one is allocated, so when the allocation fails no
    // calendar of this name is left.
    if (void *old = nobj_find_payload(head.name, NOBJ_BCAL)) nobj_free(old);
    const uint64_t size = bcal_block_size(head.omit_count, head.anchor_count);
    void *p = nobj_alloc(head.name, NOBJ_BCAL, 0, size);
    if (!p) return 950;
    std::memset(p, 0, size);
    auto *c = static_cast<bcal *>(p);
    *c = head;
    // The copied head still points into the builder's vectors. The layout must follow that copy,
    // because it needs the counts, and precede the array copies, because it supplies their
    // targets.
    bcal_layout(c);
    if (head.omit_count) std::memcpy(c->omitlist, head.omitlist, sizeof(int32_t) * head.omit_count);
    if (head.anchor_count) {
        std::memcpy(c->anchor_dates, head.anchor_dates, sizeof(int32_t) * head.anchor_count);
        std::memcpy(c->anchor_raw, head.anchor_raw, sizeof(int32_t) * head.anchor_count);
    }
    return 0;
}

// The head of a calendar that failed to build: the defaults and the name.
bcal empty_head(const char *name)
{
    bcal h{};
    // The head is zeroed and its array has one byte more than is copied, so a cut name still ends
    // in a NUL.
    std::strncpy(h.name, name, BCAL_NAME_MAX);
    h.ready = 0;
    h.min_cdate = FIRST_DAY;
    h.max_cdate = LAST_DAY;
    h.min_raw = FIRST_DAY;
    h.max_raw = LAST_DAY;
    return h;
}

// Builds the calendar into head (whose arrays point into the vectors);
// 0, 197 after its message, or 950.
int build(bcal &head, const bcal_source &src, std::vector<int32_t> &omit, std::vector<int32_t> &anchors,
          std::vector<int32_t> &anchor_raw, bool messages)
{
    head.ready = 0;
    head.min_cdate = src.range_start;
    head.max_cdate = src.range_end;
    head.ctr_cdate = 0;
    head.ctr_offset = 0;
    std::vector<int32_t> dows(src.dows, src.dows + src.dow_count);
    std::sort(dows.begin(), dows.end());
    // With duplicates gone, weekdays 0 to 6 fit the seven slots, and bcal_bofd subtracts each
    // weekday once.
    dows.erase(std::unique(dows.begin(), dows.end()), dows.end());
    head.dow_count = static_cast<int32_t>(dows.size());
    for (size_t i = 0; i < dows.size(); ++i) head.dowlist[i] = dows[i];

    omit.assign(src.omitted, src.omitted + src.omitted_count);
    omit.push_back(FIRST_DAY);
    omit.push_back(LAST_DAY);
    std::sort(omit.begin(), omit.end());
    omit.erase(std::unique(omit.begin(), omit.end()), omit.end());
    // Dates on omitted weekdays are counted by the weekday list alone.
    std::vector<int32_t> kept;
    kept.reserve(omit.size());
    // A holiday on an omitted Saturday would otherwise be subtracted twice. The two end dates stay
    // whatever their weekday, as bounds of the search. The weekday list in head must already be
    // filled here.
    for (size_t i = 0; i < omit.size(); ++i)
        if (i == 0 || i + 1 == omit.size() || !dow_omitted(&head, dow_of(omit[i]))) kept.push_back(omit[i]);
    omit.swap(kept);
    head.omitlist = omit.data();
    head.omit_count = head.omit_capacity = static_cast<int32_t>(omit.size());
    head.anchor_count = 0;

    // Both range ends must be business days themselves. If all seven weekdays are omitted the
    // search finds nothing, and the build stops here too.
    const int32_t first = bcal_next_bday(&head, head.min_cdate);
    if (first != head.min_cdate) {
        if (messages) end_not_business(true, head.min_cdate, first);
        return 197;
    }
    const int32_t last = bcal_prev_bday(&head, head.max_cdate);
    if (last != head.max_cdate) {
        if (messages) end_not_business(false, head.max_cdate, last);
        return 197;
    }
    head.ref_cdate = bcal_next_bday(&head, 0);
    // The forward search can fail when the range ends before day 0, so the reference is then
    // sought backwards.
    if (head.ref_cdate == BCAL_NODATE) head.ref_cdate = bcal_prev_bday(&head, 0);

    // bcal_bofd refuses a calendar that is not ready, so the flag is raised before the build uses
    // it. The offset is still 0, so the results are raw numbers.
    head.ready = 1;
    head.min_raw = bcal_bofd(&head, head.min_cdate);
    head.max_raw = bcal_bofd(&head, head.max_cdate);

    // Anchors: the first business day after each omitted date but the last.
    // The range start is widened meanwhile, so that anchors before the
    // range get their numbers too.
    const int32_t saved_min = head.min_cdate;
    // The first anchor thus lies on or before the range start, and a raw number inside the range
    // has an anchor at or below it.
    head.min_cdate = bcal_next_bday(&head, FIRST_DAY);
    anchors.clear();
    anchor_raw.clear();
    for (int32_t i = 0; i + 1 < head.omit_count; ++i) {
        const int32_t a = bcal_next_bday(&head, omit[i]);
        // Omitted dates past the range end have no following business day. Their "no date" code
        // exceeds the raw numbers of the range, so the list stays ascending for the binary search.
        const int32_t r = a == BCAL_NODATE ? BCAL_NODATE : bcal_bofd(&head, a);
        // Adjacent holidays lead to the same business day, which is kept once.
        if (!anchors.empty() && anchors.back() == a) continue;
        anchors.push_back(a);
        anchor_raw.push_back(r);
    }
    head.min_cdate = saved_min;
    head.anchor_dates = anchors.data();
    head.anchor_raw = anchor_raw.data();
    head.anchor_count = head.anchor_capacity = static_cast<int32_t>(anchors.size());

    // The offset is set last because bcal_bofd subtracts it; set earlier, it would shift the
    // anchor numbers. With centre 0 it stays 0 and business date 0 is the reference day. A centre
    // outside the range fails like a holiday.
    if (src.centre != 0) {
        const int32_t raw = bcal_bofd(&head, src.centre);
        if (raw == BCAL_NODATE) {
            head.ready = 0;
            if (messages)
                error_kmcl("calendar invalid\n{p 4 4 2}\nThe specified centering date\n"
                           "falls on a business holiday.\nMove the date forwards or\n"
                           "backwards to a non-holiday.\n{p_end}\n");
            return 197;
        }
        head.ctr_offset = raw;
        head.ctr_cdate = src.centre;
    }
    head.ready = 1;
    return 0;
}

}  // namespace

std::string bcal_td_text(int32_t d)
{
    char buf[64];
    dfmt_number_field(buf, sizeof buf, "%td", d);
    const char *p = buf;
    while (*p == ' ') ++p;
    return p;
}

uint64_t bcal_block_size(int32_t omit_count, int32_t anchor_count)
{
    return head_size() + pad8(sizeof(int32_t) * static_cast<size_t>(omit_count)) +
           2 * pad8(sizeof(int32_t) * static_cast<size_t>(anchor_count));
}

// The order and padding of the arrays must match bcal_block_size, which gives the allocation its
// length, and the counts must be set beforehand.
void bcal_layout(void *calendar)
{
    if (!calendar) return;
    auto *c = static_cast<bcal *>(calendar);
    char *base = static_cast<char *>(calendar) + head_size();
    c->omitlist = reinterpret_cast<int32_t *>(base);
    c->omit_capacity = c->omit_count;
    base += pad8(sizeof(int32_t) * static_cast<size_t>(c->omit_count));
    c->anchor_dates = reinterpret_cast<int32_t *>(base);
    base += pad8(sizeof(int32_t) * static_cast<size_t>(c->anchor_count));
    c->anchor_raw = reinterpret_cast<int32_t *>(base);
    c->anchor_capacity = c->anchor_count;
}

// Steps over omitted weekdays first, then tests the date list, and starts again after each omitted
// date. With weekends omitted and a Monday holiday, Saturday moves to Monday, then to Tuesday. A
// business day past the range end is returned as it is, since the limit is tested only before a
// step.
int32_t bcal_next_bday(const bcal *c, int32_t d)
{
    int w = dow_of(d);
    for (;;) {
        while (dow_omitted(c, w)) {
            if (d >= c->max_cdate) return BCAL_NODATE;
            ++d;
            w = w == 6 ? 0 : w + 1;
        }
        if (!date_omitted(c, d)) return d;
        if (d >= c->max_cdate) return BCAL_NODATE;
        ++d;
        w = dow_of(d);
    }
}

// Mirror of bcal_next_bday, with the range start as the limit for steps.
int32_t bcal_prev_bday(const bcal *c, int32_t d)
{
    int w = dow_of(d);
    for (;;) {
        while (dow_omitted(c, w)) {
            if (d <= c->min_cdate) return BCAL_NODATE;
            --d;
            w = w == 0 ? 6 : w - 1;
        }
        if (!date_omitted(c, d)) return d;
        if (d <= c->min_cdate) return BCAL_NODATE;
        --d;
        w = dow_of(d);
    }
}

int32_t bcal_bofd(const bcal *c, int32_t d)
{
    if (!c || !c->ready || d < c->min_cdate || d > c->max_cdate) return BCAL_NODATE;
    if (dow_omitted(c, dow_of(d)) || date_omitted(c, d)) return BCAL_NODATE;
    const int32_t lo = std::min(d, c->ref_cdate), hi = std::max(d, c->ref_cdate);
    // Counts the omitted dates from lo up to but not including hi; hi is a business day, so
    // leaving it out loses nothing.
    int64_t e = lower_bound_of(c, hi) - lower_bound_of(c, lo);
    const int wlo = dow_of(lo);
    for (int i = 0; i < c->dow_count; ++i) {
        // The first day on or after lo with this weekday; one more follows every 7 days up to hi.
        const int64_t first = static_cast<int64_t>(lo) + ((c->dowlist[i] - wlo) % 7 + 7) % 7;
        if (first <= hi) e += (hi - first) / 7 + 1;
    }
    // With weekends omitted, no holidays and day 0, a Friday, as reference, day 7 has e = 2 and
    // raw 7 - 2 - 0 = 5. Day -7 gives -7 - (0 - 2) = -5.
    const int64_t raw = d >= c->ref_cdate ? (hi - e) - lo : lo - (hi - e);
    return static_cast<int32_t>(raw - c->ctr_offset);
}

int32_t bcal_dofb(const bcal *c, int32_t b)
{
    if (!c || !c->ready || c->anchor_count < 1) return BCAL_NODATE;
    // Widened to 64 bits so that a large b cannot overflow when the offset is added.
    const int64_t raw = static_cast<int64_t>(b) + c->ctr_offset;
    if (raw < c->min_raw || raw > c->max_raw) return BCAL_NODATE;
    // The anchor to start from: the last one whose raw number is not above raw.
    int32_t lo = 0, hi = c->anchor_count - 1, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        if (raw < c->anchor_raw[mid]) {
            hi = mid - 1;
            continue;
        }
        // The test for the last anchor comes before the read of mid + 1, which would otherwise run
        // past the array.
        if (raw == c->anchor_raw[mid] || mid == c->anchor_count - 1 || raw < c->anchor_raw[mid + 1]) break;
        lo = mid + 1;
    }
    const int k = 7 - c->dow_count;
    if (k <= 0) return BCAL_NODATE;
    // No omitted date lies between an anchor and the days numbered from it, so the weekday pattern
    // alone decides: k business days to each 7 calendar days.
    const int64_t r = raw - c->anchor_raw[mid];
    const int64_t weeks = r / k;
    const int64_t rest = r - weeks * k;
    int w = dow_of(c->anchor_dates[mid]);
    int64_t steps = 0, counted = 0;
    while (counted < rest) {
        if (!dow_omitted(c, w)) ++counted;
        w = w == 6 ? 0 : w + 1;
        ++steps;
    }
    // The walk may stop on an omitted weekday. From a Thursday anchor with rest 2 it counts
    // Thursday and Friday, stands on Saturday, and moves on to Monday, 4 steps in all.
    while (dow_omitted(c, w)) {
        w = w == 6 ? 0 : w + 1;
        ++steps;
    }
    return static_cast<int32_t>(c->anchor_dates[mid] + 7 * weeks + steps);
}

int bcal_build_store(const char *name, const char *purpose, const bcal_source &src, bool messages)
{
    try {
        bcal head = empty_head(name);
        std::strncpy(head.purpose, purpose, BCAL_PURPOSE_MAX);
        // The head points into these vectors, so they must live until bcal_store has copied the
        // arrays.
        std::vector<int32_t> omit, anchors, anchor_raw;
        const int rc = build(head, src, omit, anchors, anchor_raw, messages);
        if (rc == 0) {
            const int src_rc = bcal_store(head);
            if (src_rc && messages) err_report(src_rc);
            return src_rc;
        }
        // A calendar that fails to build replaces any earlier one of its name with a not-ready
        // head, for which both conversions answer "no date". The build's code is returned unless
        // this store fails as well.
        const int empty_rc = bcal_store(empty_head(name));
        if (empty_rc && messages) err_report(empty_rc);
        return rc;
    } catch (const std::bad_alloc &) {
        if (messages) err_report(950);
        return 950;
    }
}

int bcal_debug_dump(int32_t range_start, int32_t centre, int32_t range_end, const int32_t *omitted,
                    int32_t omitted_count, const int32_t *dows, int32_t dow_count)
{
    // The level is changed for the listing and put back before the single return, so Break leaves
    // the loop instead of returning from it.
    const uint8_t saved = interp.output_level;
    auto line = [](const std::string &text) {
        disp_text(text.c_str());
        disp_flush();
    };
    interp.output_level = 0;
    disp_set_style();
    disp_newline();
    disp_text("debug:");
    disp_newline();
    interp.output_level = 1;
    disp_set_style();
    char buf[64];
    std::snprintf(buf, sizeof buf, "   min_cdate = %d (", range_start);
    line(buf + bcal_td_text(range_start) + ")\n");
    std::snprintf(buf, sizeof buf, "   ctr_cdate = %d (", centre);
    line(buf + bcal_td_text(centre) + ")\n");
    std::snprintf(buf, sizeof buf, "   max_cdate = %d (", range_end);
    line(buf + bcal_td_text(range_end) + ")\n");
    std::snprintf(buf, sizeof buf, "   dowlist %d =", dow_count);
    std::string l = buf;
    for (int i = 0; i < dow_count; ++i) {
        std::snprintf(buf, sizeof buf, " %d", dows[i]);
        l += buf;
    }
    line(l + "\n");
    std::snprintf(buf, sizeof buf, "   omitlist %d =", omitted_count);
    line(std::string(buf) + "\n");
    int rc = 0;
    for (int32_t i = 0; i < omitted_count; ++i) {
        // Polled before each date, as the omitted list can be long.
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = 1;
            break;
        }
        std::snprintf(buf, sizeof buf, "%8d. %8d ", i, omitted[i]);
        line(buf + bcal_td_text(omitted[i]) + "\n");
    }
    interp.output_level = saved;
    return rc;
}
