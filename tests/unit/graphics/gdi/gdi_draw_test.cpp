// gdi lines, curves, shapes, objects, arrows and text: what each records
// for its user coordinates, the cases that record nothing, and the
// placement of text beside lines and curves.
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "tests/unit/graphics/gdi/gdi_test_util.h"
#include "kernel/graphics/device/gr_arrow.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using GdiDraw = GdiDevice;

// Halves go up towards positive infinity, not away from zero: 2.5 becomes 3 and 3.5 becomes 4,
// while -2.5 becomes -2 and -3.5 becomes -3. The lineto row has no ties and shows ordinary
// rounding, 1.49 to 1 and 2.51 to 3.
TEST_F(GdiDraw, PointsAreMappedAndRoundedHalfUp)
{
    // The flag second tells which point of the record carries the target. The move and point
    // commands fill x1 and y1; the two line commands keep their start there and put the target in
    // x2 and y2.
    struct Case { const char *line; int op; int32_t x, y; bool second; };
    const Case cases[] = {
        {"moveto 2.5 3.5", 50, 3, 4, false},
        {"moveto -2.5 -3.5", 50, -2, -3, false},
        {"lineto 1.49 2.51", 49, 1, 3, true},
        {"point 7 8", 52, 7, 8, false},
        {"gm_rlineto 2 3", 57, 2, 3, true},
    };
    for (const Case &c : cases) {
        const auto s = run(c.line);
        ASSERT_EQ(s.size(), 1u) << c.line;
        EXPECT_EQ(s[0].op, c.op) << c.line;
        EXPECT_EQ(c.second ? s[0].x2 : s[0].x1, c.x) << c.line;
        EXPECT_EQ(c.second ? s[0].y2 : s[0].y1, c.y) << c.line;
    }
}

TEST_F(GdiDraw, RelativeMovesScaleWhileRcurvetoMaps)
{
    // These settings stay on the device for the later commands. With them a mapped x is 100 + 2 *
    // x, whereas a scaled one is just 2 * x, so the two treatments give clearly different numbers.
    run("xalpha = 100");
    run("xbeta = 2");
    auto s = run("rmoveto 1 1");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 58);
    EXPECT_EQ(s[0].x1, 2);   // no alpha
    // The arguments land in points 2 to 4, mapped with the offset: 1, 2 and 3 give 102, 104 and
    // 106. The y settings are untouched, so the last y stays 3.
    s = run("rcurveto 1 1 2 2 3 3");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 68);
    EXPECT_EQ(s[0].x2, 102);
    EXPECT_EQ(s[0].x3, 104);
    EXPECT_EQ(s[0].x4, 106);
    EXPECT_EQ(s[0].y4, 3);
}

TEST_F(GdiDraw, MissingValuesAndEmptyShapesRecordNothing)
{
    // The display list's own total is compared as well, so the check does not rest on the records
    // returned by run alone.
    const int32_t before = dev->dl.total;
    for (const char *line : {"line 0 0 . 1", "moveto . 1", "rectangle 1 1 1 5", "area 1 1 5 1", "oval 0 2 5 2",
                             "curve 0 0 1 1 2 2 .a 3", "pieslice . 1 2 3 4", "text . 1 hi", "text 1 2",
                             "ctext", "linewitharrow 0 0 . 1"}) {
        EXPECT_TRUE(run(line).empty()) << line;
    }
    EXPECT_EQ(dev->dl.total, before);
    // The same command with a real width and height records again, so the refusals above come from
    // the arguments and leave nothing behind that blocks later drawing.
    const auto s = run("rectangle 1 1 4 5");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 51);
    EXPECT_EQ(s[0].y2, 5);
}

TEST_F(GdiDraw, CurvesMovedScaledRotatedAndRetargeted)
{
    // A scale of 100 on both axes makes the expected points the user coordinates times 100, so
    // that fractions would not be lost to rounding.
    run("xbeta = 100");
    run("ybeta = 100");
    // Points are x, y pairs from start to end. curvescale keeps the start and doubles distances
    // from it: x 4 becomes 1 + 2 * 3 = 7, hence 700. curverotate by 90 turns (1, 0) into (0, -1).
    // curvetrans fits the chord from (0, 0) to (3, 0) onto the one to (0, 6): (1, 1) doubles to
    // (2, 2), then turns to (-2, 2). For bezier each end has a length and an angle, so length 1 at
    // 90 degrees puts the control points at (0, 1) and (3, 1).
    struct Case { const char *line; int32_t p[8]; };
    const Case cases[] = {
        {"curve 0 0 1 1 2 1 3 0", {0, 0, 100, 100, 200, 100, 300, 0}},
        {"curvemove 0 0 1 0 2 0 10 0 5 5", {500, 500, 600, 500, 700, 500, 1500, 500}},
        {"curvescale 1 1 2 1 3 1 4 1 2", {100, 100, 300, 100, 500, 100, 700, 100}},
        {"curverotate 0 0 1 0 2 0 3 0 90", {0, 0, 0, -100, 0, -200, 0, -300}},
        {"curvetrans 0 0 1 1 2 1 3 0 0 0 0 6", {0, 0, -200, 200, -200, 400, 0, 600}},
        {"bezier 0 0 3 0 1 90 1 90", {0, 0, 0, 100, 300, 100, 300, 0}},
        {"beziertrans 0 0 3 0 1 90 1 90 0 0 6 0", {0, 0, 0, 200, 600, 200, 600, 0}},
    };
    for (const Case &c : cases) {
        const auto s = run(c.line);
        ASSERT_EQ(s.size(), 1u) << c.line;
        EXPECT_EQ(s[0].op, 66);
        const int32_t got[8] = {s[0].x1, s[0].y1, s[0].x2, s[0].y2, s[0].x3, s[0].y3, s[0].x4, s[0].y4};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.p[i]) << c.line << " point " << i;
    }
}

TEST_F(GdiDraw, PolygonsObjectsPiesAndPauses)
{
    // The polygon commands act only on a change of state: an end with none open and a second begin
    // both return normally with no record.
    EXPECT_EQ(run("polyend").size(), 0u);
    EXPECT_EQ(run("polybegin").size(), 1u);
    EXPECT_EQ(run("polybegin").size(), 0u);
    EXPECT_EQ(run("polyend").size(), 1u);
    auto s = run("objectbgn line 3 4");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 69);
    // The first slot holds the object's type, 1 for line and 6 for area, and the next two its
    // identifiers. Without identifiers the second slot is -1.
    EXPECT_EQ(dev->object_ids[0], 1);
    EXPECT_EQ(dev->object_ids[1], 3);
    EXPECT_EQ(dev->object_ids[2], 4);
    EXPECT_EQ(run("objectbgn curve").size(), 0u);   // one is open
    EXPECT_EQ(run("objectend").size(), 1u);
    EXPECT_EQ(run("objectend").size(), 0u);
    s = run("objectbgn area");
    EXPECT_EQ(dev->object_ids[0], 6);
    EXPECT_EQ(dev->object_ids[1], -1);
    // The area has to be closed here, since an objectbgn records nothing while another object is
    // open.
    run("objectend");
    s = run("pieslice 10 20 5.5 30 60");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 151);
    // Values that are not coordinates are read from the pending state after the command. The third
    // argument, 5.5, is rounded half up to 6, while the angle is kept as a double.
    EXPECT_EQ(dev->pend.size, 6);
    EXPECT_DOUBLE_EQ(dev->pend.angle2, 60);
    s = run("sleep 1.5");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(dev->pend.sleep_ms, 2);
    EXPECT_EQ(run("cpoint")[0].op, 55);

    // Code 101 comes with a message naming the refused word, while 198 may come with no message.
    // An objectbgn line with a single identifier is refused, though both or neither are accepted
    // above. A missing sleep time gets the same range error as one that is too short.
    struct Case { const char *line; int rc; const char *msg; };
    const Case cases[] = {
        {"objectbgn text 3", 101, "3 not allowed\n"},
        {"objectbgn box", 101, "box not allowed\n"},
        {"objectbgn", 198, ""},
        {"objectbgn line 3", 198, ""},
        {"sleep 0.4", 198, "time must be between 1.000 and  1.0e+05\n"},
        {"sleep .", 198, "time must be between 1.000 and  1.0e+05\n"},
        {"moveto 1 2 3", 101, "3 not allowed\n"},
        {"lineto 1 x", 198, ""},
    };
    for (const Case &c : cases) {
        // A new capture for each row keeps one command's message out of the next comparison.
        err_capture e;
        EXPECT_EQ(gdi_line(c.line), c.rc) << c.line;
        EXPECT_EQ(e.text(), c.msg) << c.line;
    }
}

TEST_F(GdiDraw, ArrowsOnLinesAndCurves)
{
    // Head length 2, width 2 and notch depth 1 put the corners 2 along the line and 1 to the side,
    // with the notch 1 from the tip. Setting arrowline to 3 draws heads at both ends.
    run("arrowlength = 2");
    run("arrowwidth = 2");
    run("arrowblength = 1");
    run("arrowfill 0");
    run("arrowline 3");
    auto s = run("linewitharrow 0 0 10 0");
    // The line, the start head (outline closed at its tip), the end head.
    const std::vector<int> want = {50, 49, 50, 49, 49, 49, 49, 50, 49, 49, 49, 49};
    std::vector<int> ops;
    for (const auto &e : s) ops.push_back(e.op);
    EXPECT_EQ(ops, want);
    EXPECT_EQ(s[3].x2, 2);   // start head corner at L along the line
    EXPECT_EQ(s[3].y2, 1);
    EXPECT_EQ(s[4].x2, 1);   // notch
    EXPECT_EQ(s[8].x2, 8);   // end head corner
    EXPECT_EQ(s.back().x2, 10);   // the end head closes at its tip
    run("arrowline 2");
    run("arrowfill 1");
    s = run("linewitharrow 0 0 10 0");
    ops.clear();
    // Attribute records are shown as 1000 plus the attribute, so they cannot be mistaken for
    // drawing operations. Attributes 23 and 5 are set before the filled head and again after it.
    // The head needs only three lines between 59 and 60, where an outlined one draws a fourth back
    // to its tip.
    for (const auto &e : s) ops.push_back(e.op == 148 ? 1000 + e.attr : e.op);
    EXPECT_EQ(ops, (std::vector<int>{50, 49, 1023, 1005, 59, 50, 49, 49, 49, 60, 1023, 1005, 50}));
    EXPECT_DOUBLE_EQ(dev->st.line.linewidth, 1);
    // A head whose tip and direction point coincide points down.
    double c1x, c1y, nx, ny, c2x, c2y;
    // Equal points give no direction to follow. The expected corners are at x 4 and 6, on either
    // side of the tip and 2 below it, and the notch is 1 below it.
    arrow_geometry(5, 5, 5, 5, 2, 4, 1, &c1x, &c1y, &nx, &ny, &c2x, &c2y);
    EXPECT_DOUBLE_EQ(c1x, 4);
    EXPECT_DOUBLE_EQ(c1y, 3);
    EXPECT_DOUBLE_EQ(c2x, 6);
    EXPECT_DOUBLE_EQ(ny, 4);

    run("arrowfill 0");
    run("arrowcurve 3");
    s = run("bezierwitharrow 0 0 10 0 1 0 1 0");
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].op, 66);
    EXPECT_EQ(s.size(), 1u + 5u + 5u);   // the curve and two outlined heads, no final move
    // With a head at the start only, drawing would stop there, so a last move takes the position
    // to the curve's end at x 10.
    run("arrowcurve 1");
    s = run("bezierwitharrow 0 0 10 0 1 0 1 0");
    EXPECT_EQ(s.back().op, 50);
    EXPECT_EQ(s.back().x1, 10);
}

TEST_F(GdiDraw, TextAtPointsAndTheExpandedDirectives)
{
    // One blank separates the coordinates from the text; the second blank belongs to the text and
    // is kept.
    auto s = run("text 1 2  hi there");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 150);
    EXPECT_EQ(s[0].text, " hi there");
    s = run("ctext {c 0xe9}t{c 0xe9}");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, 56);
    EXPECT_EQ(s[0].text, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(run("exttext 1 2 x")[0].op, 155);
    EXPECT_EQ(run("extctext x")[0].op, 156);
    // The interpreter's settings outlive this test, so the old value is put back below. While the
    // flag is 0, exttext and extctext record the plain text operations 150 and 56, but linetext
    // still records 155.
    const uint8_t saved_ext = interp.graphexttext;
    interp.graphexttext = 0;
    EXPECT_EQ(run("exttext 1 2 x")[0].op, 150);
    EXPECT_EQ(run("extctext x")[0].op, 56);
    EXPECT_EQ(run("linetext 0 0 10 0 0.5 1 x").back().op, 155);
    interp.graphexttext = saved_ext;
    // Overlong text is cut rather than refused: 6000 letters are recorded as 5291 bytes.
    const std::string longest(6000, 'a');
    s = run("text 1 2 " + longest);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].text.size(), 5291u);
}

TEST_F(GdiDraw, TextBesideLinesAndCurves)
{
    // Angles are in tenths of a degree, so 450 is 45 degrees. In the scaled diagonal rows the
    // middle of the line is (500, 500) and the offset is 200 cos 45 = 141.42 on each axis, giving
    // 641 and 359 after rounding. The curves' middle is (150, 150), hence 291 and 9. Curves and
    // tangent text keep that offset even at size 12.
    struct Case {
        const char *orient;
        int tangent;
        const char *line;
        int32_t x, y;
        int h, v, angle;
        int beta = 1;
        int size = 12;
    };
    // h: 0 left, 1 center, 2 right; v: 0 top, 1 middle, 3 bottom.
    const Case cases[] = {
        // horizontal and vertical lines and curves
        {"above", 0, "linetext 0 0 10 0 0.5 1 label", 5, 1, 1, 3, 0},
        {"left", 0, "linetext 0 0 10 0 0.5 1 label", 5, 1, 1, 3, 0},
        {"right", 0, "linetext 0 0 10 0 0.5 1 label", 5, -1, 1, 0, 0},
        {"right", 0, "linetext 0 0 0 10 0.5 1 label", 1, 5, 0, 1, 0},
        {"left", 0, "linetext 0 0 0 10 0.5 1 label", -1, 5, 2, 1, 0},
        {"above", 1, "linetext 10 0 0 0 0.5 1 label", 5, 1, 1, 3, 0},
        {"below", 1, "linetext 0 0 0 10 0.5 2 label", 2, 5, 1, 1, 900 - 1800},
        {"above", 0, "curvetext 0 0 1 0 2 0 3 0 0.5 2 label", 2, 2, 1, 3, 0},
        {"right", 0, "curvetext 0 0 0 1 0 2 0 3 0.5 2 label", 2, 2, 0, 1, 0},
        {"simple", 0, "linetext 0 0 0 10 0.5 2 label", -2, 5, 0, 0, 0},
        {"simple", 1, "linetext 0 0 0 10 0.5 2 label", -2, 5, 0, 0, 900 - 1800},
        // diagonal lines: rising (quadrant 1) and falling (quadrant 4),
        // offsets a = b = 2 cos 45 without a text height
        {"right", 0, "linetext 0 0 10 10 0.5 2 label", 641, 359, 0, 1, 0, 100, 0},
        {"below", 0, "linetext 0 0 10 10 0.5 2 label", 641, 359, 0, 1, 0, 100, 0},
        {"above", 0, "linetext 0 0 10 10 0.5 2 label", 359, 641, 2, 1, 0, 100, 0},
        {"above", 0, "linetext 0 10 10 0 0.5 2 label", 641, 641, 0, 1, 0, 100, 0},
        {"right", 0, "linetext 0 10 10 0 0.5 2 label", 641, 641, 0, 1, 0, 100, 0},
        {"below", 0, "linetext 0 10 10 0 0.5 2 label", 359, 359, 2, 1, 0, 100, 0},
        {"left", 0, "linetext 0 10 10 0 0.5 2 label", 359, 359, 2, 1, 0, 100, 0},
        // the text height widens the offset of a line: with graphics off
        // no font is made and h = 12 points of a 4-inch page of 21,333
        // units in whole units (888), s = 2 + h / 2 sin 45
        {"right", 0, "linetext 0 0 10 10 0.5 2 label", 228, -218, 0, 1, 0},
        // curves anchor at a corner in the diagonal quadrants
        {"right", 0, "curvetext 0 0 1 1 2 2 3 3 0.5 2 label", 291, 9, 0, 0, 0, 100},
        {"left", 0, "curvetext 0 0 1 1 2 2 3 3 0.5 2 label", 9, 291, 2, 3, 0, 100},
        {"above", 0, "curvetext 0 3 1 2 2 1 3 0 0.5 2 label", 291, 291, 0, 3, 0, 100},
        {"below", 0, "curvetext 0 3 1 2 2 1 3 0 0.5 2 label", 9, 9, 2, 0, 0, 100},
        // along the direction: centred, the angle of the line
        {"below", 1, "linetext 0 0 10 10 0.5 2 label", 641, 359, 1, 0, 450, 100},
        {"above", 1, "linetext 0 0 10 10 0.5 2 label", 359, 641, 1, 3, 450, 100},
        {"right", 1, "linetext 0 10 10 0 0.5 2 label", 641, 641, 1, 3, -450, 100},
        {"left", 1, "linetext 0 10 10 0 0.5 2 label", 359, 359, 1, 0, -450, 100},
        {"right", 1, "curvetext 0 0 1 1 2 2 3 3 0.5 2 label", 291, 9, 1, 0, 450, 100},
    };
    // Device settings carry over from row to row, so every attribute a row depends on is set again
    // before its command.
    for (const Case &c : cases) {
        run("xbeta = " + std::to_string(c.beta));
        run("ybeta = " + std::to_string(c.beta));
        run("textsize = " + std::to_string(c.size));
        run(std::string("textorient = ") + c.orient);
        run("texttangent " + std::to_string(c.tangent));
        run("texthalign = left");
        run("textvalign = top");
        run("textangle = 0");
        run("textchange");
        const auto s = run(c.line);
        // The placement may record more than the text, so the text record is searched for by its
        // operation. The pointer refers into the returned records and is valid only while they
        // live.
        const gdi_seen *text = nullptr;
        for (const gdi_seen &e : s)
            if (e.op == 155) text = &e;
        ASSERT_NE(text, nullptr) << c.line;
        const std::string what = std::string(c.orient) + " " + std::to_string(c.tangent) + " " + c.line;
        EXPECT_EQ(text->x1, c.x) << what;
        EXPECT_EQ(text->y1, c.y) << what;
        EXPECT_EQ(text->halign, c.h) << what;
        EXPECT_EQ(text->valign, c.v) << what;
        EXPECT_EQ(text->angle, c.angle) << what;
        EXPECT_EQ(text->text, "label");
        // After the placement the attributes in force before it are back.
        EXPECT_EQ(dev->st.text.texthalign, 0) << what;
        EXPECT_EQ(dev->st.text.textvalign, 0) << what;
        EXPECT_EQ(dev->st.text.textangle, 0) << what;
        EXPECT_EQ(dev->st.text.text_dirty, 0) << what;
    }
    // Under the builder's certification flag the text height is 500 units:
    // s = 2 + 250 sin 45 instead of 2 + 444 sin 45.
    run("xbeta = 1");
    // The last table row left a scale of 100 and tangent text on, which would both change the
    // offset, so they are reset here.
    run("ybeta = 1");
    run("textsize = 12");
    run("textorient = right");
    run("texttangent 0");
    // The flag is global and is cleared straight after the one command, before an assertion can
    // leave the test early.
    sedi_cert = 1;
    const auto s = run("linetext 0 0 10 10 0.5 2 label");
    sedi_cert = 0;
    const gdi_seen *text = nullptr;
    for (const gdi_seen &e : s)
        if (e.op == 155) text = &e;
    ASSERT_NE(text, nullptr);
    // The offset is 2 + 250 * 0.7071 = 178.8, or 126.4 on each axis. From the middle at (5, 5)
    // that gives 131.4 and -121.4, rounded to 131 and -121.
    EXPECT_EQ(text->x1, 131);
    EXPECT_EQ(text->y1, -121);
}

}  // namespace
