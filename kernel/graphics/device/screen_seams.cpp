// The default device entry of this build (no screen device).
#include "kernel/graphics/device/screen_seams.h"

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"

// Tracks the current point in dev->pend and draws nothing: absolute codes overwrite the point,
// relative codes add to it, and code 15 marks the page done and is the one case that answers true.
bool scr_entry(void *, gr_device *dev, int code)
{
    if (!dev) return false;
    gr_pending &p = dev->pend;
    switch (code) {
    case 0: case 160: gr_window_page_start(dev); break;
    // The current point follows the moves, lines and curves.
    case 48: case 49: p.cur_x = p.x2; p.cur_y = p.y2; break;
    case 50: p.cur_x = p.x1; p.cur_y = p.y1; break;
    case 57: p.cur_x += p.x2; p.cur_y += p.y2; break;
    case 58: p.cur_x += p.x1; p.cur_y += p.y1; break;
    case 66: case 67: p.cur_x = p.x4; p.cur_y = p.y4; break;
    case 68: p.cur_x += p.x4; p.cur_y += p.y4; break;
    default: break;
    }
    if (code == 15) {
        dev->page_done = 1;
        return true;
    }
    return false;
}

double scr_text_height(const gr_device *dev)
{
    // The negated comparison also turns away a NaN ysize.
    if (!dev || !(dev->st.ysize > 0)) return 0;
    return dev->st.text.textsize / 72.0 * dev->st.y_extent / dev->st.ysize;
}
