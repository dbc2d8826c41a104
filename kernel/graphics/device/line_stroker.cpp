// The line stroker.
#include "kernel/graphics/device/line_stroker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/graphics/device/gr_map.h"
#include "kernel/graphics/gdi/gdi_draw.h"

namespace {

// Whole units, held within int for coordinates far off the page.
int32_t stroker_round(double v) { return gr_whole_units(std::floor(v + 0.5)); }

// A mapped point, held within 2^29 units (thousands of pages) of the origin
// so that every distance between two points fits in int.
int32_t stroker_on_plane(double v)
{
    constexpr int32_t far = 1 << 29;
    // Two points then differ by at most 2^30 on an axis, so their distance is at most about
    // 1.52e9, under the int32_t limit of about 2.15e9.
    return std::clamp(stroker_round(v), -far, far);
}

// Boundary k of the pattern.
int32_t B(const line_stroker *s, int k) { return k <= s->pattern[0] && k < STROKER_PATTERN ? s->pattern[1 + k] : 0; }

// The point at rem / L of the way from (px, py) to (tx, ty).
void stroker_along(int32_t px, int32_t py, int32_t tx, int32_t ty, int32_t rem, int32_t L, int32_t *ex,
                   int32_t *ey)
{
    if (L == 0) {
        *ex = tx;
        *ey = ty;
        return;
    }
    const double f = static_cast<double>(rem) / L;
    *ex = gr_whole_units(px + std::floor((static_cast<double>(tx) - px) * f + 0.5));
    *ey = gr_whole_units(py + std::floor((static_cast<double>(ty) - py) * f + 0.5));
}

}  // namespace

void axis_scale_init(line_stroker *s, const int32_t *pattern, double ylo, double yhi, double xhi)
{
    // Clears the callbacks and ctx too, so the owner sets them after this call.
    std::memset(s, 0, sizeof *s);
    // The range may run backwards: ylo 31988 and yhi 0 give a scale of about -2.032 and an offset
    // of 65000, so row 31988 maps to 0 and row 0 to 65000. An empty range gets scale 0.
    s->yscale = yhi != ylo ? 65000.0 / (yhi - ylo) : 0;
    s->yoffset = -ylo * s->yscale;
    s->yunit = s->yscale != 0 ? 1 / s->yscale : 0;
    s->xscale = xhi != 0 ? 65000.0 / xhi : 0;
    s->xoffset = 0;
    s->xunit = s->xscale != 0 ? 1 / s->xscale : 0;
    // A count of 0 or out of range leaves the zeroed pattern, a solid line; the largest count, 19,
    // copies 21 entries and fills the array.
    if (pattern && pattern[0] > 0 && pattern[0] < STROKER_PATTERN) {
        std::memcpy(s->pattern, pattern, sizeof(int32_t) * static_cast<size_t>(pattern[0] + 2));
    }
}

void dash_pattern_parse(line_stroker *s, const char *text)
{
    int32_t pat[1 + STROKER_PATTERN] = {0};
    int32_t *b = pat + 1;   // b[0] = 0 stays
    int used = 0;           // boundaries b[1..used]
    int32_t g1 = 0;
    bool solid = !text || !*text || std::strcmp(text, "l") == 0;
    bool capped = false;
    for (const char *p = text; !solid && p && *p; ++p) {
        int32_t dash = 0, gap = 0;
        switch (*p) {
        case 'l': dash = 3000; gap = 0; break;
        case '_': dash = 2400; gap = 300; break;
        case '-': dash = 900; gap = 200; break;
        case '.': dash = 150; gap = 175; break;
        case '#':
            if (used > 0) b[used] += 300;
            continue;
        default: solid = true; continue;
        }
        if (used == 0) {
            b[1] = dash;
            b[2] = dash + gap;
            g1 = gap;
            used = 2;
            continue;
        }
        // Nine dashes fill 18 boundaries; a tenth dash symbol ends the parse, and the closing 0
        // replaces the ninth dash's gap.
        if (used >= 18) {
            b[used] = 0;
            capped = true;
            break;
        }
        // The gap between two dashes is the sum of both symbols' gaps. "-." starts as 900, 1100
        // and becomes 900, 1275, 1425, 1600; the first gap, added after the loop, makes the last
        // 1800, so both gaps are 375.
        b[used] += gap;
        b[used + 1] = b[used] + dash;
        b[used + 2] = b[used + 1] + gap;
        used += 2;
    }
    if (solid || used == 0) {
        pat[0] = 0;
    } else if (capped) {
        pat[0] = used;
    } else {
        b[used] += g1;
        // A last gap of no length, as in "ll", is replaced by the closing 0.
        if (b[used] == b[used - 1] || used >= 19) {
            b[used] = 0;
            pat[0] = used;
        } else {
            b[used + 1] = 0;
            pat[0] = used + 1;
        }
    }
    axis_scale_init(s, pat, 31988, 0, 32000);
}

int32_t stroker_seglen(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    return stroker_round(std::sqrt(dx * dx + dy * dy));
}

void stroker_emit(line_stroker *s, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const double ax = (x1 - s->xoffset) * s->xunit, ay = (y1 - s->yoffset) * s->yunit;
    const double bx = (x2 - s->xoffset) * s->xunit, by = (y2 - s->yoffset) * s->yunit;
    if (s->seg_cb) {
        s->seg_cb(s->ctx, stroker_round(ax), stroker_round(ay), stroker_round(bx), stroker_round(by));
    } else if (!s->move_cb && !s->line_cb) {
        gdi_line_xy(ax, ay, bx, by);
    }
}

void dash_lineto(line_stroker *s, double y, double x)
{
    // Solid lines keep last_x and last_y in the caller's units, the dashed walk in stroker units,
    // so the pattern must not change in the middle of a line. The first point's move is held back
    // until a second point comes, so a lone point draws nothing.
    if (s->pattern[0] == 0) {
        if (s->pen == 0) {
            s->last_x = gr_whole_units(x);
            s->last_y = gr_whole_units(y);
            s->pen = 1;
            return;
        }
        if (s->pen == 1) {
            if (s->move_cb) s->move_cb(s->ctx, s->last_x, s->last_y);
            else if (!s->line_cb && !s->seg_cb) gdi_moveto_xy(s->last_x, s->last_y);
            s->pen = 2;
        }
        if (s->line_cb) s->line_cb(s->ctx, x, y);
        else if (!s->move_cb && !s->seg_cb) gdi_lineto_xy(x, y);
        s->last_x = gr_whole_units(x);
        s->last_y = gr_whole_units(y);
        return;
    }
    const int32_t X = stroker_on_plane(x * s->xscale + s->xoffset);
    const int32_t Y = stroker_on_plane(y * s->yscale + s->yoffset);
    if (s->pen == 0) {
        s->last_x = X;
        s->last_y = Y;
        s->pen = 1;
        return;
    }
    // A first boundary of 0 would make the loop below wrap for ever without moving.
    if (B(s, 1) <= 0) return;
    int32_t px = s->last_x, py = s->last_y;
    int32_t L = stroker_seglen(px, py, X, Y);
    int i = s->dash_index;
    int32_t r = s->dash_pos;
    // Interval i runs from boundary i to i + 1, dashes at even i and gaps at odd i; r is the
    // position in the pattern and L the length still to cover. With boundaries 150, 500, 0 and a
    // first segment of 400, it draws 150, skips 250 and leaves dash_index 1 and dash_pos 400, so
    // the next segment begins with 100 of gap.
    for (;;) {
        if ((i > 0 && B(s, i) == 0) || B(s, i + 1) == 0) {
            i = 0;
            r = 0;
        }
        // A boundary below the position reached (a pattern that goes back)
        // is an interval of no length: the walk only ever moves forward.
        const int64_t ahead = std::max<int64_t>(static_cast<int64_t>(B(s, i + 1)) - r, 0);
        const int32_t rem = static_cast<int32_t>(std::min<int64_t>(ahead, INT32_MAX));
        if (rem > L) {
            if (i % 2 == 0) {
                stroker_emit(s, px, py, X, Y);
                s->pen = 2;
            }
            break;
        }
        int32_t ex, ey;
        stroker_along(px, py, X, Y, rem, L, &ex, &ey);
        if (i % 2 == 0) {
            stroker_emit(s, px, py, ex, ey);
            s->pen = 2;
        }
        px = ex;
        py = ey;
        // Measured again from the rounded point, so rounding errors do not add up.
        L = stroker_seglen(ex, ey, X, Y);
        r = std::max(r, B(s, i + 1));
        ++i;
    }
    s->dash_pos = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(r) + L, INT32_MAX));
    s->dash_index = i;
    s->last_x = X;
    s->last_y = Y;
}
