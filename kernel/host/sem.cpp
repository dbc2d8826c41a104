// The desktop's entries to the path-diagram builder.
#include "include/korva/host/sem.h"

#include <algorithm>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/semcanvas/sedi_cmd.h"
#include "kernel/graphics/semcanvas/sem_canvas.h"
#include "kernel/graphics/semcanvas/sem_gestures.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"

gr_sem_fields &host_sem_state(gr_device *dev) { return dev->sem; }

const gr_sem_fields &host_sem_state(const gr_device *dev) { return dev->sem; }

int host_sem_certifying() { return sedi_cert ? 1 : 0; }

int host_sem_signal(const char *name, const char *verb, const char *arg, const char *desc, bool typed)
{
    return semgui_signal(name, verb, arg, desc, typed);
}

int host_sem_signal_new() { return semgui_signal_new(); }

int host_sem_tool_signal(gr_device *dev) { return sedi_tool_command(dev); }

int host_sem_estmode_signal(gr_device *dev) { return sedi_estmode_signal(dev); }

int host_sem_group_signal(gr_device *dev, int group) { return semgui_group(dev, group); }

int host_sem_selection_signal(gr_device *dev, const int32_t *numbers, int count)
{
    return semgui_send_selection(dev, numbers, count);
}

int host_sem_variable_signal(gr_device *dev, const char *text) { return semgui_set_variable(dev, text); }

int host_sem_variable_prefix_signal(gr_device *dev, const char *name, const char *prefix)
{
    return semgui_signal_var(dev, name, prefix);
}

int64_t host_sem_line_limit() { return sem_line_limit(); }

void host_sem_set_busy(gr_device *dev, int busy) { sedi_set_busy(dev, busy); }

void host_sem_error_box(gr_device *dev, const char *text) { sem_host_error_box(dev, text); }

const char *host_sem_setting(const char *path) { return semgui_setting_string(path); }

int host_sem_setting_texts(const char *path, std::vector<std::string> *out, std::vector<bool> *is_string)
{
    return semgui_array_texts(path, out, is_string);
}

bool host_sem_isexog() { return semgui_isexog(); }

bool host_sem_isexog_zero() { return semgui_isexog_zero(); }

bool host_sem_familylink() { return semgui_familylink(); }

int host_sem_object_count(gr_device *dev) { return sem_object_count(dev); }

const sem_draw_object *host_sem_object(gr_device *dev, int n) { return sem_object(dev, n); }

int host_sem_object_kind(const sem_draw_object *o) { return sem_object_kind(o); }

void host_sem_object_point(const sem_draw_object *o, int i, int *x, int *y) { sem_object_point(o, i, x, y); }

void host_sem_object_bounds(const sem_draw_object *o, float out[4]) { std::copy(o->bounds, o->bounds + 4, out); }

const sem_draw_object *host_sem_selected_object(gr_device *dev, int *number) { return sem_selected_object(dev, number); }

bool host_sem_multiple_nodes_selected(gr_device *dev) { return sem_multiple_nodes_selected(dev); }

void host_sem_set_selection(gr_device *dev, std::vector<int32_t> numbers) { sem_set_selection(dev, std::move(numbers)); }

void host_sem_clear_selection(gr_device *dev, bool notify) { gui_sem_clear_selection(dev, notify); }

bool host_sem_paint_objects(gr_device *dev, unsigned char *pixels, int width, int height, int stride,
                            const std::vector<int32_t> &numbers, int mode, int dx, int dy)
{
    return sem_paint_objects(dev, pixels, width, height, stride, numbers, mode, dx, dy);
}

bool host_sem_set_zoom(gr_device *dev, int code, int client_w, int client_h)
{
    return semgui_set_zoom(dev, code, client_w, client_h);
}

void host_sem_handle_rect(int32_t out[4], int handle, int l, int t, int w, int h)
{
    gui_sem_handle_rect(out, handle, l, t, w, h);
}

void host_sem_resize_box(int32_t out[4], int handle, const int32_t box[4], bool keep_aspect, int dx, int dy,
                         int32_t *ax, int32_t *ay)
{
    semgui_resize_box(out, handle, box, keep_aspect, dx, dy, ax, ay);
}

void host_sem_mouse_down(gr_device *dev, int x, int y, bool shift) { semgui_mouse_down(dev, x, y, shift); }

void host_sem_mouse_move(gr_device *dev, int x, int y, bool shift, bool ctrl, bool button)
{
    semgui_mouse_move(dev, x, y, shift, ctrl, button);
}

void host_sem_mouse_up(gr_device *dev, int x, int y, bool shift, bool ctrl) { semgui_mouse_up(dev, x, y, shift, ctrl); }

bool host_sem_keydown(gr_device *dev, int direction, bool shift, bool ctrl)
{
    return semgui_keydown(dev, direction, shift, ctrl);
}

bool host_sem_default_box(gr_device *dev, int x, int y, int32_t out[4]) { return semgui_default_box(dev, x, y, out); }

bool host_sem_signal_statement(const char *name, const char *verb, const char *arg, const char *desc,
                               std::string *out)
{
    return sem_signal_compose(name, verb, arg, desc, out);
}
