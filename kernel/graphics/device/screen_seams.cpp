// The default device entry of this build (no screen device).
#include "kernel/graphics/device/screen_seams.h"

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"

bool scr_entry(void *, gr_device *dev, int code)
{
    if (!dev) return false;
    if (code == 0 || code == 160) gr_window_page_start(dev);
    if (code == 15) {
        dev->page_done = 1;
        return true;
    }
    return false;
}

double scr_text_height(const gr_device *dev)
{
    if (!dev || !(dev->st.ysize > 0)) return 0;
    return dev->st.text.textsize / 72.0 * dev->st.y_extent / dev->st.ysize;
}
