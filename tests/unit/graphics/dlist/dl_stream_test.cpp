// The display-list stream: recorders, skipping of unchanged attributes, the
// decoder's results and messages, malformed operands, and replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/graphics/dlist/dl_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// The longer side of the page always gets extent 32000 and the other side is scaled by the same
// factor. For 6 by 4 that is 32000 * 4 / 6 = 21333.3, kept as 21333, and a square page gets 32000
// both ways.
TEST(DlStream, PageExtents)
{
    struct Case { double w, h; int32_t xe, ye; };
    const Case cases[] = {{6, 4, 32000, 21333}, {4, 6, 21333, 32000}, {5, 5, 32000, 32000}};
    for (const Case &c : cases) {
        int32_t xe = 0, ye = 0;
        gr_page_extents(c.w, c.h, &xe, &ye);
        EXPECT_EQ(xe, c.xe) << c.w << "x" << c.h;
        EXPECT_EQ(ye, c.ye) << c.w << "x" << c.h;
    }
}

TEST(DlStream, HeaderRecordsAttributesAndPageBegin)
{
    dl_test_device d;
    d.begin();
    // 4 header bytes, attributes 32 and 33 (3 bytes each), page begin of
    // 1 + 2 + 2 + 8 + 8 + 3 bytes.
    EXPECT_EQ(d->dl.total, 4 + 6 + 24);
    EXPECT_EQ(d->st.x_extent, 32000);
    EXPECT_EQ(d->st.y_extent, 21333);
    EXPECT_EQ(d->st.bg_red, 255);
    gr_op_close(d.get());
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    // One code reaches the entry per decoded command: the header, the two attributes, the page and
    // the end. An attribute is reported as 148 whatever its sub-code, so 32 and 33 do not show
    // here.
    EXPECT_EQ(d.entry.codes, (std::vector<int>{129, 148, 148, 0, 15}));
    EXPECT_EQ(d->st.xsize, 6);
    EXPECT_EQ(d->st.ysize, 4);
}

TEST(DlStream, CoordinatesReadBackInTheirRange)
{
    dl_test_device d;
    d.begin();
    // Coordinates travel as 16 bits and the upper part of that range stands for negative values.
    // 40000 and -16000 come back as they were, while -20000 lies below the range and wraps to
    // 65536 - 20000 = 45536.
    gr_line(d.get(), 40000, -16000, -20000, 0);
    gr_op_close(d.get());
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    // The line was the command before the end; check its operands by
    // replaying up to it.
    ASSERT_FALSE(dl_reopen(&d->dl));
    int rc = 0;
    // Stopping right after command 48 leaves its operands in pend. A decoder error also ends the
    // loop, so a broken stream shows up in the checks below and does not loop forever.
    while (rc == 0) {
        const int op = dl_read_u8(&d->dl);
        rc = gr_decode_op(d.get(), &d->dl, op);
        if (op == 48) break;
    }
    EXPECT_EQ(d->pend.x1, 40000);
    EXPECT_EQ(d->pend.y1, -16000);
    EXPECT_EQ(d->pend.x2, 45536);
    EXPECT_EQ(d->pend.y2, 0);
}

// Builds a raw stream on a recording device and decodes its first command.
int decode_raw(dl_test_device &d, std::initializer_list<int> bytes)
{
    // The bytes go in unchecked, so a test can write streams that the recorders would not produce.
    // With an empty list the opcode read itself already runs past the end, and the decoder is left
    // to report that.
    EXPECT_EQ(dl_begin_record(&d->dl, 0), 0);
    for (int b : bytes) gr_put_u8(d.get(), b);
    EXPECT_FALSE(dl_reopen(&d->dl));
    const int op = dl_read_u8(&d->dl);
    return gr_decode_op(d.get(), &d->dl, op);
}

TEST(DlStream, HeaderVersionsAndTheirMessages)
{
    // Here result is what the decoder gives for the header bytes, and rc and msg are what
    // gph_read_error makes of that result.
    struct Case { int magic2, version, result, rc; const char *msg; };
    // Acceptance is not a plain range: 0, 8 and 36 decode, but 9 between them counts as old. The
    // last row has the good version 36 and fails on its second byte alone.
    const Case cases[] = {
        {132, 36, 0, 0, ""},
        {132, 8, 0, 0, ""},
        {132, 0, 0, 0, ""},
        {132, 9, GR_READ_OLD, 610,
         "g.gph old gph format; type graph using oldfile, saving(newfile) to convert to\nmodern format\n"},
        {132, 37, GR_READ_UPDATED, 610,
         "g.gph is from an updated version of Korva 15; type update all to obtain the\nlatest updates\n"},
        {132, 200, GR_READ_NEWER, 610, "g.gph is from a newer release of Korva\n"},
        {131, 36, GR_READ_BAD_FORMAT, 610, "g.gph not Korva gph as-is format\n"},
    };
    for (const Case &c : cases) {
        dl_test_device d;
        EXPECT_EQ(decode_raw(d, {129, c.magic2, c.version, 2}), c.result) << c.version;
        // The capture has to exist before gph_read_error is called, or the message would be
        // missed. For result 0 both the code and the text must stay empty.
        err_capture cap;
        EXPECT_EQ(gph_read_error(c.result, "g.gph"), c.rc);
        EXPECT_EQ(cap.text(), c.msg) << c.version;
    }
}

TEST(DlStream, ReadFailureMessage)
{
    err_capture cap;
    // A read failure has its own code, 692 and not 610, and its message does not mention the file,
    // so a null name will do.
    EXPECT_EQ(gph_read_error(GR_READ_FAILED, nullptr), 692);
    EXPECT_EQ(cap.text(), "error reading gph file\n");
}

TEST(DlStream, UnknownOpcodeIsBadFormat)
{
    dl_test_device d;
    // Nothing follows the opcode, yet the answer is bad format and not the read failure that
    // running out of data gives.
    EXPECT_EQ(decode_raw(d, {63}), GR_READ_BAD_FORMAT);
}

TEST(DlStream, UnchangedAttributesAreSkippedUnlessForced)
{
    dl_test_device d;
    d.begin();
    // Sizes are taken relative to this point, so the bytes of the header and page begin do not
    // count.
    const int32_t t0 = d->dl.total;
    gr_set_double_attr(d.get(), 23, 2.5);
    gr_set_double_attr(d.get(), 23, 2.5);
    // Ten bytes are one record: 148, the sub-code 23 and an eight-byte double. The second, equal
    // call adds nothing.
    EXPECT_EQ(d->dl.total - t0, 10);
    d->st.force_attrs = 1;
    gr_set_double_attr(d.get(), 23, 2.5);
    EXPECT_EQ(d->dl.total - t0, 20);
    d->st.force_attrs = 0;
    // NaN differs from every value, itself included, so both calls record: 20 + 10 + 10 = 40.
    gr_set_double_attr(d.get(), 23, NAN);
    gr_set_double_attr(d.get(), 23, NAN);
    EXPECT_EQ(d->dl.total - t0, 40);
    // Colours compare all three components; bytes their low byte.
    const int32_t t1 = d->dl.total;
    gr_set_rgb(d.get(), 4, 128, 128, 128);
    EXPECT_EQ(d->dl.total, t1);
    // A change in the last component alone is enough to record 148, the sub-code and three colour
    // bytes.
    gr_set_rgb(d.get(), 4, 128, 128, 129);
    EXPECT_EQ(d->dl.total - t1, 5);
    // 511 has the low byte 255, which the attribute already holds, so nothing is recorded.
    gr_set_u8_attr(d.get(), 1, 255 + 256);
    EXPECT_EQ(d->dl.total - t1, 5);
    gr_set_textfont(d.get(), "");
    EXPECT_EQ(d->dl.total - t1, 5);
    gr_set_textfont(d.get(), "Sans Serif");
    // The font record is 148 and its sub-code, a two-byte length, and the ten characters with
    // their closing zero byte.
    EXPECT_EQ(d->dl.total - t1, 5 + 2 + 2 + 11);
    EXPECT_STREQ(d->st.text.textfont, "Sans Serif");
}

TEST(DlStream, CommitsOnlyWhenDirty)
{
    dl_test_device d;
    d.begin();
    // The page begin leaves every block dirty: the first commits record.
    int32_t t = d->dl.total;
    gr_line_commit(d.get());
    gr_shade_commit(d.get());
    gr_text_change(d.get());
    // Each commit is two bytes with no operands, so three of them make 6.
    EXPECT_EQ(d->dl.total - t, 6);
    EXPECT_EQ(d->st.line.pen_dirty, 0);
    t = d->dl.total;
    gr_line_commit(d.get());
    // Forcing applies to attribute setters, not to commits: a clean shade block records nothing
    // even with the force on.
    d->st.force_attrs = 1;
    gr_shade_commit(d.get());
    d->st.force_attrs = 0;
    EXPECT_EQ(d->dl.total, t);
    // Changing a line attribute marks the pen dirty again. The size is read after this call so
    // that only the commit's own two bytes are counted below.
    gr_set_u8_attr(d.get(), 45, 50);
    EXPECT_EQ(d->st.line.pen_dirty, 1);
    t = d->dl.total;
    gr_line_commit(d.get());
    EXPECT_EQ(d->dl.total - t, 2);
}

TEST(DlStream, DashIndexMinusOneAndZero)
{
    {
        dl_test_device d;
        // The index is a signed 16-bit value, so 0xff 0xff is -1. An index n is followed by n + 1
        // entries, which makes none here, and four bytes are the whole command.
        EXPECT_EQ(decode_raw(d, {148, 20, 0xff, 0xff}), 0);
        EXPECT_EQ(d->dl.total, 4);
    }
    {
        dl_test_device d;
        // Index 0 still carries one entry of four bytes, hence eight in all.
        EXPECT_EQ(decode_raw(d, {148, 20, 0, 0, 0, 0, 0, 0}), 0);
        EXPECT_EQ(d->dl.total, 8);
        EXPECT_EQ(d->st.line.linedash[0], 0);
    }
}

TEST(DlStream, DashPatternRoundTrips)
{
    dl_test_device d;
    d.begin();
    const int32_t entries[] = {0, 20, 41, 0};
    // Index 3 goes with four entries. In the state the index takes slot 0 and entry i lands in
    // slot i + 1, so the 41 at entries[2] is found in linedash[3].
    gr_set_linedash(d.get(), 3, entries);
    gr_op_close(d.get());
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    EXPECT_EQ(d->st.line.linedash[0], 3);
    EXPECT_EQ(d->st.line.linedash[2], 20);
    EXPECT_EQ(d->st.line.linedash[3], 41);
    EXPECT_EQ(d->st.line.linedash[4], 0);
}

TEST(DlStream, MalformedOperandsAreReadFailures)
{
    struct Case { const char *what; std::initializer_list<int> bytes; };
    // Lengths and indexes are stored low byte first: 20, 0 is 20, 129, 0 is 129, and 0xff, 0xff is
    // -1. The truncated line has one whole coordinate and half of the second.
    const Case cases[] = {
        {"dash index 20", {148, 20, 20, 0}},
        {"negative text length", {56, 0xff, 0xff}},
        {"font longer than its slot", {148, 31, 129, 0}},
        {"format longer than its slot", {152, 0, 0, 0, 0, 0, 0, 0, 0, 61, 0}},
        {"truncated operand", {48, 1, 0, 2}},
        {"end of data", {}},
    };
    for (const Case &c : cases) {
        dl_test_device d;
        EXPECT_EQ(decode_raw(d, c.bytes), GR_READ_FAILED) << c.what;
        // A command that fails to decode must not reach the entry, so a device never sees
        // half-read operands.
        EXPECT_TRUE(d.entry.codes.empty()) << c.what;
    }
}

TEST(DlStream, PieAnglesBeyondAMillionDegreesAreBadFormat)
{
    // A pie command: centre, radius, then its two angles as doubles.
    auto pie = [](double a1, double a2) {
        // Opcode 151, then centre (10, 20) and radius 5 as 16-bit values, low byte first.
        std::vector<int> b = {151, 10, 0, 20, 0, 5, 0};
        for (double a : {a1, a2}) {
            unsigned char raw[8];
            std::memcpy(raw, &a, 8);
            b.insert(b.end(), raw, raw + 8);
        }
        return b;
    };
    struct Case { double a1, a2; bool ok; };
    // The limit itself is allowed, with either sign, and each angle is checked on its own. NaN
    // must fail too; a check that only asks whether the angle is greater than the limit would let
    // it through, since such a comparison is false for NaN.
    const Case cases[] = {
        {0, 90, true}, {-720, 1080, true}, {1e6, -1e6, true},
        {1e6 + 1, 0, false}, {0, -4.95642e173, false}, {std::nan(""), 0, false}, {0, INFINITY, false},
    };
    for (const Case &c : cases) {
        dl_test_device d;
        // The steps of decode_raw are repeated here because the bytes are a vector built at run
        // time, and decode_raw takes an initializer_list.
        EXPECT_EQ(dl_begin_record(&d->dl, 0), 0);
        for (int b : pie(c.a1, c.a2)) gr_put_u8(d.get(), b);
        ASSERT_FALSE(dl_reopen(&d->dl));
        const int op = dl_read_u8(&d->dl);
        EXPECT_EQ(gr_decode_op(d.get(), &d->dl, op), c.ok ? 0 : GR_READ_BAD_FORMAT) << c.a1 << " " << c.a2;
    }
}

TEST(DlStream, PageSidesThatRoundToNothingAreBadFormat)
{
    // A page command: the two extents, the sides in inches as doubles, the
    // background colour.
    auto page = [](double w, double h) {
        // Opcode 0 and two extents of 0x2710 = 10000, low byte first. The extents stay valid in
        // every case, so only the sides decide the result.
        std::vector<int> b = {0, 0x10, 0x27, 0x10, 0x27};
        for (double a : {w, h}) {
            unsigned char raw[8];
            std::memcpy(raw, &a, 8);
            b.insert(b.end(), raw, raw + 8);
        }
        for (int i = 0; i < 3; ++i) b.push_back(255);
        return b;
    };
    struct Case { double w, h; bool ok; };
    // Being positive is not enough: 1e-300 and 5e-324 are above zero and still refused, as is
    // 0.004, while 0.01 passes. At the top 1000 passes and 1000.5 does not.
    const Case cases[] = {
        {6, 4, true}, {0.01, 0.01, true}, {1000, 1000, true},
        {1e-300, 4, false}, {6, 5e-324, false}, {0.004, 4, false}, {0, 4, false}, {-6, 4, false},
        {1000.5, 4, false}, {std::nan(""), 4, false}, {6, INFINITY, false},
    };
    for (const Case &c : cases) {
        dl_test_device d;
        EXPECT_EQ(dl_begin_record(&d->dl, 0), 0);
        for (int b : page(c.w, c.h)) gr_put_u8(d.get(), b);
        ASSERT_FALSE(dl_reopen(&d->dl));
        const int op = dl_read_u8(&d->dl);
        EXPECT_EQ(gr_decode_op(d.get(), &d->dl, op), c.ok ? 0 : GR_READ_BAD_FORMAT) << c.w << " " << c.h;
    }
}

TEST(DlStream, EmptyTextAndUnknownSubCode)
{
    dl_test_device d;
    d.begin();
    const int32_t t = d->dl.total;
    gr_text_op(d.get(), 56, 0, 0, "");
    // Opcode, two-byte length 0 and the closing zero byte. This form of text stores no position,
    // so the two zeros passed as coordinates leave no trace.
    EXPECT_EQ(d->dl.total - t, 4);
    // Sub-code 100 is written by hand. The decoder reports it as 148 and goes on with the very
    // next byte, so an unknown sub-code is taken to have no operands; otherwise the text after it
    // would be misread.
    gr_put_u8(d.get(), 148);
    gr_put_u8(d.get(), 100);
    gr_text_op(d.get(), 150, 10, 20, "abc");
    gr_op_close(d.get());
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    EXPECT_EQ(d.entry.codes, (std::vector<int>{129, 148, 148, 0, 56, 148, 150, 15}));
    // The end command is decoded last and leaves the text of the command before it in pend.
    EXPECT_EQ(d->pend.text_len, 3);
    EXPECT_STREQ(d->pend.text, "abc");
}

TEST(DlStream, CurvesCarryThirtyTwoBitPoints)
{
    dl_test_device d;
    d.begin();
    // 100000 and -600000 do not fit in 16 bits, so a curve stored like a line would come back
    // wrong. The first value lands in x2 and the last in y4.
    const int32_t pts[6] = {100000, -2, 3, 4, 5, -600000};
    gr_curveto(d.get(), 68, pts);
    gr_simple_op(d.get(), 54);
    ASSERT_FALSE(dl_reopen(&d->dl));
    for (;;) {
        const int op = dl_read_u8(&d->dl);
        // No end command is recorded, so the loop relies on meeting 68. The assertion leaves the
        // test if a decode fails first.
        ASSERT_EQ(gr_decode_op(d.get(), &d->dl, op), 0);
        if (op == 68) break;
    }
    EXPECT_EQ(d->pend.x2, 100000);
    EXPECT_EQ(d->pend.y4, -600000);
}

TEST(DlStream, TwoReplaysOfASpilledListAreIdentical)
{
    dl_test_device d;
    d.begin();
    for (int i = 0; i < 10000; ++i) gr_lineto(d.get(), i, 2 * i);
    gr_op_close(d.get());
    // Guards the test itself: if the list stayed in memory, the replays would not cover reading
    // spilled data back.
    EXPECT_GT(d->dl.spilled, 0);
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    // A copy is needed because dl_test_replay clears the codes before each run.
    const std::vector<int> first = d.entry.codes;
    // The five extra codes are the four from the header and page begin and the closing 15.
    EXPECT_EQ(first.size(), 10000u + 5u);
    EXPECT_EQ(d->pend.op, 15);
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_END);
    EXPECT_EQ(d.entry.codes, first);
}

TEST(DlStream, StreamWithoutEndIsAReadFailure)
{
    dl_test_device d;
    d.begin();
    gr_lineto(d.get(), 1, 2);
    // Running out of data at a command boundary is a failure as well; only a recorded end command
    // gives GR_READ_END.
    EXPECT_EQ(dl_test_replay(d.get(), &d.entry), GR_READ_FAILED);
}

TEST(DlStream, MaybeDrawOffChangesStateOnly)
{
    dl_test_device d;
    d.begin();
    // Drops whatever begin caused, so that the check below sees only the attribute call.
    d.entry.codes.clear();
    // The device helper turns this on. With it off the setter must still update the state but must
    // not call the entry.
    d->st.maybe_draw = 0;
    gr_set_double_attr(d.get(), 11, 20);
    EXPECT_EQ(d->st.text.textsize, 20);
    EXPECT_TRUE(d.entry.codes.empty());
}

}  // namespace
