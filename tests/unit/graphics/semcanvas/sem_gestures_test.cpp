// The canvas gestures: selecting by click, Shift-click and rubber band,
// moving the selection, creating variables, paths and areas, snapping a
// dragged connector end, nudging with the arrow keys.
#include "tests/unit/graphics/semcanvas/sem_test_util.h"

#include <cmath>

#include "kernel/graphics/semcanvas/sem_gestures.h"

namespace {

class SemGestures : public SemBuilderTest {
protected:
    // Two boxes and an ellipse, a path from box 0 to box 1 and one from
    // box 0 to the ellipse (objects 3 and 4), and a lone box (5).
    void SetUp() override
    {
        SemBuilderTest::SetUp();
        box(SEM_KIND_BOX, 2000, 10000, 6000, 14000);
        box(SEM_KIND_BOX, 20000, 10000, 24000, 14000);
        box(SEM_KIND_ELLIPSE, 10000, 2000, 14000, 6000);
        box(SEM_KIND_LINE, 6000, 12000, 20000, 12000, 0, 1);
        box(SEM_KIND_LINE, 6000, 10000, 12000, 6000, 0, 2);
        box(SEM_KIND_BOX, 28000, 16000, 30000, 18000);
        finish();
        ring();
    }
    // The centre of object n in client pixels.
    void centre(int n, int *x, int *y)
    {
        const sem_draw_object *o = sem_object(dev, n);
        *x = static_cast<int>((o->bounds[0] + o->bounds[2]) / 2);
        *y = static_cast<int>((o->bounds[1] + o->bounds[3]) / 2);
    }
    void click(int x, int y, bool shift = false)
    {
        semgui_mouse_down(dev, x, y, shift);
        semgui_mouse_up(dev, x, y, shift, false);
    }
    void drag(int x1, int y1, int x2, int y2, bool shift = false)
    {
        semgui_mouse_down(dev, x1, y1, shift);
        semgui_mouse_move(dev, x2, y2, shift, false, true);
        semgui_mouse_up(dev, x2, y2, shift, false);
    }
    static std::string sent(const std::string &verb, const std::string &arg, const std::string &desc)
    {
        return "\xffkavu: sg__global.signal(\"b\", \"" + verb + "\", `\"" + arg + "\"', \"" + desc + "\")\r";
    }
    // The selection rectangle the view computes while painting: the union
    // of the selected nodes' bounds.
    void paint_selection()
    {
        int32_t *r = dev->sem.selection_rect;
        r[0] = r[1] = 1 << 20;
        r[2] = r[3] = -1;
        for (int32_t n : dev->sem.selection) {
            const sem_draw_object *o = sem_object(dev, n);
            r[0] = std::min(r[0], static_cast<int32_t>(o->bounds[0]));
            r[1] = std::min(r[1], static_cast<int32_t>(o->bounds[1]));
            r[2] = std::max(r[2], static_cast<int32_t>(o->bounds[2]));
            r[3] = std::max(r[3], static_cast<int32_t>(o->bounds[3]));
        }
    }
};

TEST_F(SemGestures, ClickSelectsAndShiftClickMovesByNothing)
{
    int x, y;
    centre(0, &x, &y);
    click(x, y);
    EXPECT_EQ(dev->sem.selection, std::vector<int32_t>({0}));
    EXPECT_EQ(ring(), sent("Selected", "0", "select objects"));
    // Pressing a selected node with Shift and letting go sends a move of
    // nothing and leaves the selection.
    paint_selection();
    click(x, y, true);
    EXPECT_EQ(ring(), sent("MovedBy", "0.000000 0.000000", "move selection"));
    EXPECT_EQ(dev->sem.selection, std::vector<int32_t>({0}));
    // A click on empty space clears the selection and tells the model.
    click(300, 50);
    EXPECT_TRUE(dev->sem.selection.empty());
    EXPECT_EQ(ring(), sent("Selected", "", "select objects"));
}

TEST_F(SemGestures, RubberBandsSelectAndShiftTogglesOff)
{
    const int32_t all[4] = {0, 0, 575, 383};
    drag(all[0], all[1], all[2], all[3]);
    EXPECT_EQ(dev->sem.selection, std::vector<int32_t>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ring(), sent("Selected", "0 1 2 3 4 5", "select objects"));
    sem_set_selection(dev, {5});
    const sem_draw_object *o = sem_object(dev, 5);
    drag(static_cast<int>(o->hit[0]) - 3, static_cast<int>(o->hit[1]) - 3, static_cast<int>(o->hit[2]) + 3,
         static_cast<int>(o->hit[3]) + 3, true);
    EXPECT_TRUE(dev->sem.selection.empty());
    EXPECT_EQ(ring(), sent("Selected", "", "select objects"));
}

TEST_F(SemGestures, MovingStopsAtThePageEdge)
{
    sem_set_selection(dev, {1});
    paint_selection();
    int x, y;
    centre(1, &x, &y);
    const int room = 575 - dev->sem.selection_rect[2];
    semgui_mouse_down(dev, x, y, false);
    semgui_mouse_move(dev, x + 200, y, false, false, true);
    EXPECT_EQ(dev->sem.moving, 1);
    EXPECT_EQ(dev->sem.drag_cur[0], x + room + 1);
    semgui_mouse_up(dev, x + 200, y, false, false);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%f %f", (room + 1) / 575.0 * 32000, 0.0);
    EXPECT_EQ(ring(), sent("MovedBy", expected, "move selection"));
    // An arrow key nudges by one pixel, ten with Shift.
    EXPECT_TRUE(semgui_keydown(dev, 2, true, false));
    std::snprintf(expected, sizeof expected, "%f %f", 0.0, 10 / 575.0 * 32000);
    EXPECT_EQ(ring(), sent("MovedBy", expected, "move selection"));
    // With the Path tool the key does nothing visible.
    dev->sem.tool = 107;
    EXPECT_TRUE(semgui_keydown(dev, 0, false, false));
    EXPECT_EQ(ring(), "");
    sem_set_selection(dev, {});
    EXPECT_FALSE(semgui_keydown(dev, 0, false, false));
}

TEST_F(SemGestures, CreationDragsAndClicks)
{
    dev->sem.tool = 103;
    dev->sem.observed_w = 32000.0 / 575 * 40;   // 40 pixels
    dev->sem.observed_h = 21333.0 / 383 * 20;   // 20 pixels
    // A 6-pixel drag is a click: a default box at the start point.
    drag(300, 100, 306, 106);
    double X, Y;
    ASSERT_TRUE(sem_to_model(dev, 300, 100, &X, &Y));
    char arg[128];
    std::snprintf(arg, sizeof arg, "%f %f %f %f", X, Y, X, Y);
    EXPECT_EQ(ring(), sent("AddObserved", arg, "Add observed variable"));
    // Seven pixels both ways drag a box: corners current, then start.
    drag(300, 100, 307, 107);
    double X2, Y2;
    sem_to_model(dev, 307, 107, &X2, &Y2);
    std::snprintf(arg, sizeof arg, "%f %f %f %f", X2, Y2, X, Y);
    EXPECT_EQ(ring(), sent("AddObserved", arg, "Add observed variable"));
    // A click 3 pixels from the right edge places the box so that it ends
    // at the edge.
    click(573, 100);
    const int w = static_cast<int>(((575.0) * 2 * dev->sem.observed_w / 32000 + 1) * 0.5);
    sem_to_model(dev, 576 - w, 100, &X, &Y);
    std::snprintf(arg, sizeof arg, "%f %f %f %f", X, Y, X, Y);
    EXPECT_EQ(ring(), sent("AddObserved", arg, "Add observed variable"));
    // The Area tool: a purely horizontal drag sends nothing.
    dev->sem.tool = 116;
    drag(300, 100, 340, 100);
    EXPECT_EQ(ring(), "");
    drag(300, 100, 340, 140);
    EXPECT_NE(ring().find("\"AddArea\""), std::string::npos);
}

TEST_F(SemGestures, PathsJoinTwoNodes)
{
    dev->sem.tool = 107;
    int x0, y0, x1, y1, xe, ye;
    centre(0, &x0, &y0);
    centre(1, &x1, &y1);
    centre(2, &xe, &ye);
    // Released over its own start node: nothing.
    drag(x0, y0, x0 + 2, y0 + 1);
    EXPECT_EQ(ring(), "");
    drag(x0, y0, x1, y1);
    double a, b, c, d;
    sem_to_model(dev, x1, y1, &a, &b);
    sem_to_model(dev, x0, y0, &c, &d);
    char arg[160];
    std::snprintf(arg, sizeof arg, "%f %f %f %f %d %d", a, b, c, d, 0, 1);
    EXPECT_EQ(ring(), sent("AddPath", arg, "Add path"));
    // A path may not start on a connector.
    int xl, yl;
    centre(3, &xl, &yl);
    drag(xl, yl, x1, y1);
    EXPECT_EQ(ring(), "");
}

TEST_F(SemGestures, DraggedConnectorEndsSnapToWhatTheyAttachTo)
{
    // Connector 4 runs from box 0 to the ellipse; its end 1 attaches to
    // the ellipse, its end 0 to the box.
    sem_set_selection(dev, {4});
    const sem_draw_object *e = sem_object(dev, 2);
    const double ecx = (e->first[0] + e->first[2]) / 2.0, ecy = (e->first[1] + e->first[3]) / 2.0;
    const double rx = std::abs(e->first[2] - e->first[0]) / 2.0, ry = std::abs(e->first[3] - e->first[1]) / 2.0;
    dev->sem.connector_handle = 1;
    double ox, oy, v;
    ASSERT_EQ(semgui_snap_endpoint(dev, static_cast<int>(ecx) + 100, static_cast<int>(ecy), &ox, &oy, &v), 2);
    EXPECT_NEAR(ox, ecx + rx, 0.5);
    EXPECT_NEAR(oy, ecy, 0.5);
    // On the ellipse, straight up from its centre.
    ASSERT_EQ(semgui_snap_endpoint(dev, static_cast<int>(ecx), static_cast<int>(ecy) - 100, &ox, &oy, &v), 2);
    EXPECT_NEAR(std::pow((ox - ecx) / rx, 2) + std::pow((oy - ecy) / ry, 2), 1, 1e-6);
    const sem_draw_object *bx = sem_object(dev, 0);
    dev->sem.connector_handle = 0;
    ASSERT_EQ(semgui_snap_endpoint(dev, 0, (bx->first[1] + bx->first[3]) / 2, &ox, &oy, &v), 0);
    EXPECT_DOUBLE_EQ(ox, std::min(bx->first[0], bx->first[2]));
    // A connector attached to another connector slides along it, at its
    // ends exactly.
    sem_draw_object line{};
    line.ids[0] = SEM_KIND_LINE;
    line.first[0] = 100, line.first[1] = 300, line.first[2] = 200, line.first[3] = 300;
    line.first_set = 1;
    line.number = 6;
    sem_draw_object conn{};
    conn.ids[0] = SEM_KIND_LINE;
    conn.ids[1] = 6, conn.ids[2] = 1;
    conn.first[0] = 150, conn.first[1] = 300, conn.first[2] = 300, conn.first[3] = 100;
    conn.first_set = 1;
    conn.number = 7;
    dev->scr->objects.push_back(&line);
    dev->scr->objects.push_back(&conn);
    sem_set_selection(dev, {7});
    dev->sem.connector_handle = 0;
    EXPECT_EQ(semgui_snap_endpoint(dev, 125, 280, &ox, &oy, &v), 6);
    EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_DOUBLE_EQ(ox, 125);
    EXPECT_EQ(semgui_snap_endpoint(dev, 50, 280, &ox, &oy, &v), 6);
    EXPECT_DOUBLE_EQ(ox, 100);
    semgui_finish_handle_drag(dev, 175, 310);
    EXPECT_EQ(ring(), sent("MoveLineEndpoint", "0.750000", "move attachment point"));
    dev->scr->objects.pop_back();
    dev->scr->objects.pop_back();
}

}  // namespace
