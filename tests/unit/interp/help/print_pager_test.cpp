// The printed-output pager through a recording device: where pages break,
// what the first page carries, command numbers and a refused start.
#include "kernel/interp/help/print_pager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

// One device call: its code and the text of its line ("" without one).
struct event {
    int code;
    std::string text;
};

// The answers a test wants the device to give, together with everything the pager sent. One
// recorder serves one pager run, since its event list and line count are not reset.
struct recorder {
    std::vector<event> events;
    int refuse_start = 0;
    int length = 30, width = 79, left = 0, top = 0;
    int stop_after_lines = -1;   // answer PAGER_STOP at this ordinary line
    int lines = 0;
};

int record(void *user, const uint8_t *line, int code)
{
    // Outlives the single call because the top-margin question comes without user data: it is
    // answered from the recorder of the latest call that had one. That question must return before
    // the assignment below, or its null user pointer would replace the remembered recorder.
    static recorder *top_owner = nullptr;
    recorder *r = static_cast<recorder *>(user);
    if (code == PAGER_ASK_TOP) return top_owner ? top_owner->top : 0;   // asked without user data
    top_owner = r;
    switch (code) {
    // The start call and the questions return here without being recorded, so the events hold only
    // what was sent to the page. Tests rely on this when they expect an empty list or look at the
    // first event.
    case PAGER_START: return r->refuse_start ? PAGER_STOP : 0;
    case PAGER_ASK_LENGTH: return r->length;
    case PAGER_ASK_WIDTH: return r->width;
    case PAGER_ASK_LEFT: return r->left;
    default: break;
    }
    r->events.push_back({code, line ? std::string(kmcl_line_text(line)) : std::string()});
    if (code == PAGER_LINE && r->stop_after_lines >= 0 && ++r->lines == r->stop_after_lines) return PAGER_STOP;
    return 0;
}

// Rendered line records of KMCL text, one per line.
std::vector<std::vector<uint8_t>> records(const std::string &kmcl)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, 79);
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    kmcl_flush(s);
    kmcl_stream_free(s);
    return cap.records;
}

// The body lines (code 1) sent on each page, pages split at code 1007.
std::vector<std::vector<std::string>> pages_of(const recorder &r)
{
    // Starts with one page so that lines sent before the first page end have a place. A page end
    // after the last line leaves an empty page, which is dropped below; empty pages in between are
    // kept.
    std::vector<std::vector<std::string>> pages(1);
    for (const event &e : r.events) {
        if (e.code == PAGER_END_PAGE) pages.emplace_back();
        if (e.code == PAGER_LINE) pages.back().push_back(e.text);
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

// One pager run: start(), feed() as often as needed, then finish(). The pager is given the address
// of rec as its user data, so the object must stay in place until finish().
struct paged_run {
    recorder rec;
    pager p;
    void start(int width, int length, int left, int logo = 0)
    {
        // A failed assertion leaves only this helper, not the test that called it. Tests that
        // expect another result therefore call pager_start themselves.
        ASSERT_EQ(pager_start(nullptr, &p, record, &rec, width, length, left, 0, logo), 0);
    }
    void feed(const std::string &kmcl)
    {
        for (const auto &line : records(kmcl)) pager_put_line(&p, line.data(), 1);
    }
    void finish()
    {
        pager_put_line(&p, nullptr, PAGER_END_DOC);
        pager_free(&p);
    }
};

std::string numbered(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(Pager, ShortPagesPassStraightThrough)
{
    paged_run run;
    run.start(79, 12, 0);
    // A requested length of 12 becomes 0, which means no paging: all 40 lines pass without a
    // header or page end.
    EXPECT_EQ(run.p.page_length, 0);
    run.feed(numbered(1, 40));
    run.finish();
    int headers = 0, breaks = 0, lines = 0;
    for (const event &e : run.rec.events) {
        headers += e.code == PAGER_HEADER;
        breaks += e.code == PAGER_END_PAGE;
        lines += e.code == PAGER_LINE;
    }
    EXPECT_EQ(headers, 0);
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(lines, 40);
    EXPECT_EQ(run.rec.events.front().code, PAGER_FIRST_PAGE);
    EXPECT_EQ(run.rec.events[run.rec.events.size() - 2].code, PAGER_END_DOC);
    EXPECT_EQ(run.rec.events.back().code, PAGER_CLOSE);
}

TEST(Pager, BreaksBeforeACommandLineAmongTheLastLines)
{
    // Page length 30: lines from the 18th on are held; the command line
    // held third starts the next page.
    paged_run run;
    run.start(79, 30, 0);
    run.feed(numbered(1, 19) + ". list\n" + numbered(21, 25) + "\n" + numbered(27, 35));
    run.finish();
    auto pages = pages_of(run.rec);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 19u);
    EXPECT_EQ(pages[1].front(), ". list");
}

TEST(Pager, BreaksAfterTheLastEmptyLineWithoutCommandLines)
{
    paged_run run;
    run.start(79, 30, 0);
    run.feed(numbered(1, 20) + "\n" + numbered(22, 24) + "\n" + numbered(26, 40));
    run.finish();
    auto pages = pages_of(run.rec);
    ASSERT_GE(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 25u);
    EXPECT_EQ(pages[0].back(), "");
    EXPECT_EQ(pages[1].front(), "line 26");
}

TEST(Pager, AFullPageWithoutEitherBreaksAfterTheHeldLines)
{
    paged_run run;
    run.start(79, 30, 0);
    // 65 lines split as 30 + 30 + 5.
    run.feed(numbered(1, 65));
    run.finish();
    auto pages = pages_of(run.rec);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 30u);
    EXPECT_EQ(pages[1].size(), 30u);
    EXPECT_EQ(pages[2].size(), 5u);
    EXPECT_EQ(pages[1].front(), "line 31");
}

TEST(Pager, AFormFeedMarkStartsANewPage)
{
    // {newpage} marks its line with form feed, here in the middle of a page
    // and inside the zone where lines are held.
    paged_run run;
    run.start(79, 30, 0);
    run.feed(numbered(1, 2) + "{newpage}line 3\n" + numbered(4, 20) + "{newpage}line 21\n");
    run.finish();
    auto pages = pages_of(run.rec);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[1].front(), "line 3");
    EXPECT_EQ(pages[1].size(), 18u);
    EXPECT_EQ(pages[2], (std::vector<std::string>{"line 21"}));
}

TEST(Pager, CommandNumbersNeedALeftMarginOfFour)
{
    for (int margin : {4, 3}) {
        paged_run run;
        run.start(79, 0, margin);
        run.feed(". one\nout\n. two\n");
        std::vector<std::string> numbers;
        for (const event &e : run.rec.events)
            if (e.code == PAGER_NUMBER) numbers.push_back(e.text);
        // Two command lines leave the counter at 3, one past the last number; "out" is not
        // counted. The margin decides only whether the numbers are sent.
        EXPECT_EQ(run.p.command_counter, 3) << margin;   // counted either way
        run.finish();
        if (margin == 4) {
            EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"}));
        } else {
            EXPECT_TRUE(numbers.empty());
        }
    }
}

TEST(Pager, FirstPageCarriesTheLogoAndTheUserAndProjectLines)
{
    paged_run run;
    // The texts are set before start(), so pager_start has to leave them as they are.
    std::strcpy(run.p.user_text, "ann {bf}");
    std::strcpy(run.p.project_text, "study");
    std::strcpy(run.p.header_text, "Results");
    run.start(79, 40, 0, 1);
    run.feed("body\n");
    run.finish();
    std::vector<std::string> first;
    std::string header;
    for (const event &e : run.rec.events) {
        if (e.code == PAGER_HEADER) header = e.text;
        if (e.code == PAGER_LINE) first.push_back(e.text);
    }
    EXPECT_EQ(header.rfind("Results  ", 0), 0u) << header;
    EXPECT_NE(header.find("   Page 1"), std::string::npos) << header;
    ASSERT_EQ(first.size(), 8u);   // four logo lines, an empty one, user, project, the body
    EXPECT_EQ(first[4], "");
    // The user's text is shown as typed: its braces are no directive.
    EXPECT_NE(first[5].find("User: ann {bf}"), std::string::npos) << first[5];
    EXPECT_NE(first[6].find("Project: study"), std::string::npos) << first[6];
    EXPECT_EQ(first[7], "body");
}

TEST(Pager, LongTitlesGiveTheShortHeader)
{
    paged_run run;
    // A character no date holds: the header shows the day's name.
    std::string title(80, '#');
    std::strcpy(run.p.header_text, title.c_str());
    run.start(79, 40, 0);
    run.feed("x\n");
    run.finish();
    for (const event &e : run.rec.events)
        if (e.code == PAGER_HEADER) {
            EXPECT_EQ(e.text.find('#'), std::string::npos) << e.text;
            EXPECT_NE(e.text.find("Page 1"), std::string::npos);
        }
}

TEST(Pager, WidthThirtyKeepsThePagerWidthWithoutALogo)
{
    paged_run run;
    run.start(30, 40, 0, 1);
    EXPECT_EQ(run.p.width, 30);
    ASSERT_NE(run.p.own_stream, nullptr);
    // The pager's own stream is wider than the pager here: 40 columns against 30. The logo is
    // requested, yet the body line is the only one sent.
    EXPECT_EQ(run.p.own_stream->line_width, 40);
    run.feed("only\n");
    run.finish();
    std::vector<std::string> lines;
    for (const event &e : run.rec.events)
        if (e.code == PAGER_LINE) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"only"}));
}

TEST(Pager, WidthsOutsideTheirRangeAndAskedValues)
{
    paged_run run;
    run.rec.width = 300;
    run.rec.length = 50;
    run.rec.left = 6;
    // -1 makes the pager ask the device. The answered width of 300 is out of range and becomes 79,
    // while length 50 and left margin 6 are taken as given.
    ASSERT_EQ(pager_start(nullptr, &run.p, record, &run.rec, -1, -1, -1, 0, 0), 0);
    EXPECT_EQ(run.p.width, 79);
    EXPECT_EQ(run.p.page_length, 50);
    EXPECT_EQ(run.p.left_margin, 6);
    pager_free(&run.p);
}

TEST(Pager, ARefusedStartSendsNothingElse)
{
    paged_run run;
    run.rec.refuse_start = 1;
    EXPECT_EQ(pager_start(nullptr, &run.p, record, &run.rec, 79, 40, 0, 0, 1), PAGER_STOP);
    EXPECT_EQ(run.p.state, 5);
    // Lines and the end of the document may still be handed over after a refusal; they send
    // nothing, not even the closing call.
    run.feed("ignored\n");
    run.finish();
    EXPECT_TRUE(run.rec.events.empty());
}

TEST(Pager, AStopAnswerEndsTheRun)
{
    paged_run run;
    run.rec.stop_after_lines = 3;
    run.start(79, 40, 0);
    run.feed(numbered(1, 10));
    run.finish();
    int lines = 0, closes = 0;
    for (const event &e : run.rec.events) {
        lines += e.code == PAGER_LINE;
        closes += e.code == PAGER_CLOSE;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(closes, 1);
    // A run stopped midway ends in state 4, unlike the 5 of a refused start, and the device still
    // gets its closing call exactly once.
    EXPECT_EQ(run.p.state, 4);
}

TEST(Pager, ARecordLargerThanAHoldSlotIsSentUnheld)
{
    auto recs = records(numbered(1, 1));
    std::vector<uint8_t> big(PAGER_HOLD_SLOT + 100, 0);
    std::memcpy(big.data(), recs[0].data(), recs[0].size());
    // The first two bytes of a record hold its size, low byte first. They are set after the copy,
    // which brought along the size of the small record.
    big[0] = (uint8_t)(big.size() & 0xFF);
    big[1] = (uint8_t)(big.size() >> 8);
    paged_run run;
    run.start(79, 30, 0);
    // Twenty lines reach the zone where lines are held, so the large record arrives while others
    // are waiting. The total of 21 shows that neither it nor a held line is lost.
    run.feed(numbered(1, 20));
    pager_put_line(&run.p, big.data(), 1);
    run.finish();
    int lines = 0;
    for (const event &e : run.rec.events) lines += e.code == PAGER_LINE;
    EXPECT_EQ(lines, 21);
}

TEST(Pager, APagedCallerStreamSendsItsLines)
{
    recorder rec;
    pager p;
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, 79);
    // Given a caller's stream, the pager narrows it from 79 to 60 columns, and text written to
    // that stream reaches the device without pager_put_line being called here. The pager is freed
    // after the stream that feeds it.
    ASSERT_EQ(pager_start(s, &p, record, &rec, 60, 0, 0, 0, 0), 0);
    EXPECT_EQ(s->line_width, 60);
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, "one\ntwo\n", 8);
    kmcl_flush(s);
    kmcl_stream_free(s);
    pager_free(&p);
    std::vector<std::string> lines;
    for (const event &e : rec.events)
        if (e.code == PAGER_LINE) lines.push_back(e.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(rec.events.back().code, PAGER_CLOSE);
}

}  // namespace
