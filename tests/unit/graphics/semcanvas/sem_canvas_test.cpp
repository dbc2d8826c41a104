// The builder canvas: hit tests by bounds and by drawn pixels, zoom, the
// pixel-to-model mapping, sizing and connector handles, box resizing,
// outlines and the selection list of the bridge.
#include "tests/unit/graphics/semcanvas/sem_test_util.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/screen/scr_render.h"

namespace {

using SemCanvas = SemBuilderTest;

TEST_F(SemCanvas, PointQueryTakesTheTopmostDrawnObject)
{
    box(SEM_KIND_BOX, 2000, 2000, 10000, 10000);
    box(SEM_KIND_BOX, 6000, 6000, 14000, 14000);
    finish();
    ASSERT_EQ(sem_object_count(dev), 2);
    // In the overlap only the later object; beside it the earlier one.
    EXPECT_EQ(semgui_object_at(dev, px(dev, 8000), py(dev, 8000)), 1);
    EXPECT_EQ(semgui_object_at(dev, px(dev, 3000), py(dev, 3000)), 0);
    EXPECT_EQ(semgui_object_at(dev, px(dev, 20000), py(dev, 3000)), -1);
    // The hit test leaves the device drawing as it was.
    EXPECT_EQ(dev->scr->highlight_mode, 0);
    EXPECT_EQ(sem_object_count(dev), 2);
}

TEST_F(SemCanvas, ConnectorsAndEllipsesAreJudgedByTheirPixels)
{
    box(SEM_KIND_LINE, 2000, 2000, 12000, 12000);
    box(SEM_KIND_ELLIPSE, 16000, 2000, 26000, 12000);
    finish();
    // On the diagonal the line is hit; in the corner of its bounds not.
    const int x = px(dev, 7000), y = py(dev, 7000);
    EXPECT_EQ(semgui_object_at(dev, x, y), 0);
    EXPECT_EQ(semgui_object_at(dev, px(dev, 11000), py(dev, 3000)), -1);
    // A band over the top-left corner of the ellipse's bounds meets no
    // drawn pixel; one across its left side does.
    const sem_draw_object *e = sem_object(dev, 1);
    ASSERT_NE(e, nullptr);
    const int l = static_cast<int>(e->bounds[0]), t = static_cast<int>(e->bounds[1]);
    const int b = static_cast<int>(e->bounds[3]);
    const int32_t corner[4] = {l - 10, t - 10, l + 8, t + 8};
    EXPECT_TRUE(sem_objects_in_rect(dev, corner).empty());
    const int mid = (t + b) / 2;
    const int32_t side[4] = {l - 10, mid - 4, l + 4, mid + 4};
    EXPECT_EQ(sem_objects_in_rect(dev, side), std::vector<int32_t>({1}));
    // A band that holds the whole line takes it without a pixel test, and a
    // band over everything takes both, topmost first.
    const sem_draw_object *ln = sem_object(dev, 0);
    const int32_t around[4] = {static_cast<int>(ln->hit[0]) - 1, static_cast<int>(ln->hit[1]) - 1,
                               static_cast<int>(ln->hit[2]) + 1, static_cast<int>(ln->hit[3]) + 1};
    EXPECT_EQ(sem_objects_in_rect(dev, around), std::vector<int32_t>({0}));
    const int32_t page[4] = {0, 0, 576, 384};
    EXPECT_EQ(sem_objects_in_rect(dev, page), std::vector<int32_t>({1, 0}));
}

TEST_F(SemCanvas, BoxesArePartlyHitByTheirBounds)
{
    box(SEM_KIND_BOX, 2000, 2000, 12000, 12000);
    finish();
    const sem_draw_object *o = sem_object(dev, 0);
    // Inside the box, away from its outline, nothing is drawn, yet the
    // bounds decide for a rectangle.
    const int32_t inner[4] = {px(dev, 6000), py(dev, 8000), px(dev, 8000), py(dev, 6000)};
    EXPECT_EQ(sem_objects_in_rect(dev, inner), std::vector<int32_t>({0}));
    EXPECT_GT(o->hit[2], o->bounds[2]);
}

TEST_F(SemCanvas, ZoomStepsClampsAndFits)
{
    finish();
    dev->sem.zoom = 800;
    EXPECT_TRUE(semgui_set_zoom(dev, -1, 800, 600));
    EXPECT_EQ(dev->sem.zoom, 800);
    dev->sem.zoom = 50;
    EXPECT_TRUE(semgui_set_zoom(dev, -2, 800, 600));
    EXPECT_EQ(dev->sem.zoom, 50);
    EXPECT_FALSE(semgui_set_zoom(dev, -1, 800, 600));
    EXPECT_EQ(dev->sem.zoom, 75);
    EXPECT_FALSE(semgui_set_zoom(dev, 1000, 800, 600));
    EXPECT_EQ(dev->sem.zoom, 800);
    EXPECT_FALSE(semgui_set_zoom(dev, -2, 800, 600));
    EXPECT_EQ(dev->sem.zoom, 400);
    // The page is 576 by 384: a wide client fits by its height, a square
    // one by its width.
    dev->sem.zoom = 100;
    EXPECT_TRUE(semgui_set_zoom(dev, 0, 1152, 384));
    EXPECT_FALSE(semgui_set_zoom(dev, 0, 1152, 1152));
    EXPECT_EQ(dev->sem.zoom, 200);
    // A minimised client or an empty page keeps the zoom.
    EXPECT_TRUE(semgui_set_zoom(dev, 0, 0, 0));
    EXPECT_EQ(dev->sem.zoom, 200);
    const int32_t keep = dev->scr_draw_rect[3];
    dev->scr_draw_rect[3] = dev->scr_draw_rect[1];
    EXPECT_TRUE(semgui_set_zoom(dev, 0, 800, 600));
    dev->scr_draw_rect[3] = keep;
    EXPECT_EQ(dev->sem.zoom, 200);
}

std::string zoom_text;

TEST_F(SemCanvas, ZoomShowsItsLabelAndKeepsTheCentre)
{
    finish();
    sem_host.zoom_label = [](gr_device *, const char *text) { zoom_text = text; };
    dev->sem.zoom = 100;
    EXPECT_FALSE(semgui_set_zoom(dev, 150, 200, 100));
    EXPECT_EQ(zoom_text, "150%");
    // The model point under client (100, 50) of the 576 by 384 page.
    EXPECT_DOUBLE_EQ(dev->sem.zoom_anchor_x, 100.0 / 575 * dev->st.x_extent);
    EXPECT_DOUBLE_EQ(dev->sem.zoom_anchor_y, (384 - 50.0) / 575 * dev->st.x_extent);
}

TEST_F(SemCanvas, MappingUsesTheWidthForBothAxesAndNeedsTwoPixels)
{
    finish();
    double X = 0, Y = 0;
    ASSERT_TRUE(sem_to_model(dev, 115, 284, &X, &Y));
    EXPECT_DOUBLE_EQ(X, 115.0 / 575 * 32000);
    EXPECT_DOUBLE_EQ(Y, 100.0 / 575 * 32000);
    dev->scr_draw_rect[2] = dev->scr_draw_rect[0] + 1;
    EXPECT_FALSE(sem_to_model(dev, 0, 0, &X, &Y));
    dev->sem.tool = 103;
    EXPECT_EQ(sedi_add_object_signal(dev, 0, 0, 1, 1, 0, 0), SEM_DROPPED);
    EXPECT_EQ(kbd_ring_count(), 0);
}

TEST_F(SemCanvas, CurvedConnectorHandlesSkipTheSecondControlPoint)
{
    // P0, P1 well apart; P2 and P3 two pixels from each other.
    const int32_t pts[8] = {2000, 2000, 6000, 12000, 16000, 12000, 16000 + 112, 12000};
    gr_object_begin(dev, SEM_KIND_CURVE, 0, 1);
    gr_bezier(dev, pts);
    gr_object_end(dev);
    box(SEM_KIND_LINE, 2000, 16000, 12000, 16000);
    finish();
    const sem_draw_object *c = sem_object(dev, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->first_set, 1);
    int p[8];
    for (int i = 0; i < 4; ++i) sem_object_point(c, i, &p[2 * i], &p[2 * i + 1]);
    ASSERT_LE(std::abs(p[6] - p[4]), 3);
    // Nothing selected: no handle.
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[0], p[1]), -1);
    sem_set_selection(dev, {0});
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[0], p[1]), 0);
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[2] + 3, p[3] - 3), 1);
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[4], p[5]), -1);
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[6] + 2, p[7]), 3);
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[2] + 4, p[3]), -1);
    // A straight connector's handles are its two ends.
    sem_set_selection(dev, {1});
    const sem_draw_object *l = sem_object(dev, 1);
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, l->first[2], l->first[3]), 1);
    sem_set_selection(dev, {0, 1});
    EXPECT_EQ(gui_sem_hit_connector_handle(dev, p[0], p[1]), -1);
}

TEST_F(SemCanvas, SizingHandlesSurroundTheSelectionRectangle)
{
    finish();
    EXPECT_EQ(sem_hit_handle(dev, 10, 20), -1);
    int32_t *r = dev->sem.selection_rect;
    r[0] = 10, r[1] = 20, r[2] = 110, r[3] = 70;
    struct {
        int x, y, handle;
    } cases[] = {{8, 18, 1}, {12, 22, 1}, {60, 20, 2}, {107, 22, 3}, {8, 45, 4}, {111, 47, 5},
                 {10, 68, 6}, {62, 71, 7}, {109, 69, 8}, {13, 20, -1}, {60, 45, -1}};
    for (const auto &c : cases) EXPECT_EQ(sem_hit_handle(dev, c.x, c.y), c.handle) << c.x << "," << c.y;
    int32_t sq[4];
    gui_sem_handle_rect(sq, 3, 10, 20, 100, 50);
    EXPECT_EQ(std::vector<int32_t>(sq, sq + 4), std::vector<int32_t>({107, 18, 112, 23}));
}

TEST(SemResizeBox, TheTableOfHandles)
{
    const int32_t b[4] = {10, 20, 110, 70};   // 100 by 50
    struct Case {
        int handle;
        bool keep;
        int32_t out[4];
        int32_t ax, ay;
    } cases[] = {
        {1, false, {20, 24, 110, 70}, 110, 70}, {1, true, {20, 25, 110, 70}, 110, 70},
        {2, false, {10, 24, 110, 70}, 60, 70},  {2, true, {14, 24, 106, 70}, 60, 70},
        {3, false, {10, 24, 120, 70}, 10, 70},  {3, true, {10, 15, 120, 70}, 10, 70},
        {4, false, {20, 20, 110, 70}, 110, 45}, {4, true, {20, 22, 110, 67}, 110, 45},
        {5, false, {10, 20, 120, 70}, 10, 45},  {5, true, {10, 17, 120, 72}, 10, 45},
        {6, false, {20, 20, 110, 74}, 110, 20}, {6, true, {20, 20, 110, 65}, 110, 20},
        {7, false, {10, 20, 110, 74}, 60, 20},  {7, true, {6, 20, 114, 74}, 60, 20},
        {8, false, {10, 20, 120, 74}, 10, 20},  {8, true, {10, 20, 120, 75}, 10, 20},
        {0, false, {5, 18, 115, 72}, 60, 45},   {0, true, {5, 17, 115, 72}, 60, 45},
    };
    for (const Case &c : cases) {
        int32_t out[4], ax = 0, ay = 0;
        semgui_resize_box(out, c.handle, b, c.keep, 10, 4, &ax, &ay);
        EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(c.out, c.out + 4))
            << "handle " << c.handle << " keep " << c.keep;
        EXPECT_EQ(ax, c.ax) << c.handle;
        EXPECT_EQ(ay, c.ay) << c.handle;
    }
    // A flat box cannot keep its aspect: it resizes freely.
    const int32_t flat[4] = {10, 20, 110, 20};
    int32_t out[4], ax, ay;
    semgui_resize_box(out, 5, flat, true, 10, 4, &ax, &ay);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>({10, 20, 120, 20}));
    const int32_t thin[4] = {10, 20, 10, 70};
    semgui_resize_box(out, 7, thin, true, 10, 4, &ax, &ay);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>({10, 20, 10, 74}));
}

TEST(SemGeometry, SegmentsAndOutlines)
{
    double x = 0, y = 0;
    EXPECT_TRUE(semgui_segment_intersect(0, 0, 10, 10, 0, 10, 10, 0, &x, &y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_FALSE(semgui_segment_intersect(0, 0, 10, 0, 0, 1, 10, 1, &x, &y));   // parallel
    EXPECT_FALSE(semgui_segment_intersect(0, 0, 4, 4, 0, 10, 10, 0, &x, &y));   // short of it
    sem_draw_object o{};
    o.first[0] = 10, o.first[1] = 10, o.first[2] = 50, o.first[3] = 30;
    o.first_set = 1;
    o.ids[0] = SEM_KIND_BOX;
    // From the centre rightwards the right side is met.
    ASSERT_TRUE(semgui_outline_intersect(&o, 30, 20, 80, 20, &x, &y));
    EXPECT_DOUBLE_EQ(x, 50);
    EXPECT_DOUBLE_EQ(y, 20);
    o.ids[0] = SEM_KIND_ELLIPSE;
    ASSERT_TRUE(semgui_outline_intersect(&o, 30, 20, 30, -20, &x, &y));
    EXPECT_NEAR(x, 30, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
    o.ids[0] = SEM_KIND_FREE;
    EXPECT_FALSE(semgui_outline_intersect(&o, 30, 20, 80, 20, &x, &y));
}

TEST_F(SemCanvas, SelectedListsTheObjectsOrRefuses)
{
    for (int i = 0; i < 4; ++i) box(SEM_KIND_BOX, 2000 + 5000 * i, 2000, 6000 + 5000 * i, 6000);
    finish();
    struct Case {
        const char *line;
        int rc;
        std::vector<int32_t> selection;
    } cases[] = {
        {"_sedi selected b 3 1", 0, {1, 3}},
        {"_sedi selected b", 0, {}},
        {"_sedi selected b 2 \"0\"", 0, {0, 2}},
        {"_sedi selected b 0 5", 125, {}},
        {"_sedi selected b 1 x", 125, {}},
        {"_sedi selected b -1", 125, {}},
        {"_sedi selected b 99999999999999999999", 125, {}},
        {"_sedi selected b 1.5", 125, {}},
    };
    for (const Case &c : cases) {
        sem_set_selection(dev, {2});
        std::string out;
        EXPECT_EQ(test_run_line(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(dev->sem.selection, c.selection) << c.line;
        EXPECT_EQ(kbd_ring_count(), 0) << c.line;
    }
    // Two nodes make a multiple selection; a connector does not count.
    sem_set_selection(dev, {0, 1});
    EXPECT_TRUE(sem_multiple_nodes_selected(dev));
    sem_set_selection(dev, {0, 9});
    EXPECT_FALSE(sem_multiple_nodes_selected(dev));
}

TEST_F(SemCanvas, ClearingTheSelectionSendsAnEmptyList)
{
    finish();
    gui_sem_clear_selection(dev, true);
    EXPECT_EQ(ring(), "");
    sem_set_selection(dev, {4});
    gui_sem_clear_selection(dev, true);
    EXPECT_EQ(ring(), "\xffkavu: sg__global.signal(\"b\", \"Selected\", `\"\"', \"select objects\")\r");
    EXPECT_TRUE(dev->sem.selection.empty());
}

TEST_F(SemCanvas, NewDiagramsJoinTheListOfNewGraphs)
{
    finish();
    gr_new_graph_list_start();
    gr_device *d2 = gr_open_device(0, 6, 4, 255, 255, 255, 100, 0, 3, "diagram2");
    ASSERT_NE(d2, nullptr);
    gr_close_current();
    EXPECT_EQ(gr_new_graph_list(), std::vector<std::string>({"diagram2"}));
    gr_new_graph_list_stop();
}

// The pixels of a row drawn in the selection colour RGB(79, 128, 255) over
// white, whole or smoothed at an edge (full blue, red below green).
int select_pixels(const std::vector<uint32_t> &img, int w, int row)
{
    int n = 0;
    for (int x = 0; x < w; ++x) {
        const uint32_t v = img[static_cast<size_t>(row) * w + x];
        const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        if (b == 0xFF && r < 0xE0 && r < g) ++n;
    }
    return n;
}

TEST_F(SemCanvas, SelectedObjectsAreReplayedAloneInTheSelectionColour)
{
    box(SEM_KIND_BOX, 2000, 2000, 10000, 10000);
    box(SEM_KIND_BOX, 16000, 2000, 24000, 10000);
    finish();
    const int w = 576, h = 384;
    std::vector<uint32_t> img(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
    auto *px = reinterpret_cast<unsigned char *>(img.data());
    ASSERT_TRUE(sem_paint_objects(dev, px, w, h, w * 4, {0}, 2, 0, 0));
    // The first box's top edge is drawn in RGB(79, 128, 255); the second
    // box is not drawn at all.
    const sem_draw_object *a = sem_object(dev, 0), *b = sem_object(dev, 1);
    const int top = static_cast<int>(a->bounds[1]);
    int row = -1;
    for (int y = top - 1; y <= top + 1; ++y)
        if (select_pixels(img, w, y) > 50) row = y;
    ASSERT_GE(row, 0);
    const int bl = static_cast<int>(b->bounds[0]);
    for (int x = bl; x < static_cast<int>(b->bounds[2]); ++x)
        EXPECT_EQ(img[static_cast<size_t>(row) * w + x], 0xFFFFFFFFu) << x;
    // Moving by (0, 30) draws the edge 30 rows lower and leaves its place.
    std::fill(img.begin(), img.end(), 0xFFFFFFFFu);
    ASSERT_TRUE(sem_paint_objects(dev, px, w, h, w * 4, {0}, 4, 0, 30));
    EXPECT_EQ(select_pixels(img, w, row), 0);
    EXPECT_GT(select_pixels(img, w, row + 30), 50);
    // The device draws as before afterwards.
    EXPECT_EQ(dev->scr->highlight_mode, 0);
    EXPECT_EQ(sem_object_count(dev), 2);
}

TEST_F(SemCanvas, AReplayPlacesThePageAtTheZoomAndCollectsTheObjectsAfresh)
{
    box(SEM_KIND_BOX, 2000, 2000, 10000, 10000);
    finish();
    dev->sem.zoom = 200;
    dev->sem.page_origin[0] = -10;
    dev->sem.page_origin[1] = -20;
    ASSERT_TRUE(gr_backbuffer(dev, 300, 200));
    gr_render_pumped(dev, 0, 0);
    // 6 by 4 inches at 96 dots and 200 percent, shifted by the scroll; the
    // buffer keeps the client's size.
    EXPECT_EQ(dev->scr_draw_rect[0], -10);
    EXPECT_EQ(dev->scr_draw_rect[1], -20);
    EXPECT_EQ(dev->scr_draw_rect[2], -10 + 1152);
    EXPECT_EQ(dev->scr_draw_rect[3], -20 + 768);
    unsigned char *data = nullptr;
    int bw = 0, bh = 0, stride = 0;
    ASSERT_TRUE(gr_backbuffer_pixels(dev, &data, &bw, &bh, &stride));
    EXPECT_EQ(bw, 300);
    EXPECT_EQ(bh, 200);
    EXPECT_EQ(sem_object_count(dev), 1);
    gr_render_pumped(dev, 0, 0);
    EXPECT_EQ(sem_object_count(dev), 1);
    // The object lies where the mapping puts it.
    EXPECT_NEAR(sem_object(dev, 0)->bounds[0], px(dev, 2000), 1.5);
}

}  // namespace
