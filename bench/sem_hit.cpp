// Benchmark of the builder canvas's hit tests: semgui_object_at over a
// diagram of 2,000 objects (1,000 boxes and ellipses on a grid, 1,000
// straight paths between neighbours) at 1,000 random points, against a hand
// loop that only tests the padded bounds from the topmost object down; and a
// rubber band over the whole page against the hand loop collecting every
// object whose padded bounds lie inside it. Targets: the median point query
// under 1 ms and the 1,000 queries at most 20 times the hand loop; the band
// at most twice its hand loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_sem_diagram.h"
#include "bench/bench_util.h"
#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/settings/set_cmd.h"

namespace {

constexpr int POINTS = 1000;

// The hand loop: the topmost object whose padded bounds hold the point.
int hand_point(const std::vector<sem_draw_object *> &objs, int x, int y)
{
    for (size_t i = objs.size(); i-- > 0;) {
        const float *b = objs[i]->hit;
        if (x + 2 > b[0] && x - 1 < b[2] && y + 2 > b[1] && y - 1 < b[3]) return objs[i]->number;
    }
    return -1;
}

std::vector<int32_t> hand_band(const std::vector<sem_draw_object *> &objs, const int32_t q[4])
{
    std::vector<int32_t> out;
    for (size_t i = objs.size(); i-- > 0;) {
        const float *b = objs[i]->hit;
        if (b[0] >= q[0] && b[2] <= q[2] && b[1] >= q[1] && b[3] <= q[3]) out.push_back(objs[i]->number);
    }
    return out;
}

}  // namespace

int main()
{
    if (tempfiles.dir.empty() && temp_dir_make()) return 1;
    set_shared.graphics = 1;
    bench_print_load();
    gr_device *dev = bench_sem_diagram();
    if (!dev || sem_object_count(dev) != 2000) {
        std::printf("the diagram was not drawn (%d objects)\n", dev ? sem_object_count(dev) : 0);
        return 1;
    }
    const std::vector<sem_draw_object *> &objs = dev->scr->objects;
    std::vector<int> xs(POINTS), ys(POINTS);
    bench_uniform u;
    for (int i = 0; i < POINTS; ++i) {
        xs[i] = static_cast<int>((u() + 0.5) * 1920);
        ys[i] = static_cast<int>((u() + 0.5) * 1200);
    }
    std::vector<double> each(POINTS);
    int found = 0;
    const double t_ours = best_time(5, [&] {
        found = 0;
        for (int i = 0; i < POINTS; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            found += semgui_object_at(dev, xs[i], ys[i]) >= 0;
            each[i] = seconds_since(t0);
        }
    });
    int hand_found = 0;
    const double t_hand = best_time(5, [&] {
        hand_found = 0;
        for (int i = 0; i < POINTS; ++i) hand_found += hand_point(objs, xs[i], ys[i]) >= 0;
    });
    std::sort(each.begin(), each.end());
    std::printf("points on an object: %d (bounds alone: %d); median query %.1f us, slowest %.1f us\n", found,
                hand_found, each[POINTS / 2] * 1e6, each.back() * 1e6);
    print_ratio("semgui_object_at, 1,000 points", t_ours, t_hand, "hand loop over bounds");
    const int32_t page[4] = {0, 0, 1920, 1200};
    size_t band = 0, hand_n = 0;
    const double t_band = best_time(20, [&] { band = sem_objects_in_rect(dev, page).size(); });
    const double t_hband = best_time(20, [&] { hand_n = hand_band(objs, page).size(); });
    std::printf("band over the page: %zu objects (hand loop %zu)\n", band, hand_n);
    print_ratio("rubber band over the whole page", t_band, t_hband, "hand loop over bounds");
    const bool ok = each[POINTS / 2] < 1e-3 && t_ours <= 20 * t_hand && t_band <= 2 * t_hband;
    std::printf("%s\n", ok ? "targets met" : "targets missed");
    gr_device_free_all();
    temp_dir_remove();
    return 0;
}
