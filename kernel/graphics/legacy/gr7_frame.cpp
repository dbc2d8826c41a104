// Band layout of the version-7 plot frame, the by-graph grid and text in
// bands, all in integer legacy page units (y grows downwards).
#include "kernel/graphics/legacy/gr7_frame.h"

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/settings/creturn_settings.h"

namespace {

// Text scale as a whole percentage: the setting is truncated, and anything below 1 falls back to
// 100, so sizes never scale to zero and divisions by the result are defined.
int32_t gr7_textsize()
{
    const int t = static_cast<int>(setv.textsize);
    return t >= 1 ? t : 100;
}

std::string gr7_trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(' ');
    // A string of blanks only must leave here, since substr would throw on a start of npos. Tabs
    // are not stripped.
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

gr7_region gr7_standard_region()
{
    gr7_region r;
    r.top = 0;
    r.left = 0;
    r.bottom = 22376;
    r.right = GR7_COLS;
    const int32_t t = gr7_textsize();
    r.text_h = gr7_near(t, 46126, 5000);
    r.text_w = gr7_near(t, 64000, 14400);
    r.orient = 0;
    return r;
}

// Run this before setting presence, band sizes or a label width; it wipes them all.
void gr7_frame_reset(gr7_frame *f)
{
    *f = gr7_frame{};
    f->label_width = 8;
}

// Splits a strip off one side; band and rest inherit the region's text sizes and orientation. A
// thickness of 0 gives an empty band on the edge and leaves rest equal to region.
void gr7_cut_band(const gr7_region &region, int side, int32_t thickness, gr7_region *band, gr7_region *rest)
{
    // Both results are built in locals because gr7_frame_layout passes the same object as region
    // and rest.
    gr7_region b = region, r = region;
    switch (side) {
    case GR7_TOP:
        b.bottom = region.top + thickness;
        r.top = region.top + thickness;
        break;
    case GR7_LEFT:
        b.right = region.left + thickness;
        r.left = region.left + thickness;
        break;
    case GR7_BOTTOM:
        b.top = region.bottom - thickness;
        r.bottom = region.bottom - thickness;
        break;
    default:
        b.left = region.right - thickness;
        r.right = region.right - thickness;
        break;
    }
    *band = b;
    if (rest) *rest = r;
}

// Peels up to five bands off each side, band 0 outermost, with w as the space still left. Absent
// bands are cut too, with zero thickness and text size, so every entry of f->band is set.
void gr7_frame_layout(const gr7_region &region, gr7_frame *f)
{
    gr7_region w = region;
    const int32_t t = gr7_textsize();
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 5; ++k) {
            int32_t thick = 0, gap = 0, s = 0, orient = 0;
            if (f->present[side][k]) {
                s = f->band_size[side][k];
                if (s == 0) s = k == 0 ? (side == GR7_BOTTOM ? 100 : 70) : k == 4 ? 45 : 70;
                // Dividing by the text scale cancels the scale already in a standard region's text
                // height: at 200 a size of 70 becomes 35 of a doubled height, so bands 3 and 4
                // keep their size.
                if (k == 3 || k == 4) s = gr7_near(s, 100, t);
                // Band 2 at the left and right holds horizontal text, so its thickness comes from
                // a character count: text_w 500 at size 70 gives cw 350, and 8 characters take 132
                // * 2800 / 100 = 3696 units.
                if (k == 2 && (side == GR7_LEFT || side == GR7_RIGHT)) {
                    const int32_t cw = gr7_near(w.text_w, s, 100);
                    thick = gr7_near(132, static_cast<int64_t>(f->label_width) * cw, 100);
                    gap = cw;
                    orient = 0;
                } else {
                    thick = gr7_near(w.text_h, s, 100);
                    gap = k == 4 ? 0 : gr7_near(thick, 40, 100);
                    orient = side == GR7_LEFT || side == GR7_RIGHT ? 1 : 0;
                }
            }
            gr7_region &b = f->band[side][k];
            gr7_cut_band(w, side, thick, &b, &w);
            // The gap comes off the remaining space, not the band, so it separates this band from
            // the next one inwards.
            switch (side) {
            case GR7_TOP: w.top += gap; break;
            case GR7_LEFT: w.left += gap; break;
            case GR7_BOTTOM: w.bottom -= gap; break;
            default: w.right -= gap; break;
            }
            // The cut copied w's unscaled text size. Only the band is scaled; w keeps the page's
            // size, so percentages don't compound from band to band.
            b.text_h = gr7_near(w.text_h, s, 100);
            b.text_w = gr7_near(w.text_w, s, 100);
            b.orient = orient;
        }
    // Bands cut early are longer than the final plot box. Once w is final, they are trimmed to its
    // extent so they line up with the plot.
    for (int k = 0; k < 5; ++k) {
        for (int side : {GR7_TOP, GR7_BOTTOM}) {
            f->band[side][k].left = w.left;
            f->band[side][k].right = w.right;
        }
        for (int side : {GR7_LEFT, GR7_RIGHT}) {
            f->band[side][k].top = w.top;
            f->band[side][k].bottom = w.bottom;
        }
    }
    // The outermost bottom band is the exception and spans the full region width.
    f->band[GR7_BOTTOM][0].left = region.left;
    f->band[GR7_BOTTOM][0].right = region.right;
    f->inner = w;
    // The margin is 2 percent of the width and is used vertically as well; a region 32000 wide
    // gives 640 on every side.
    const int32_t m = gr7_near(2, region.right - region.left, 100);
    f->data = w;
    f->data.top += m;
    f->data.left += m;
    f->data.bottom -= m;
    f->data.right -= m;
}

namespace {

// Position p (1-based) on a grid of the given number of columns, with cell
// divisor d.
gr7_region gr7_grid_cell(int p, int columns, int d, const gr7_region &page)
{
    // Zero-based row and one-based column: position 5 with 3 columns gives r = 1 and k = 2.
    const int r = (p - 1) / columns;
    const int k = p - r * columns;
    const int64_t W = page.right - page.left, H = page.bottom - page.top;
    gr7_region c = page;
    // Edges are computed from the page origin, not from a cell size, so neighbouring cells share
    // identical edges; gr7_by_cell compares them for equality.
    c.left = page.left + gr7_near(k - 1, W, d);
    c.right = page.left + gr7_near(k, W, d);
    c.top = page.top + gr7_near(r, H, d);
    c.bottom = page.top + gr7_near(r + 1, H, d);
    if (d == 2) {
        c.text_h = gr7_near(3, page.text_h, 4);
        c.text_w = gr7_near(3, page.text_w, 4);
    } else if (d > 2) {
        c.text_h = gr7_near(2, page.text_h, d);
        c.text_w = gr7_near(2, page.text_w, d);
    }
    return c;
}

// Uses the smallest square grid that holds the groups; a total, when present, is the last index
// and takes the bottom right cell.
gr7_region gr7_place(int index, int count, bool with_total, const gr7_region &page)
{
    const int c = with_total ? count - 1 : count;
    int e = 1;
    while (e * e < c) ++e;
    if (!with_total) return gr7_grid_cell(index, e, e, page);
    const bool total = index == count;
    // The groups fill their square, so the total needs a larger grid: with 4 groups, e = 2, the
    // groups keep two columns at one third of the page each, and the total goes to position 9 of 3
    // by 3.
    if (c == e * e) {
        if (total) return gr7_grid_cell((e + 1) * (e + 1), e + 1, e + 1, page);
        return gr7_grid_cell(index, e, e + 1, page);
    }
    return gr7_grid_cell(total ? e * e : index, e, e, page);
}

}  // namespace

// A side stays outer unless another occupied cell lies beyond it in the same row or column. With 3
// graphs on a 2 by 2 grid, cell 2 has nothing below it and keeps its bottom side outer.
void gr7_by_cell(int index, int count, bool with_total, const gr7_region &page, gr7_region *cell, bool outer[4])
{
    *cell = gr7_place(index, count, with_total, page);
    for (int s = 0; s < 4; ++s) outer[s] = true;
    for (int j = 1; j <= count; ++j) {
        if (j == index) continue;
        const gr7_region o = gr7_place(j, count, with_total, page);
        const bool same_col = o.left == cell->left && o.right == cell->right;
        const bool same_row = o.top == cell->top && o.bottom == cell->bottom;
        if (same_col && o.bottom <= cell->top) outer[GR7_TOP] = false;
        if (same_col && o.top >= cell->bottom) outer[GR7_BOTTOM] = false;
        if (same_row && o.right <= cell->left) outer[GR7_LEFT] = false;
        if (same_row && o.left >= cell->right) outer[GR7_RIGHT] = false;
    }
}

void gr7_band_text(const gr7_region &band, const std::string &text, int alignment)
{
    int32_t x, y;
    if (band.orient == 0) {
        x = alignment < 0 ? band.left : alignment > 0 ? band.right : band.left / 2 + band.right / 2;
        y = band.bottom - gr7_near(215, band.text_h, 1000);
        gr7_legacy.font_h = band.text_h;
        gr7_legacy.font_w = band.text_w;
    } else {
        // Rotated text runs upwards, so a negative alignment starts at the band's bottom; font
        // height and width swap roles below.
        y = alignment < 0 ? band.bottom : alignment > 0 ? band.top : band.bottom / 2 + band.top / 2;
        x = band.right - gr7_near(215, band.text_h, 1000);
        gr7_legacy.font_h = band.text_w;
        gr7_legacy.font_w = band.text_h;
    }
    gr7_text(text, y, x, band.orient, alignment);
}

void gr7_axis_label_text(const gr7_region &band, int32_t position, int mode, const std::string &raw)
{
    gr_device *dev = gr_current;
    if (!dev) return;
    const std::string text = gr7_trim(raw);
    gr7_legacy.font_h = band.text_h;
    gr7_legacy.font_w = band.text_w;
    int32_t x = 0, y = 0;
    int halign = -1;
    if (mode == -1) {
        x = band.left;
        // Position is the label's centre on the axis; half a text height moves y down to the
        // bottom of the text.
        y = position + band.text_h / 2;
        halign = 0;
    } else if (mode == 1) {
        x = band.right;
        y = position + band.text_h / 2;
        halign = 2;
    } else if (mode == 0) {
        y = band.bottom - gr7_near(215, band.text_h, 1000);
        x = position;
        halign = 1;
        // A centred label that would pass the right edge is right-aligned to it instead: width
        // 3000 at position 31000 in a band ending at 32000 needs 1500 but has 1000.
        if (gr7_text_width(text) / 2 > band.right - position) {
            x = band.right;
            halign = 2;
        }
    }
    gr_set_u8_attr(dev, GR_ATTR_TEXTVALIGN, 2);
    if (halign >= 0) gr_set_u8_attr(dev, GR_ATTR_TEXTHALIGN, halign);
    gr_set_i16_attr(dev, GR_ATTR_TEXTANGLE, 0);
    gr_set_double_attr(dev, GR_ATTR_TEXTSIZE, band.text_h * 1.2 * dev->st.ysize * 72 / GR7_ROWS);
    gr_text_change(dev);
    gr_text_at(x, y, text, false);
}

// gbox is input when bbox is set and output otherwise; the recorded box then ends at GR7_ROWS,
// whereas the returned page keeps the standard region's bottom.
gr7_region gr7_plot_page(bool bbox, gr7_box_rec *gbox)
{
    gr7_region page = gr7_standard_region();
    if (bbox)
        page = gr7_region{gbox->top, gbox->left, gbox->bottom, gbox->right, gbox->size1, gbox->size2, gbox->flag};
    else
        *gbox = gr7_box_rec{0, 0, GR7_ROWS, GR7_COLS, page.text_h, page.text_w, 0};
    return page;
}

// Slots hold two titles per side, in the order of sides. Presence is only switched on here, so the
// frame must be reset first and laid out afterwards.
void gr7_frame_titles(gr7_frame *f, const std::string *slot)
{
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b)
            if (!slot[2 * s + b].empty()) f->present[sides[s]][b] = 1;
}

// Needs a frame laid out with the same slots; top titles are left-aligned, the others centred.
void gr7_frame_draw_titles(const gr7_frame &f, const std::string *slot)
{
    static const int sides[4] = {GR7_TOP, GR7_LEFT, GR7_BOTTOM, GR7_RIGHT};
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 2; ++b)
            if (!slot[2 * s + b].empty())
                gr7_band_text(f.band[sides[s]][b], slot[2 * s + b], sides[s] == GR7_TOP ? -1 : 0);
}

void gr7_legend_layout(const gr7_region &page, const std::string *title_slots, gr7_frame *f, gr7_region *area,
                       gr7_region *legend)
{
    gr7_frame_reset(f);
    gr7_frame_titles(f, title_slots);
    gr7_frame_layout(page, f);
    gr7_region data = f->data;
    data.left = f->inner.left;
    data.right = f->inner.right;
    const int32_t W = data.right - data.left;
    // The legend takes about 33 percent of the width, and the plot stops 4 percent short of it:
    // with left 0 and W 10000, r1 is 6700 and the area ends at 6432.
    const int32_t r1 = data.right - (W * 66 / 100 + 1) / 2;
    *area = data;
    *legend = data;
    area->right = r1 - (r1 - data.left) / 25;
    legend->left = r1;
    legend->text_h = (f->inner.text_h * 140 / 100 + 1) / 2;
    legend->text_w = (f->inner.text_w * 140 / 100 + 1) / 2;
}

// Lays out a temporary frame with one top band and returns its data box, margin included; the band
// is reserved even for an empty title.
gr7_region gr7_titled_cell(const gr7_region &cell, int32_t band_size, const std::string &title)
{
    gr7_frame cf;
    gr7_frame_reset(&cf);
    cf.label_width = 8;
    cf.present[GR7_TOP][1] = 1;
    cf.band_size[GR7_TOP][1] = band_size;
    gr7_frame_layout(cell, &cf);
    gr_select_pen(1);
    const gr7_region &tb = cf.band[GR7_TOP][1];
    gr7_legacy.font_h = tb.text_h;
    gr7_legacy.font_w = tb.text_w;
    gr7_text(title, tb.bottom - (tb.text_h * 430 / 1000 + 1) / 2, tb.left, 0, -1);
    return cf.data;
}

int gr7_add_total_group(bool want, int64_t first, int64_t last, int cap, std::vector<int64_t> *starts,
                        std::vector<int64_t> *ends, int *ng, bool *total)
{
    *total = false;
    if (!want) return 0;
    // Checked before any write, so a full table stays unchanged. Both vectors must already have
    // room at index *ng, as they are not grown here.
    if (*ng >= cap) return err_report(134);
    (*starts)[size_t(*ng)] = first;
    (*ends)[size_t(*ng)] = last;
    ++*ng;
    *total = true;
    return 0;
}

void gr7_spread_ends(double *lo, double *hi)
{
    constexpr double top = 0x1.fffffffffffffp+1022;   // the largest number
    if (*hi > top) *hi = top;
    if (*lo < -top) *lo = -top;
    if (*lo < *hi) return;
    // Equal or reversed ends are both rebuilt around lo, half its magnitude each way: 10 and 10
    // become 5 and 15. Zero has no magnitude to use and gets -1 and 1.
    const double v = *lo, half = std::fabs(v) / 2;
    if (half == 0) {
        *lo = -1;
        *hi = 1;
        return;
    }
    *lo = v - half < -top ? -top : v - half;
    *hi = v + half > top ? top : v + half;
}
