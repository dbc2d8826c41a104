// The screen device's queue of markers: the picture of a dense run of
// markers, drawn with the markers that cannot show left out, is the
// picture of every marker drawn in turn, pixel for pixel, for fills and
// outlines that let markers be left out and for those that do not.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <cstdint>
#include <vector>

#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/graphics/dlist/dl_opcodes.h"
#include "kernel/interp/core/parallel.h"

namespace {

struct queue_case {
    const char *name;
    int code, size;
    double width;      // outline, pixels
    int align;         // 0 inside, 1 centred, 2 outside
    int line[3], fill[3];
    int pattern;       // 9 solid, 99 none, 0-8 hatched
    int fill_opacity, line_opacity;
    bool aliased;
    bool many_left_out;   // whether the case lets covered markers be left out
};

const queue_case CASES[] = {
    // hollow black circles on white, the plot's default: left out where
    // the picture is already black
    {"hollow circles", 1, 166, 1, 0, {0, 0, 0}, {0, 0, 0}, 99, 100, 100, false, true},
    // opaque fills under another colour's outline: left out under later fills
    {"filled circles", 1, 300, 1, 1, {0, 0, 128}, {255, 200, 0}, 9, 100, 100, false, true},
    {"filled squares", 2, 250, 2, 1, {255, 0, 0}, {0, 128, 255}, 9, 100, 100, false, true},
    {"filled small squares", 13, 400, 3, 2, {0, 0, 0}, {255, 255, 0}, 9, 100, 100, false, true},
    {"filled small circles, outline inside", 14, 400, 4, 0, {0, 0, 0}, {90, 90, 90}, 9, 100, 100, false, true},
    {"black fills and outlines", 1, 200, 1, 1, {0, 0, 0}, {0, 0, 0}, 9, 100, 100, false, true},
    {"aliased filled circles", 1, 300, 1, 1, {255, 0, 0}, {0, 255, 0}, 9, 100, 100, true, true},
    {"hollow squares, no outline width", 2, 200, 0, 1, {0, 0, 0}, {0, 0, 0}, 99, 100, 100, false, true},
    // hatched fills: the markers are filled with the last solid colour
    {"hatched fills", 2, 300, 1, 1, {0, 0, 0}, {0, 0, 255}, 3, 100, 100, false, true},
    // under these only the markers beyond the page are left out
    {"dots", 1, 20, 1, 1, {0, 0, 0}, {0, 0, 0}, 99, 100, 100, false, false},
    {"half-opaque fills", 1, 300, 1, 1, {0, 0, 0}, {255, 0, 0}, 9, 50, 100, false, false},
    {"grey hollow circles", 1, 200, 1, 1, {128, 128, 128}, {0, 0, 0}, 99, 100, 100, false, false},
    {"half-opaque outlines", 1, 200, 2, 1, {0, 0, 0}, {0, 0, 0}, 99, 100, 50, false, false},
};

class ScrMarkerQueue : public ScrPage {
protected:
    void style(const queue_case &c)
    {
        pen(c.line[0], c.line[1], c.line[2], c.width, c.align);
        gr_set_u8_attr(dev, GR_ATTR_LINEOPACITY, c.line_opacity);
        gr_line_commit(dev);
        gr_set_u8_attr(dev, GR_ATTR_SHADEOPACITY, c.fill_opacity);
        shade(c.fill[0], c.fill[1], c.fill[2], c.pattern);
        gr_set_u8_attr(dev, GR_ATTR_ANTIALIAS, c.aliased ? 0 : 1);
        symbol(c.code, c.size);
    }
    // The page's pixels (the queue drawn first).
    std::vector<uint32_t> pixels()
    {
        scr_markers_flush(dev);
        d2d_enddraw(s->target);
        cairo_surface_t *img = image();
        const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        const int stride = cairo_image_surface_get_stride(img);
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        const uint8_t *data = cairo_image_surface_get_data(img);
        for (int y = 0; y < h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * w, data + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(w) * 4);
        d2d_begindraw(s->target);
        return out;
    }
    // n markers, most in a small dense patch, some across the page and a
    // few beyond its edges, then a line drawn over them.
    std::vector<uint32_t> draw(const queue_case &c, bool queue, int n)
    {
        s->cull_markers = queue ? 1 : 0;
        clear();
        style(c);
        uint64_t r = 12345;
        auto next = [&r](int m) {
            r = r * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<int>((r >> 33) % static_cast<uint64_t>(m));
        };
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 9)
                gr_point(dev, next(34000) - 1000, next(23333) - 1000);
            else
                gr_point(dev, 9000 + next(3000), 7000 + next(2000));
        }
        gr_line(dev, 0, 0, 32000, 21333);
        return pixels();
    }
    int64_t left_out() const { return s->markers_left_out; }
};

TEST_F(ScrMarkerQueue, TheQueuedPictureIsTheDrawnOne)
{
    for (const queue_case &c : CASES) {
        const std::vector<uint32_t> each = draw(c, false, 4000);
        const int64_t before = left_out();
        const std::vector<uint32_t> queued = draw(c, true, 4000);
        ASSERT_EQ(each.size(), queued.size());
        size_t diff = 0;
        for (size_t i = 0; i < each.size(); ++i) diff += each[i] != queued[i];
        EXPECT_EQ(diff, 0u) << c.name;
        if (c.many_left_out)
            EXPECT_GT(left_out() - before, 1000) << c.name;
        else
            EXPECT_LT(left_out() - before, 60) << c.name;
    }
}

TEST_F(ScrMarkerQueue, ASweepOfWeightedMarkers)
{
    // Markers sized by a weight (dots among them), laid left to right each
    // over the last ones: one run of the queue, whose boxes wholly of the
    // markers' colour change as each marker is drawn.
    const double weights[] = {1, 0.01, 2.5, 0.5, 0.0001, 4};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back({0.3 + i * 0.00003, 0.4 + (i * 7919 % 1000) / 40000.0, weights[i % 6]});
    make_serset(rows, 3);
    for (const queue_case &c : CASES) {
        std::vector<uint32_t> pictures[2];
        for (int queue = 0; queue < 2; ++queue) {
            s->cull_markers = static_cast<uint8_t>(queue);
            clear();
            style(c);
            gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);
            gr_set_double_attr(dev, GR_ATTR_YBETA, 21333);
            gr_serset_weighted(dev, serset_id, 0, 1, 2, 1.0);
            pictures[queue] = pixels();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << c.name;
    }
}

TEST_F(ScrMarkerQueue, ADotWherePixelsOfItsColourWerePaintedOver)
{
    // In one run: a square's thick black outline, a dot on it (left out:
    // already black), a square whose half-opaque fill covers that spot,
    // then a dot on the same spot again, which must be drawn.
    const queue_case c = {"squares and dots", 2, 400, 6, 1, {0, 0, 0}, {255, 255, 0}, 9, 50, 100, false, false};
    gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);
    gr_set_double_attr(dev, GR_ATTR_YBETA, 21333);
    // The middle of the outline, which lies outside the square's box.
    const double per_unit = scr_px(dev, gr_map_x(dev, 1)) - scr_px(dev, gr_map_x(dev, 0));
    const double edge = 0.5 + (scr_pixel_size(dev, c.size) + c.width / 2) / per_unit;
    make_serset({{0.5, 0.5, 1}, {edge, 0.5, 0.0001}, {edge, 0.5, 1}, {edge, 0.5, 0.0001}}, 3);
    std::vector<uint32_t> pictures[2];
    for (int queue = 0; queue < 2; ++queue) {
        s->cull_markers = static_cast<uint8_t>(queue);
        clear();
        style(c);
        const int64_t before = left_out();
        gr_serset_weighted(dev, serset_id, 0, 1, 2, 1.0);
        pictures[queue] = pixels();
        if (queue) EXPECT_EQ(left_out() - before, 1);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

// Styles whose markers reach far beyond their centres or are cut by the
// band edges in other ways than the plot's: thick outlines on either side
// of the shape, large half-opaque discs, aliased hollow squares.
const queue_case BAND_CASES[] = {
    {"thick outlines outside", 1, 260, 5, 2, {0, 0, 0}, {255, 255, 255}, 99, 100, 100, false, false},
    {"thick half-opaque outlines inside", 14, 500, 7, 0, {0, 90, 0}, {0, 0, 0}, 99, 100, 60, false, false},
    {"thin outlines", 4, 220, 0.3, 1, {0, 0, 0}, {0, 0, 0}, 99, 100, 100, false, false},
    {"large half-opaque discs", 1, 900, 2, 1, {200, 0, 0}, {0, 0, 255}, 9, 40, 100, false, false},
    {"aliased hollow squares", 13, 350, 3, 1, {0, 0, 0}, {0, 0, 0}, 99, 100, 100, true, false},
};

TEST_F(ScrMarkerQueue, BandsOnThreadsDrawTheSerialPicture)
{
    // Random sets of markers of random sizes (dots among them), half in a
    // dense patch, the rest over the page and beyond its edges, so that
    // many straddle the edges between bands: drawn with the queue on
    // several threads, each band of rows on its own, the picture is the
    // one drawing each marker in turn gives, pixel for pixel.
    const int32_t procs = par_processors();
    std::vector<queue_case> cases(std::begin(CASES), std::end(CASES));
    cases.insert(cases.end(), std::begin(BAND_CASES), std::end(BAND_CASES));
    uint64_t seed = 99;
    auto uniform = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (const queue_case &c : cases) {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 6000; ++i) {
            const bool dense = i % 2 == 0;
            const double x = dense ? 0.4 + 0.15 * uniform() : 1.2 * uniform() - 0.1;
            const double y = dense ? 0.3 + 0.3 * uniform() : 1.2 * uniform() - 0.1;
            const double u = uniform();
            rows.push_back({x, y, u < 0.1 ? 0.0001 : 6 * u * u});
        }
        make_serset(rows, 3);
        auto picture = [&](int queue, int processors) {
            par_set_processors(processors);
            s->cull_markers = static_cast<uint8_t>(queue);
            clear();
            style(c);
            gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);
            gr_set_double_attr(dev, GR_ATTR_YBETA, 21333);
            gr_serset_weighted(dev, serset_id, 0, 1, 2, 1.0);
            return pixels();
        };
        const std::vector<uint32_t> each = picture(0, 1);
        for (int processors : {2, 3, 8}) {
            const std::vector<uint32_t> banded = picture(1, processors);
            ASSERT_EQ(banded.size(), each.size());
            size_t diff = 0;
            for (size_t i = 0; i < each.size(); ++i) diff += each[i] != banded[i];
            EXPECT_EQ(diff, 0u) << c.name << " at " << processors << " processors";
        }
    }
    par_set_processors(procs);
}

TEST_F(ScrMarkerQueue, SersetScattersAndTheCurrentPoint)
{
    // The markers of a serset scatter are queued too; the current point is
    // the last marker's, the picture the one drawn marker by marker.
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back({0.3 + (i * 37 % 1000) / 10000.0, 0.4 + (i * 91 % 1000) / 10000.0});
    rows.push_back({0.9, 0.1});
    make_serset(rows, 2);
    const queue_case &c = CASES[1];
    std::vector<uint32_t> pictures[2];
    for (int queue = 0; queue < 2; ++queue) {
        s->cull_markers = static_cast<uint8_t>(queue);
        clear();
        style(c);
        gr_set_double_attr(dev, GR_ATTR_XBETA, 32000);
        gr_set_double_attr(dev, GR_ATTR_YBETA, 21333);
        gr_serset_points(dev, serset_id, 0, 1);
        gr_moveto(dev, 100, 100);
        pictures[queue] = pixels();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // A marker after a move puts the current point at the marker.
    s->cull_markers = 1;
    gr_point(dev, 5000, 6000);
    EXPECT_EQ(dev->pend.cur_x, 5000);
    EXPECT_EQ(dev->pend.cur_y, 6000);
}

}  // namespace
