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

std::vector<std::unique_ptr<gr_device>> gr_windows;
std::unique_ptr<gr_device> gr_static;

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
    if (!set_shared.graphics) {
        gr_device *dev = gr_static_device();
        dev->kind = kind;
        return dev;
    }
    int highest = 0;
    for (const auto &d : gr_windows)
        if (d->scr_window_number > highest) highest = d->scr_window_number;
    gr_windows.emplace_back(gr_make(kind));
    gr_device *dev = gr_windows.back().get();
    dev->scr_window_number = highest + 1;
    return dev;
}

gr_device *gr_device_find(uint8_t kind, const char *name)
{
    if (!set_shared.graphics) {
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
    if (gr_current == dev) gr_current = nullptr;
    gr_window_unlist(dev);
    scr_device_free(dev);
    if (dev == gr_static.get()) {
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

gr_device *gr_device_at(int i)
{
    if (i < 0 || i >= gr_device_count()) return nullptr;
    return gr_windows[static_cast<size_t>(i)].get();
}
