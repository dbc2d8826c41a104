// The pixel size of a PNG or TIFF export: the options, the drawing's
// proportions and the saved Graph window's diagonal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernel/graphics/export/bitmap_export.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

TEST(BitmapSize, OptionsProportionsAndTheWindowDiagonal)
{
    const struct {
        int32_t w_opt, h_opt;
        double xs, ys;
        int32_t win_w, win_h;
        int64_t w, h;
    } rows[] = {
        {-1, 300, 6, 4, 600, 450, 450, 300},   // height alone: the drawing's aspect, halves up
        {300, -1, 6, 4, 600, 450, 300, 200},
        {-1, -1, 6, 4, 600, 450, 624, 416},    // the window's diagonal 750
        {-1, -1, 6, 4, 800, 600, 832, 554},
        {200, 100, 6, 4, 600, 450, 200, 100},  // both: the box itself
        {0, 300, 6, 4, 600, 450, 0, 300},      // a zero takes part in neither rule
        {-1, 7, 3, 7, 600, 450, 3, 7},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.w_opt) + " " + std::to_string(r.h_opt));
        int64_t w = 0, h = 0;
        bitmap_picture_size(r.w_opt, r.h_opt, r.xs, r.ys, r.win_w, r.win_h, &w, &h);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
    }
}

// The saved placement is read from the settings file: its sides are 16-bit
// differences of whatever numbers the file holds, never an overflow.
TEST(BitmapSize, SavedWindowSides)
{
    const struct {
        const char *placement;
        int32_t w, h;
    } rows[] = {
        {"10 20 610 470", 600, 450},
        {"10,20,610,470", 600, 450},
        {"-2147483648 0 2147483647 2", -1, 2},
        {"9223372036854775807 0 -9223372036854775807 70000", 2, 4464},
        {"0 0 40000 450", -25536, 450},
        {"1 2 3", 600, 450},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.placement);
        ASSERT_FALSE(winpref_set("GraphWindow", "Placement", r.placement));
        int32_t w = 0, h = 0;
        bitmap_graph_window_size(&w, &h);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
    }
    winpref_delete("GraphWindow", "Placement");
}

}  // namespace
