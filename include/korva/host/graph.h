// Graphics devices as the desktop's graph and builder windows see them:
// the device's name and file, the window that shows it, its page, and the
// drawing of its graph into the window's back buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "include/korva/host/graph_save.h"

struct gr_device;

// The graph's name; the file its graph was last saved to or exported to
// (UTF-8, empty before the first save; graph_save.h replaces it).
const char *host_graph_name(const gr_device *dev);
std::string host_graph_last_file(const gr_device *dev);
// The desktop view that shows the device (null: none), and set.
void *host_graph_view(const gr_device *dev);
void host_graph_set_view(gr_device *dev, void *view);
// The view must render the graph again (the list or the window's size
// changed), and that mark set or cleared.
int host_graph_must_rerender(const gr_device *dev);
void host_graph_set_must_rerender(gr_device *dev, int on);
// The page's drawing rectangle in pixels (left, top, right, bottom), which
// the window moves; the page's width in device units.
int32_t *host_graph_draw_rect(gr_device *dev);
int32_t host_graph_x_extent(const gr_device *dev);
// A whole page has been drawn; a replay of the graph is under way.
int host_graph_page_done(const gr_device *dev);
int host_graph_replaying(const gr_device *dev);
// The back buffer made (or kept) at width by height pixels; its pixels
// (premultiplied 32-bit, native order); false when there is none.
bool host_graph_backbuffer(gr_device *dev, int width, int height);
bool host_graph_backbuffer_pixels(gr_device *dev, unsigned char **data, int *width, int *height, int *stride);
// Renders the graph into the back buffer, the window events pumped
// meanwhile; the replay's return code. Runs a close that came during it.
int host_graph_render(gr_device *dev);
void host_graph_close_pending(gr_device *dev);
// Frees a device whose window has gone.
void host_graph_free(gr_device *dev);
// Prints the graph (the default destination); copies it to the clipboard.
void host_graph_print(gr_device *dev);
// Prints the graph on the CUPS destination named printer (null or empty:
// the default), or into the PDF file named file when that is not empty.
void host_graph_print_to(gr_device *dev, const char *printer, const char *file);
void host_graph_copy(gr_device *dev);

// The graph's size in inches (its width and height as drawn).
void host_graph_size(const gr_device *dev, double *xsize, double *ysize);
// The folder of the file the graph was read from ("" for a drawn graph).
const char *host_graph_file_dir(const gr_device *dev);
// The graph has changes not yet saved.
bool host_graph_dirty(const gr_device *dev);
// A close asked during a replay: the replay stops at its next pump.
void host_graph_cancel_replay(gr_device *dev);
// The view has rendered the graph at least once.
void host_graph_set_rendered(gr_device *dev);
// Painting the view is held off while the kernel changes the display list.
bool host_graph_paint_suspended(const gr_device *dev);
// The order the windows were last shown in (higher: shown later).
uint64_t host_graph_shown_seq(const gr_device *dev);
// The top-most listed window of kind (1 any, 2 graph, 3 SEM builder), or
// null.
gr_device *host_graph_active(int kind);
// The desktop's clipboard for a copied graph: takes the PNG bytes and the
// SVG text together. Installed once by the desktop.
using host_graph_clipboard_fn = void (*)(gr_device *dev, const uint8_t *png, size_t png_size, const char *svg,
                                         size_t svg_size);
void host_graph_set_clipboard(host_graph_clipboard_fn put);
