// The walks the export devices share over a serset's points: a point whose
// device unit lies beyond 32 bits (a stream's minimum and maximum, taken as
// stored, may lie about its values; a box may be as wide as 32 bits hold)
// is not marked, and a box of the whole range maps without overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/graphics/export/gr_serset_walk.h"
#include "kernel/graphics/serset/serset_store.h"

namespace {

// Serset of two double variables with the rows given, left current.
int make_serset(const std::vector<std::pair<double, double>> &rows)
{
    serset_drop_all();
    serset_header_clear();
    serset_add_var("a", "%9.0g", ST_DOUBLE);
    serset_add_var("b", "%9.0g", ST_DOUBLE);
    if (serset_new() != 0) return -1;
    for (const auto &r : rows) {
        char *rec = serset_append();
        serset_put_value(rec, 0, r.first);
        serset_put_value(rec, 1, r.second);
    }
    serset_fix_empty_max();
    return serset_sys.current;
}

std::vector<std::pair<int32_t, int32_t>> cloud(int id, const int32_t box[4])
{
    std::vector<std::pair<int32_t, int32_t>> marks;
    gr_walk_pointcloud(id, 0, 1, box, [&](int32_t x, int32_t y) { marks.emplace_back(x, y); });
    return marks;
}

TEST(GrSersetWalk, PointCloudUnitsBeyondThirtyTwoBitsAreNotMarked)
{
    struct cloud_case {
        const char *what;
        double lie_min, lie_max;   // the header's minimum and maximum of a (-1: as made)
        int32_t box[4];
        std::vector<std::pair<int32_t, int32_t>> marks;
    };
    const double as_made = -1;
    const cloud_case cases[] = {
        {"a plain box", as_made, as_made, {0, 0, 1000, 2000}, {{0, 0}, {1000, 500}, {2000, 1000}}},
        {"a box as wide as 32 bits hold", as_made, as_made, {-2000000000, -2000000000, 2000000000, 2000000000},
         {{-2000000000, -2000000000}, {0, 0}, {2000000000, 2000000000}}},
        // a's stored spread is a billionth of its values': its points map
        // a billion boxes away, and only the one at the minimum is marked
        {"a minimum and maximum that lie", 0, 2e-9, {0, 0, 1000, 2000}, {{0, 0}}},
    };
    for (const cloud_case &c : cases) {
        const int id = make_serset({{0, 0}, {1, 1}, {2, 2}});
        ASSERT_GE(id, 0);
        if (c.lie_min != as_made) {
            serset_sys.hdr.min[0] = c.lie_min;
            serset_sys.hdr.max[0] = c.lie_max;
        }
        EXPECT_EQ(cloud(id, c.box), c.marks) << c.what;
    }
    serset_drop_all();
}

}  // namespace
