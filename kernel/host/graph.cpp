// The desktop's entries to the graphics devices its windows show.
#include "include/korva/host/graph.h"

#include <cstdio>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/graphics/screen/scr_render.h"

// Gives the windows their view of a graphics device. Small accessors read and write fields of
// gr_device directly, while rendering, printing, copying and freeing go to the kernel's device
// functions. The accessors need a live, non-null device, and after host_graph_free the pointer
// must not be used again.
const char *host_graph_name(const gr_device *dev) { return dev->name; }

// Returns a copy, so the text stays as it is when host_graph_set_last_file later overwrites the
// device's buffer.
std::string host_graph_last_file(const gr_device *dev) { return dev->last_file; }


void *host_graph_view(const gr_device *dev) { return dev->win_view; }

// The view is an untyped pointer that is stored as given. The previous one is simply overwritten,
// so whoever made it must still release it.
void host_graph_set_view(gr_device *dev, void *view) { dev->win_view = view; }

int host_graph_must_rerender(const gr_device *dev) { return dev->must_rerender ? 1 : 0; }

void host_graph_set_must_rerender(gr_device *dev, int on) { dev->must_rerender = on ? 1 : 0; }

// Hands out the device's own rectangle and not a copy: writes through the pointer change the
// device, and the pointer ends with it.
int32_t *host_graph_draw_rect(gr_device *dev) { return dev->scr_draw_rect; }

int32_t host_graph_x_extent(const gr_device *dev) { return dev->st.x_extent; }

int host_graph_page_done(const gr_device *dev) { return dev->page_done ? 1 : 0; }

int host_graph_replaying(const gr_device *dev) { return dev->replaying != 0; }

bool host_graph_backbuffer(gr_device *dev, int width, int height) { return gr_backbuffer(dev, width, height); }

bool host_graph_backbuffer_pixels(gr_device *dev, unsigned char **data, int *width, int *height, int *stride)
{
    return gr_backbuffer_pixels(dev, data, width, height, stride);
}

// The last two arguments are fixed at 0, so a window cannot vary them through this entry.
int host_graph_render(gr_device *dev) { return gr_render_pumped(dev, 0, 0); }

void host_graph_close_pending(gr_device *dev) { gr_close_pending_run(dev); }

void host_graph_free(gr_device *dev) { gr_device_free(dev); }

void host_graph_print(gr_device *dev) { graph_print(dev); }
void host_graph_print_to(gr_device *dev, const char *printer, const char *file) { graph_print_to(dev, printer, file); }

void host_graph_copy(gr_device *dev) { graph_copy_clipboard(dev); }

void host_graph_size(const gr_device *dev, double *xsize, double *ysize) { scr_page_size(dev, xsize, ysize); }

const char *host_graph_file_dir(const gr_device *dev) { return dev->file_dir; }

bool host_graph_dirty(const gr_device *dev) { return graph_is_dirty(dev); }

// Only raises a flag. Nothing is stopped inside this call, and no entry here lowers the flag
// again.
void host_graph_cancel_replay(gr_device *dev) { dev->print_cancel = 1; }

// Marks the device as rendered without touching must_rerender, which is a flag of its own and has
// to be cleared separately.
void host_graph_set_rendered(gr_device *dev) { dev->rendered = 1; }

bool host_graph_paint_suspended(const gr_device *dev) { return dev->paint_suspended != 0; }

uint64_t host_graph_shown_seq(const gr_device *dev) { return dev->scr_shown_seq; }

gr_device *host_graph_active(int kind) { return gr_active_device(kind); }

// The function goes into one global shared by all devices, so a second call replaces the first for
// every window.
void host_graph_set_clipboard(host_graph_clipboard_fn put) { gr_clipboard_put = put; }
