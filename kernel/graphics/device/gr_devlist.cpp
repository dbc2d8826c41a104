// The list of graphics devices and the static device.
#include "kernel/graphics/device/gr_devlist.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/interp/settings/set_cmd.h"

namespace {

// Owns the session's graphics devices and hands out plain pointers to them. Window devices live in
// gr_windows, while one static device, made on first use, serves when the graphics setting is off;
// creation and lookup branch on that setting. gr_new_devices only borrows pointers, so
// gr_device_free takes a device off that list, and clears gr_current if it points there, before
// the owner destroys it.
std::vector<std::unique_ptr<gr_device>> gr_windows;
std::unique_ptr<gr_device> gr_static;

// The graph windows drawn since the runner began its current command.
std::vector<const gr_device *> gr_new_devices;
// While this is false gr_new_graph_note ignores its calls, so the list grows only between start
// and stop.
bool gr_new_kept = false;

// gr_new_graph_note never adds a device twice, so the search can end at the first match.
void forget_new(const gr_device *dev)
{
    for (auto it = gr_new_devices.begin(); it != gr_new_devices.end(); ++it) {
        if (*it == dev) {
            gr_new_devices.erase(it);
            return;
        }
    }
}

gr_device *gr_make(uint8_t kind)
{
    gr_device *dev = new gr_device();   // value-initialised: zero-filled
    gr_device_init(dev);
    dev->kind = kind;
    return dev;
}

}  // namespace

gr_device *gr_static_device()
{
    if (!gr_static) {
        gr_static.reset(gr_make(GR_KIND_WINDOW));
        gr_static->scr_window_number = 0;
    }
    return gr_static.get();
}

gr_device *gr_static_device_if_made() { return gr_static.get(); }

gr_device *gr_device_new(uint8_t kind)
{
    // The static device keeps its contents here; just its kind is rewritten.
    if (!set_shared.graphics) {
        gr_device *dev = gr_static_device();
        dev->kind = kind;
        return dev;
    }
    // Numbering from the highest in use avoids duplicates after a window has gone: with 1 and 3
    // left the next is 4, with none left it is 1.
    int highest = 0;
    for (const auto &d : gr_windows)
        if (d->scr_window_number > highest) highest = d->scr_window_number;
    gr_windows.emplace_back(gr_make(kind));
    // The vector holds owners, so this pointer stays valid when the vector grows or other windows
    // are erased.
    gr_device *dev = gr_windows.back().get();
    dev->scr_window_number = highest + 1;
    return dev;
}

gr_device *gr_device_find(uint8_t kind, const char *name)
{
    if (!set_shared.graphics) {
        // Reading the owner directly keeps a lookup from creating the static device.
        gr_device *dev = gr_static.get();
        if (dev && dev->kind == kind && std::strcmp(dev->name, name) == 0) return dev;
        return nullptr;
    }
    for (const auto &d : gr_windows)
        if (d->kind == kind && std::strcmp(d->name, name) == 0) return d.get();
    return nullptr;
}

void gr_device_free(gr_device *dev)
{
    if (!dev) return;
    // A replay in progress dispatches window events; a close asked by one
    // of them must not free the device under the replay: it cancels the
    // replay and runs when the replay returns (gr_close_pending_run).
    if (dev->replaying > 0) {
        dev->print_cancel = 1;
        dev->close_pending = 1;
        return;
    }
    // The window lets go of the device first, so that it never paints a
    // freed one.
    if (dev->win_view && gr_host.close) gr_host.close(dev);
    dev->win_view = nullptr;
    if (gr_current == dev) gr_current = nullptr;
    forget_new(dev);
    gr_window_unlist(dev);
    scr_device_free(dev);
    if (dev == gr_static.get()) {
        // The list must be freed before the reset, which destroys the record that holds it.
        dl_free(&dev->dl);
        gr_static.reset();
        return;
    }
    for (auto it = gr_windows.begin(); it != gr_windows.end(); ++it) {
        if (it->get() == dev) {
            dl_free(&dev->dl);
            gr_windows.erase(it);
            return;
        }
    }
}

void gr_device_free_all()
{
    while (!gr_windows.empty()) gr_device_free(gr_windows.back().get());
}

int gr_device_count() { return static_cast<int>(gr_windows.size()); }

// The index is a position, not a window number, and later windows move down when an earlier one is
// freed.
gr_device *gr_device_at(int i)
{
    if (i < 0 || i >= gr_device_count()) return nullptr;
    return gr_windows[static_cast<size_t>(i)].get();
}

void gr_new_graph_note(const gr_device *dev)
{
    if (!gr_new_kept || !dev || (dev->kind != GR_KIND_WINDOW && dev->kind != GR_KIND_SEM)) return;
    // A graph drawn again in the same command keeps its first place.
    for (const gr_device *d : gr_new_devices)
        if (d == dev) return;
    gr_new_devices.push_back(dev);
}

void gr_new_graph_list_start()
{
    gr_new_devices.clear();
    gr_new_kept = true;
}

void gr_new_graph_list_stop()
{
    gr_new_devices.clear();
    gr_new_kept = false;
}

std::vector<std::string> gr_new_graph_list()
{
    std::vector<std::string> names;
    names.reserve(gr_new_devices.size());
    for (const gr_device *d : gr_new_devices) names.emplace_back(d->name[0] ? d->name : "Graph");
    return names;
}
