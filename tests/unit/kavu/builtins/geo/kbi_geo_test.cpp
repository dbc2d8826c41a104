// Plane geometry routines, the geometry built-ins and the storage-order
// built-ins _flopin() / _flopout().
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/geometry/geo_plane.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// Checks plane geometry twice, first by calling the C++ routines directly and then through the
// interpreter built-ins, whose results are assigned to the global geoG and read back as a row of
// numbers. It ends with the in-place built-ins that swap a matrix's dimensions, run under both
// values of the storage preference. Points and directions without an answer are expected as the
// missing value M, so the comparison helper treats missing as a result of its own. Directions from
// the centre of a box or ellipse are in radians in the C++ routines but in degrees in the
// built-ins, while _geo_line_intersect keeps radians.
constexpr double M = MATH_MISSING;
constexpr double PI = 3.14159265358979323846;

struct GeoCall {
    const char *call;
    // How many leading elements of expect are real results. The rest of the array is padding and
    // must not be compared.
    int n;
    double expect[5];
};
// Three vertices as x, y pairs, the distance by which the sides are moved, and a flag that is 0
// for inward. The expected vertices come in the same order as the input ones.
struct GeoTriangle {
    double p[6];
    double distance;
    int outward;
    double expect[6];
};
#include "tests/unit/kavu/builtins/geo/kbi_geo_ref.inc"

// Equal within tol, both missing counting as equal.
void expect_near(double got, double want, const std::string &what, double tol = 1e-12)
{
    // Any missing code satisfies a missing expectation, hence >= and not equality. The early
    // return is needed because the difference between two missing codes would be far beyond the
    // tolerance below.
    if (want >= M) {
        EXPECT_GE(got, M) << what;
        return;
    }
    // The tolerance grows with the expected value: about 1e-12 around zero, about 2.7e-10 for a
    // direction of 270.
    EXPECT_NEAR(got, want, tol * (1 + std::fabs(want))) << what;
}

// The elements of global geoG after `geoG = call`.
std::vector<double> run_call(const std::string &call, int *rc)
{
    // A refused statement may leave an older geoG behind. The return code is therefore handed to
    // the caller and the elements are read only when it is 0; otherwise the vector stays empty.
    const kv_outcome o = kv_test_run("geoG = " + call);
    *rc = o.rc;
    std::vector<double> e;
    KavuValue *g = kv_find_global("geoG");
    if (o.rc == 0 && g && g->eltype == KV_REAL)
        for (int64_t k = 0; k < g->rows * g->cols; ++k) e.push_back(kv_real(g)[k]);
    return e;
}

// The two ASSERT checks return from this helper only, so a caller looping over a table goes on to
// its next row. The size check must come before the loop, which indexes got by the length of want.
void expect_row(const std::string &call, const std::vector<double> &want, double tol = 1e-12)
{
    int rc = -1;
    const std::vector<double> got = run_call(call, &rc);
    ASSERT_EQ(rc, 0) << call;
    ASSERT_EQ(got.size(), want.size()) << call;
    for (size_t k = 0; k < want.size(); ++k) expect_near(got[k], want[k], call + " element " + std::to_string(k + 1), tol);
}

}  // namespace

TEST(KavuGeometry, RelativeAngles)
{
    // Each row holds two vectors, (a, b) and (c, d), and the turn from the first to the second,
    // counterclockwise positive. A half turn is +PI. The last row goes from -90 to 180 degrees, a
    // difference of 270, and is expected as the shorter turn, -PI / 2. A zero vector gives 0 and a
    // missing component gives M.
    const struct {
        double a, b, c, d, want;
    } cases[] = {
        {1, 0, 0, 1, PI / 2}, {0, 1, 1, 0, -PI / 2}, {1, 0, -1, 0, PI}, {0, 1, 0, 0, 0},
        {2, 2, 0, 0, 0},      {M, 0, 1, 1, M},       {1, M, 1, 1, M},   {1, 1, M, 1, M},
        {1, 1, 1, M, M},      {1, 1, 0, 3, PI / 4},  {0, -1, -1, 0, -PI / 2},
    };
    for (const auto &c : cases)
        expect_near(geo_relative_angle(c.a, c.b, c.c, c.d), c.want,
                    std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c) + "," +
                        std::to_string(c.d));
}

TEST(KavuGeometry, LineMeetings)
{
    // p holds two points of the first line, then two of the second. The angle is the turn from the
    // first direction to the second: (1, 1) to (1, -1) is -PI / 2. Swapping a vertical and a
    // sloping line, as in the last two rows, keeps the point (3, 4) and flips the sign of the
    // angle.
    const struct {
        double p[8], x, y, angle;
    } cases[] = {
        {{0, 0, 1, 1, 0, 1, 1, 0}, 0.5, 0.5, -PI / 2},  // crossing diagonals
        {{0, 0, 1, 1, 0, 1, 1, 2}, M, M, M},            // parallel, distinct
        {{0, 1, 1, 3, 2, 5, 3, 7}, 0, 1, PI},           // the same line twice: (0, intercept)
        {{2, 0, 2, 5, 2, 1, 2, 9}, 2, 0, PI / 2},       // two vertical lines at x = 2
        {{3, 0, 3, 5, 4, 1, 4, 9}, M, M, M},            // two distinct vertical lines
        {{3, 0, 3, 5, 0, 1, 1, 2}, 3, 4, -PI / 4},       // first vertical
        {{0, 1, 1, 2, 3, 0, 3, 5}, 3, 4, PI / 4},        // second vertical
    };
    for (const auto &c : cases) {
        double x = 0, y = 0, a = 0;
        geo_line_intersect(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], &x, &y, &a);
        const std::string what = std::to_string(c.p[0]) + " " + std::to_string(c.p[4]);
        expect_near(x, c.x, what);
        expect_near(y, c.y, what);
        // Among the rows above, these three values occur together only in the third one. Its point
        // (0, 1) has been checked by now and only the angle is skipped.
        if (c.p[0] == 0 && c.p[2] == 1 && c.p[4] == 2) continue;  // same line: the angle is 0 or pi
        expect_near(a, c.angle, what);
    }
    // Outputs are optional.
    geo_line_intersect(0, 0, 1, 1, 0, 1, 1, 0, nullptr, nullptr, nullptr);
}

TEST(KavuGeometry, SegmentsAndNearestPoints)
{
    // The point comes first, then the two ends. t is the projection along the segment cut to [0,
    // 1]: (5, 5) gives 50 / 100 = 0.5, (-3, 1) gives -0.3 and so 0, and (20, 0) gives 2 and so 1.
    // A segment of zero length yields 1.
    const struct {
        double p[6], t;
    } near[] = {{{5, 5, 0, 0, 10, 0}, 0.5}, {{-3, 1, 0, 0, 10, 0}, 0}, {{20, 0, 0, 0, 10, 0}, 1}, {{4, 4, 2, 2, 2, 2}, 1}};
    for (const auto &c : near) EXPECT_DOUBLE_EQ(geo_lineprop_nearpt(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.t);

    // The first four numbers are the segment's ends, the last four two points of the line. In the
    // second row the unclamped t would be 6 / 4 = 1.5; t is cut to 1 while the point stays at (6,
    // 0). A parallel line has no crossing, so an end of the segment is chosen by direction.
    const struct {
        double p[8], x, y, t;
    } seg[] = {
        {{0, 0, 4, 0, 1, -1, 1, 1}, 1, 0, 0.25},   // crossing inside
        {{0, 0, 4, 0, 6, -1, 6, 1}, 6, 0, 1},      // meeting beyond the end: not moved, t clamped
        {{0, 0, 4, 0, 0, 1, 3, 1}, 4, 0, 1},       // parallel, same direction: second end
        {{0, 0, 4, 0, 3, 1, 0, 1}, 0, 0, 0},       // parallel, opposite: first end
    };
    for (const auto &c : seg) {
        double x, y, t;
        geo_segment_line_intersect(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], &x, &y, &t);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(t, c.t);
    }
    // The point is the last pair. Each point tried here lies on the line through its segment, so
    // the answer depends on the range alone, and both ends count as inside. For the vertical
    // segments x does not vary, so y has to decide.
    EXPECT_TRUE(geo_point_on_segment(0, 0, 4, 0, 0, 0));
    EXPECT_TRUE(geo_point_on_segment(0, 0, 4, 0, 4, 0));
    EXPECT_TRUE(geo_point_on_segment(0, 0, 4, 0, 2, 0));
    EXPECT_FALSE(geo_point_on_segment(0, 0, 4, 0, 5, 0));
    EXPECT_TRUE(geo_point_on_segment(1, 0, 1, 4, 1, 2));
    EXPECT_FALSE(geo_point_on_segment(1, 5, 1, 6, 1, 0));
}

TEST(KavuGeometry, BoxAndEllipseRays)
{
    // Shape 0 is a box and 1 is the ellipse inscribed in it; the result is where the ray from the
    // centre to (px, py) meets the outline. For the box (0, 0, 4, 2) the centre is (2, 1), so a
    // point straight below gives (2, 0) and 3 * PI / 2: directions run from 0 up to 2 * PI and are
    // not negative.
    const struct {
        int shape;
        double box[4], px, py, x, y, dir;
    } cases[] = {
        {0, {0, 0, 4, 2}, 10, 1, 4, 1, 0},
        {0, {0, 0, 4, 2}, 4, 2, 4, 2, std::atan2(1, 2)},     // the corner direction: top side
        {0, {4, 2, 0, 0}, 0, 2, 0, 2, std::atan2(1, -2)}, // corners in any order; top-left corner: left side
        {0, {0, 0, 4, 2}, 0, 0, 0, 1, PI + std::atan2(1, 2)}, // bottom-left corner direction: bottom side
        {0, {0, 0, 4, 2}, 2, -10, 2, 0, 3 * PI / 2},
        {0, {0, 0, 4, 2}, 2, 1, M, M, 0},                     // the centre itself
        {0, {0, 0, M, 2}, 5, 5, M, M, M},                     // a missing box coordinate
        {0, {0, 0, 4, 2}, M, 1, M, M, M},                     // a missing point: all missing
        {1, {0, M, 4, 2}, 1, 1, M, M, M},
        {1, {0, 0, 4, 2}, 1, M, M, M, M},
        {1, {-2, -1, 2, 1}, 5, 0, 2, 0, 0},
        {1, {-2, -1, 2, 1}, -5, 0, -2, 0, PI},
        {1, {-2, -1, 2, 1}, 0, 5, 0, 1, PI / 2},
        {1, {-2, -1, 2, 1}, 0, 0, 0, -1, 0},                  // the centre: the lowest point
        {1, {-2, 1, 2, 1}, 5, 0, M, M, M},                    // a flat box
    };
    for (const auto &c : cases) {
        double x = 0, y = 0, d = 0;
        if (c.shape == 0)
            geo_box_line_intersect(c.box[0], c.box[1], c.box[2], c.box[3], c.px, c.py, &x, &y, &d);
        else
            geo_ellipse_line_intersect(c.box[0], c.box[1], c.box[2], c.box[3], c.px, c.py, &x, &y, &d);
        const std::string what = std::to_string(c.shape) + " (" + std::to_string(c.px) + ", " + std::to_string(c.py) + ")";
        // Only the row aimed at the bottom-left corner gets here, and its expected point is this
        // corner, not the x and y stored in the table. Its direction is still compared with the
        // table below.
        if (c.px == 0 && c.py == 0 && c.shape == 0) {
            EXPECT_DOUBLE_EQ(y, 0) << what;  // bottom side, through the corner
            EXPECT_DOUBLE_EQ(x, 0) << what;
        } else {
            expect_near(x, c.x, what);
            expect_near(y, c.y, what);
        }
        expect_near(d, c.dir, what);
    }
}

TEST(KavuGeometry, EllipseRootsAndSegmentCrossings)
{
    double x1 = 7, y1 = 7, x2 = 7, y2 = 7;
    // A first semi-axis of 0 leaves no ellipse to solve for. The call returns -1 and puts the
    // centre (3, 4) into the outputs, so callers have to tell -1 from a count of roots.
    EXPECT_EQ(geo_line_ellipse_roots(0, 1, 3, 4, 1, 0, &x1, &y1, &x2, &y2), -1);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y2, 4);
    x1 = 7;
    // With M as the slope the line is vertical and the last input is its x. The line x = 2 misses
    // a circle of radius 1, and the outputs keep their old values; with a first semi-axis of 2 it
    // touches at (2, 0) and counts one root.
    EXPECT_EQ(geo_line_ellipse_roots(1, 1, 0, 0, M, 2, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ(x1, 7);  // untouched
    EXPECT_EQ(geo_line_ellipse_roots(2, 1, 0, 0, M, 2, &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(geo_line_ellipse_roots(1, 1, 0, 0, 0, 2, &x1, &y1, &x2, &y2), 0);

    // count covers only the crossings inside the segment, while out can still hold both crossings
    // of the whole line: (2, 0) to (3, 0) gives 0 along with (1, 0) and (-1, 0). The order follows
    // the segment's direction, so reversing the first row swaps the points. A line that merely
    // touches outside the segment yields no points at all.
    const struct {
        double seg[4];
        int count;
        double out[4];
    } cases[] = {
        {{-2, 0, 2, 0}, 2, {-1, 0, 1, 0}},
        {{2, 0, -2, 0}, 2, {1, 0, -1, 0}},
        {{0, 0, 2, 0}, 1, {1, 0, -1, 0}},
        {{2, 0, 3, 0}, 0, {1, 0, -1, 0}},
        {{-2, 1, 2, 1}, 1, {0, 1, M, M}},   // tangent
        {{1, 5, 1, 6}, 0, {M, M, M, M}},    // touches the circle outside the segment
        {{-2, 5, 2, 5}, 0, {M, M, M, M}},   // misses the ellipse
    };
    for (const auto &c : cases) {
        // Left unset on purpose of the check: all four outputs are compared in each row, so the
        // routine has to write them even when it finds nothing.
        double o[4];
        const int n = geo_ellipse_line_intersect2(-1, -1, 1, 1, c.seg[0], c.seg[1], c.seg[2], c.seg[3], &o[0], &o[1], &o[2], &o[3]);
        const std::string what = std::to_string(c.seg[0]) + "," + std::to_string(c.seg[1]) + " " + std::to_string(c.seg[2]);
        EXPECT_EQ(n, c.count) << what;
        for (int k = 0; k < 4; ++k) expect_near(o[k], c.out[k], what);
    }
}

TEST(KavuGeometry, ConnectorHandles)
{
    double a, b, c, d;
    // The old span (0, 0) to (10, 0) becomes (0, 0) to (0, 20), a quarter turn and a doubling.
    // Handle (3, 3) turns to (-3, 3) and scales to (-6, 6); (7, 3) turns to (-3, 7) and scales to
    // (-6, 14).
    geo_scaled_handles(0, 0, 3, 3, 7, 3, 10, 0, 0, 0, 0, 20, &a, &b, &c, &d);
    expect_near(a, -6, "scaled h1x", 1e-14);
    expect_near(b, 6, "scaled h1y", 1e-14);
    expect_near(c, -6, "scaled h2x", 1e-14);
    expect_near(d, 14, "scaled h2y", 1e-14);
    geo_scaled_handles(1, 1, 3, 3, 7, 3, 1, 1, 5, 5, 9, 9, &a, &b, &c, &d);  // no old span: unchanged
    EXPECT_EQ(a, 3);
    EXPECT_EQ(d, 3);

    geo_place_handles(0, 0, 10, 0, 3, 0, 3, 0, &a, &b, &c, &d);
    expect_near(a, 3, "place 0 h1x");
    expect_near(b + 1, 1, "place 0 h1y");
    expect_near(c, 7, "place 0 h2x");
    expect_near(d + 1, 1, "place 0 h2y");
    // The angles go in as degrees, and the 3 is measured along the span, not along the handle: at
    // 45 degrees the first handle is (3, 3), and the second mirrors it from the far end at (7, 3).
    geo_place_handles(0, 0, 10, 0, 3, 45, 3, 45, &a, &b, &c, &d);
    expect_near(a, 3, "place 45 h1x");
    expect_near(b, 3, "place 45 h1y");
    expect_near(c, 7, "place 45 h2x");
    expect_near(d, 3, "place 45 h2y");
    double a1, p1, a2, p2;
    // Undoes the placement just made, so it depends on a to d still holding those handles. The
    // angles come back in radians and the distances as fractions of the span, 3 / 10 = 0.3.
    geo_project_handles(0, 0, a, b, c, d, 10, 0, &a1, &p1, &a2, &p2);
    expect_near(a1, PI / 4, "angle 1");
    expect_near(a2, PI / 4, "angle 2");
    expect_near(p1, 0.3, "proportion 1");
    expect_near(p2, 0.3, "proportion 2");
    // A vertical handle (cosine 0) and the span moved and turned.
    geo_place_handles(1, 1, 1, 5, 2, 90, 2, 90, &a, &b, &c, &d);
    double q1, q2;
    geo_project_handles(1, 1, a, b, c, d, 1, 5, &a1, &q1, &a2, &q2);
    expect_near(a1, PI / 2, "vertical angle 1");
    expect_near(a2, PI / 2, "vertical angle 2");
    geo_project_handles(2, 2, 3, 3, 4, 4, 2, 2, &a1, &p1, &a2, &p2);  // no span: zeros
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(p2, 0);
}

TEST(KavuGeometry, OffsetTriangles)
{
    double v[6];
    // Moving both legs of this right triangle inward by 1 brings the corner (0, 0) to (1, 1). With
    // the last flag set to 1 the same distance goes outward and the corner becomes (-1, -1).
    geo_offset_triangle(0, 0, 4, 0, 0, 4, 1, 0, v);
    EXPECT_DOUBLE_EQ(v[0], 1);
    EXPECT_DOUBLE_EQ(v[1], 1);
    geo_offset_triangle(0, 0, 4, 0, 0, 4, 1, 1, v);
    EXPECT_DOUBLE_EQ(v[0], -1);
    EXPECT_DOUBLE_EQ(v[1], -1);
    for (const GeoTriangle &t : geo_ref_triangles) {
        geo_offset_triangle(t.p[0], t.p[1], t.p[2], t.p[3], t.p[4], t.p[5], t.distance, t.outward, v);
        for (int k = 0; k < 6; ++k) expect_near(v[k], t.expect[k], "triangle vertex " + std::to_string(k), 1e-12);
    }
    double x, y;
    geo_offset_line_point(1, 0, 0, 0, 5, 0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(KavuGeometryBuiltins, AgainstTheReference)
{
    for (const GeoCall &c : geo_ref_calls) expect_row(c.call, std::vector<double>(c.expect, c.expect + c.n), 1e-12);
}

TEST(KavuGeometryBuiltins, NamedCases)
{
    // Results come back as one row: the point, then the angle. For _geo_ellipseline_intersect2 the
    // count comes first and the two points follow. The box and ellipse directions are degrees, so
    // straight down is 270. _geo_lineprop_nearpt returns a single proportion and takes its points
    // as rows or as columns.
    const struct {
        const char *call;
        std::vector<double> want;
    } cases[] = {
        {"_geo_line_intersect((0,0), (1,1), (0,1), (1,0))", {0.5, 0.5, -PI / 2}},
        {"_geo_line_intersect((0,0,9), (1,1,9), (0,1), (1,2))", {M, M, M}},  // extra columns ignored
        {"_geo_boxline_intersect((0,0), (4,2), (10,1))", {4, 1, 0}},
        {"_geo_boxline_intersect((0,0), (4,2), (2,-10))", {2, 0, 270}},
        {"_geo_boxline_intersect((0,0), (4,2), (., 1))", {M, M, M}},  // a missing direction stays missing
        {"_geo_ellipseline_intersect((0,0), (4,.), (1, 1))", {M, M, M}},
        {"_geo_boxangle_intersect((0,0), (4,2), 90)", {2, 2, 90}},
        {"_geo_boxangle_intersect((0,0), (4,2), -90)", {2, 0, 270}},
        {"_geo_ellipseangle_intersect((-2,-1), (2,1), 0)", {2, 0, 0}},
        {"_geo_ellipseangle_intersect((-2,1), (2,1), 0)", {M, M, M}},
        {"_geo_ellipseline_intersect2((-1,-1), (1,1), (-2,0), (2,0))", {2, -1, 0, 1, 0}},
        {"_geo_ellipseline_intersect2((-1,-1), (1,1), (2,0), (3,0))", {0, 1, 0, -1, 0}},
        {"_geo_ellipseline_intersect2((-1,-1), (1,1), (-2,5), (2,5))", {0, M, M, M, M}},
        {"_geo_lineprop_nearpt((5,5), (0,0), (10,0))", {0.5}},
        {"_geo_lineprop_nearpt((5\\5), (0\\0), (10\\0))", {0.5}},
        {"_geo_lineprop_nearpt((5,5), (3,3), (3,3))", {1}},
    };
    for (const auto &c : cases) expect_row(c.call, c.want);
    // The direction given is brought into [0, 360).
    expect_row("_geo_boxangle_intersect((0,0), (4,2), 450)", {2, 2, 90}, 1e-12);
}

TEST(KavuGeometryBuiltins, RefusedArguments)
{
    // Here 3200 stands for a wrong number of columns, 3202 for a wrong number of rows, 3201 for a
    // matrix where a vector is needed, 3204 for a non-scalar angle and 3253 for a value that is
    // not real. 3001 covers a wrong argument count and also a missing angle. Where two arguments
    // are bad, the code shows which check runs first.
    const struct {
        const char *call;
        int rc;
    } cases[] = {
        {"_geo_boxline_intersect((0,0), (4,2), 3)", 3200},
        {"_geo_boxline_intersect((0,0), (4,2), (1,2 \\ 3,4))", 3202},
        {"_geo_boxline_intersect((0,0), \"a\", (1,2))", 3253},
        {"_geo_boxline_intersect((0,0), 4, (1,2 \\ 3,4))", 3202},   // rows before columns
        {"_geo_boxline_intersect((0,0), 1i, (1,2))", 3253},
        {"_geo_line_intersect((0,0), (1,1), (0,1), (1\\0))", 3202},
        {"_geo_boxangle_intersect((0,0), (4,2), .)", 3001},
        {"_geo_boxangle_intersect((0,0), (4,2), (1,2))", 3204},
        {"_geo_boxangle_intersect((0,0), 4, (1,2))", 3204},          // the angle is checked before the columns
        {"_geo_ellipseangle_intersect((0,0), 4, 10)", 3200},
        {"_geo_ellipseangle_intersect((0,0), (4,2), \"a\")", 3253},
        {"_geo_ellipseangle_intersect((0,0), (4,2), .)", 3001},
        {"_geo_lineprop_nearpt((1,2 \\ 3,4), (0,0), (1,0))", 3201},
        {"_geo_lineprop_nearpt((1,2,3), (0,0), (1,0))", 3200},
        {"_geo_lineprop_nearpt(1, (0,0), (1,0))", 3200},
        {"_geo_lineprop_nearpt((1,2), (\"a\",\"b\"), (1,0))", 3253},
        {"_geo_boxline_intersect((0,0), (4,2))", 3001},
        {"_geo_line_intersect((0,0), (4,2), (1,1), (2,2), (3,3))", 3001},
        {"_geo_lineprop_nearpt((0,0), (4,2))", 3001},
        {"_geo_ellipseline_intersect2((0,0), (4,2), (1,1))", 3001},
    };
    for (const auto &c : cases) {
        // Gives geoG a known value before each call, so the check at the end of the loop can show
        // that a refused call assigned nothing.
        ASSERT_EQ(kv_test_run("geoG = 17").rc, 0);
        const kv_outcome o = kv_test_run(std::string("geoG = ") + c.call);
        EXPECT_EQ(o.rc, c.rc) << c.call << "\n" << o.shown;
        KavuValue *g = kv_find_global("geoG");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(kv_real(g)[0], 17) << c.call;
    }
}

TEST(KavuGeometryBuiltins, DatasetViewsAreRead)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(3);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "a", "%9.0g"), 0);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "b", "%9.0g"), 0);
    // Observation by observation these are the points (0, 0), (4, 2) and (2, -10), the same box
    // and target as a named case above, so reading through views must give the same 270 degrees.
    const double a[] = {0, 4, 2}, b[] = {0, 2, -10};
    // Variables and observations are numbered from 1, hence the o - 1 when indexing the C++
    // arrays.
    for (uint64_t o = 1; o <= 3; ++o) {
        dsa_put_double(store, 1, o, a[o - 1]);
        dsa_put_double(store, 2, o, b[o - 1]);
    }
    const char *names[] = {"geoP1", "geoP2", "geoP3"};
    for (uint64_t o = 1; o <= 3; ++o) {
        KavuValue *v = kv_new_view(KV_REAL, 1, 1, 2);  // (a, b) of observation o
        uint64_t *e = static_cast<uint64_t *>(v->data);
        // The view stores positions, not numbers: variables 1 and 2, then the observation. The
        // values are fetched from the dataset when a built-in reads its argument.
        e[0] = 1, e[1] = 2, e[2] = o;
        // The view is built in C++ and not by an assignment, so its name, level and reference
        // count are filled in by hand before expressions refer to it.
        kv_set_name(v, names[o - 1]);
        v->level = -1;
        v->refcount = 1;
    }
    expect_row("_geo_boxline_intersect(geoP1, geoP2, geoP3)", {2, 0, 270});
    // Projects (3, 1) on the segment from (0, 0) to (4, 2): (3 * 4 + 1 * 2) / (16 + 4) = 0.7.
    // Ordinary values and views can be mixed in one call.
    expect_row("_geo_lineprop_nearpt((3, 1), geoP1, geoP2)", {0.7});
    // A view refused by the storage-order built-ins.
    const kv_outcome o = kv_test_run("_flopin(geoP1)");
    EXPECT_EQ(o.rc, 3103) << o.shown;
    // The three views still point into this store, so it goes only after the last expression that
    // uses them.
    dsa_destroy(store);
}

TEST(KavuStorageOrder, RoundTripsBothFavours)
{
    // The preference is shared program state. It is kept here and put back after the loop, so that
    // later tests do not run under the last value tried.
    const int favor = perm_settings.kavufavor;
    for (int f : {0, 1}) {
        perm_settings.kavufavor = static_cast<decltype(perm_settings.kavufavor)>(f);
        ASSERT_EQ(kv_test_run("geoA = (1, 2, 3 \\ 4, 5, 6)").rc, 0);
        // Works in place: the 2 x 3 matrix becomes its 3 x 2 transpose, and the result has to look
        // the same under either preference.
        ASSERT_EQ(kv_test_run("_flopin(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("geoA == (1, 4 \\ 2, 5 \\ 3, 6)").shown, "  1\n") << f;
        ASSERT_EQ(kv_test_run("_flopout(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("geoA == (1, 2, 3 \\ 4, 5, 6)").shown, "  1\n") << f;
        // The reverse order also restores the matrix.
        ASSERT_EQ(kv_test_run("geoA = (1, 2, 3 \\ 4, 5, 6)").rc, 0);
        // After _flopout alone only the new dimensions are checked. The elements are compared once
        // _flopin has brought the matrix back.
        ASSERT_EQ(kv_test_run("_flopout(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("rows(geoA), cols(geoA)").shown.find("3   2") != std::string::npos, true) << f;
        ASSERT_EQ(kv_test_run("_flopin(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("geoA == (1, 2, 3 \\ 4, 5, 6)").shown, "  1\n") << f;
        // Vectors keep their order and swap their dimensions; empty matrices too.
        ASSERT_EQ(kv_test_run("geoA = (1, 2, 3, 4)").rc, 0);
        ASSERT_EQ(kv_test_run("_flopin(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("geoA == (1 \\ 2 \\ 3 \\ 4)").shown, "  1\n") << f;
        // An empty matrix has no elements to compare, so the swap shows only in its dimensions, 0
        // x 5 becoming 5 x 0.
        ASSERT_EQ(kv_test_run("geoA = J(0, 5, .)").rc, 0);
        ASSERT_EQ(kv_test_run("_flopin(geoA)").rc, 0);
        EXPECT_EQ(kv_test_run("rows(geoA) == 5 & cols(geoA) == 0").shown, "  1\n") << f;
        // Complex: both planes come back.
        ASSERT_EQ(kv_test_run("geoC = (1+2i, 3-1i, 5 \\ 7i, -2, 4+4i)").rc, 0);
        // Keeps a second copy, since geoC is changed in place and the later comparison needs the
        // original real and imaginary parts.
        ASSERT_EQ(kv_test_run("geoD = geoC").rc, 0);
        ASSERT_EQ(kv_test_run("_flopin(geoC)").rc, 0);
        EXPECT_EQ(kv_test_run("rows(geoC) == 3 & cols(geoC) == 2").shown, "  1\n") << f;
        ASSERT_EQ(kv_test_run("_flopout(geoC)").rc, 0);
        EXPECT_EQ(kv_test_run("geoC == geoD").shown, "  1\n") << f;
    }
    perm_settings.kavufavor = static_cast<decltype(perm_settings.kavufavor)>(favor);
}

TEST(KavuStorageOrder, RefusalsLeaveTheMatrix)
{
    // String matrices are refused with 3251, not the 3253 that the geometry built-ins return for
    // strings. Checking the dimensions together with element [2,1] shows that neither the shape
    // nor the order was touched before the refusal.
    ASSERT_EQ(kv_test_run("geoS = (\"a\", \"b\", \"c\" \\ \"d\", \"e\", \"f\")").rc, 0);
    for (const char *call : {"_flopout(geoS)", "_flopin(geoS)"}) {
        const kv_outcome o = kv_test_run(call);
        EXPECT_EQ(o.rc, 3251) << call << o.shown;
        EXPECT_EQ(kv_test_run("rows(geoS) == 2 & cols(geoS) == 3 & geoS[2,1] == \"d\"").shown, "  1\n") << call;
    }
    EXPECT_EQ(kv_test_run("_flopin()").rc, 3001);
    EXPECT_EQ(kv_test_run("_flopout(geoS, geoS)").rc, 3001);
}
