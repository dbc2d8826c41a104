// Graph windows as kept graphs: the Window-menu slots, the window order,
// closing and the page start of a window device.
#include "kernel/graphics/device/gr_window.h"

#include <cstdio>
#include <cstring>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/semcanvas/sem_host.h"

// Showing a device lists it as a graph window, gives it a menu id and stamps it with a growing
// sequence number; the active device is the listed one with the highest stamp. The slot table and
// the counter are shared by these routines, while the rest of the state sits in the device. Each
// host callback is tested before it is called, so the same path serves a device with no window on
// a screen. Closing frees the device, and gr_window_unlist gives its slot back.
const char gr_close_all_marker[] = "";
gr_window_host gr_host;
int gedi_debug_level = 0;

namespace {

// Indexed by menu id minus GR_MENU_FIRST_ID; graph_window_show sets an entry and gr_window_unlist
// clears it.
uint8_t gr_menu_used[GR_MENU_SLOTS];
// Raised before use, so the first stamp is 1 and 0 is left for unlisted devices.
uint64_t gr_show_counter = 0;

bool gr_kind_matches(const gr_device *dev, int kind)
{
    return kind == 1 || dev->kind == kind;
}

void gr_window_title(gr_device *dev)
{
    std::snprintf(dev->scr_title, sizeof dev->scr_title, "%s%s", dev->name, graph_is_dirty(dev) ? "*" : "");
}

}  // namespace

void graph_window_show(gr_device *dev, bool show)
{
    if (!dev) return;
    if (!show) {
        graph_window_repaint(dev);
        return;
    }
    // Only a device not yet listed looks for a slot, so its id stays the same on later shows. With
    // slots 0 and 1 taken it gets 5002; with none free it is listed with id 0.
    if (!dev->scr_window) {
        dev->scr_window = 1;
        dev->scr_menu_id = 0;
        for (int slot = 0; slot < GR_MENU_SLOTS; ++slot) {
            if (!gr_menu_used[slot]) {
                gr_menu_used[slot] = 1;
                dev->scr_menu_id = GR_MENU_FIRST_ID + slot;
                break;
            }
        }
    }
    // On the desktop the graph gets its window (a tab of the graph frame).
    if (!dev->win_view && gr_host.open && dev->kind == GR_KIND_WINDOW) gr_host.open(dev);
    // A diagram of the builder gets a builder window of its own.
    if (!dev->win_view && sem_host.open_view && dev->kind == GR_KIND_SEM) sem_host.open_view(dev);
    // win_view is read afresh here, since the open calls above may just have bound a window.
    if (dev->win_view && gr_host.fit) gr_host.fit(dev);
    gr_window_title(dev);
    if (dev->win_view && gr_host.title) gr_host.title(dev);
    // scr_keep_order holds for one show: it is read, then cleared, and the old stamp stays.
    const bool to_front = !dev->scr_keep_order;
    if (to_front) dev->scr_shown_seq = ++gr_show_counter;
    dev->scr_keep_order = 0;
    if (to_front && dev->win_view && gr_host.activate) gr_host.activate(dev);
}

void graph_window_repaint(gr_device *dev)
{
    if (!dev || !dev->win_view || !gr_host.repaint) return;
    dev->must_rerender = 1;
    gr_host.repaint(dev);
}

void graph_windows_discard()
{
    // Walking down from the last index means that a removal which closes up the list skips no
    // device.
    for (int i = gr_device_count() - 1; i >= 0; --i) {
        gr_device *d = gr_device_at(i);
        if (d && !d->win_view) gr_device_free(d);
    }
    for (int i = 0; i < gr_device_count(); ++i) graph_window_repaint(gr_device_at(i));
}

void gr_window_unlist(gr_device *dev)
{
    if (!dev) return;
    // The range test keeps id 0, a device without a slot, from indexing the table.
    if (dev->scr_menu_id >= GR_MENU_FIRST_ID && dev->scr_menu_id < GR_MENU_FIRST_ID + GR_MENU_SLOTS)
        gr_menu_used[dev->scr_menu_id - GR_MENU_FIRST_ID] = 0;
    dev->scr_menu_id = 0;
    dev->scr_window = 0;
    dev->scr_shown_seq = 0;
}

gr_device *gr_active_device(int kind)
{
    gr_device *top = nullptr;
    for (int i = 0; i < gr_device_count(); ++i) {
        gr_device *d = gr_device_at(i);
        if (!d->scr_window || !gr_kind_matches(d, kind)) continue;
        if (!top || d->scr_shown_seq > top->scr_shown_seq) top = d;
    }
    return top;
}

gr_device *gr_find_device(const char *name, int kind)
{
    if (!set_shared.graphics) {
        gr_device *s = gr_static_device();
        if (gr_kind_matches(s, kind) && std::strcmp(s->name, name) == 0) return s;
        return nullptr;
    }
    for (int i = 0; i < gr_device_count(); ++i) {
        gr_device *d = gr_device_at(i);
        if (gr_kind_matches(d, kind) && std::strcmp(d->name, name) == 0) return d;
    }
    return nullptr;
}

gr_device *gr_device_if_id(gr_device *dev, int id)
{
    return dev && dev->scr_menu_id == id ? dev : nullptr;
}

void graph_window_close(const char *name)
{
    if (!name) return;
    // The marker is matched by address, so callers must pass that very array.
    if (name == gr_close_all_marker || std::strcmp(name, "_all") == 0) {
        gr_device_free_all();
        return;
    }
    gr_device *dev = name[0] == '\0' ? gr_active_device(1) : gr_find_device(name, 1);
    // The search by name also finds unlisted devices; those are left alone.
    if (!dev || !dev->scr_window) return;
    gr_device_free(dev);
}

void graph_window_move(gr_device *dev, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!dev || !dev->win_view || !gr_host.frame) return;
    int32_t rect[4] = {x, y, width, height};
    gr_host.frame(dev, 1, rect);
}

bool graph_window_rect(const gr_device *dev, int32_t rect[4])
{
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!dev || !dev->win_view || !gr_host.frame) return false;
    return gr_host.frame(const_cast<gr_device *>(dev), 0, rect) == 0;
}

void graph_tempfile_discard()
{
    gr_device *s = gr_static_device_if_made();
    if (s && s->dl.spill_open) dl_free(&s->dl);
}

void gr_window_page_start(gr_device *dev)
{
    dev->page_done = 0;
    // A window's own render of its graph leaves the window alone.
    if (set_shared.graphics && dev->replaying == 0) graph_window_show(dev, true);
    // Set after the show, so the rectangle follows the extents as they stand once the host has
    // fitted the window.
    dev->scr_draw_rect[0] = 0;
    dev->scr_draw_rect[1] = 0;
    dev->scr_draw_rect[2] = dev->st.x_extent;
    dev->scr_draw_rect[3] = dev->st.y_extent;
}

int set_graphics()
{
    uint8_t v = 0;
    // Read into a local, so a parse error leaves the windows and the setting as they were.
    if (int rc = set_on_off(&interp.parse, &v, 1))
        return rc;
    // From on to off every graph window closes.
    if (set_shared.graphics && !v) graph_window_close(gr_close_all_marker);
    set_shared.graphics = v;
    return 0;
}
