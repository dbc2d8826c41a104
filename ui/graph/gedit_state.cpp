// The editor state the view reads from the device, as the bridge stores it.
#include "ui/graph/gedit_state.h"

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/gedi/gedi.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/graph_view.h"

namespace {

GraphView *view(const gr_device *dev) { return dev ? static_cast<GraphView *>(dev->win_view) : nullptr; }

}  // namespace

gedit_space gedit_space_of(const gr_device *dev, int w, int h)
{
    gedit_space s;
    s.right = w;
    s.bottom = h;
    if (dev) {
        s.xmax = dev->st.x_extent;
        s.ymax = dev->st.y_extent;
    }
    return s;
}

gedit_selection gedit_selection_of(const gr_device *dev)
{
    gedit_selection s;
    if (!dev)
        return s;
    s.tool = dev->ged_mode;
    s.constraint = dev->ged_dragable;
    s.valid = dev->ged_extent_valid != 0;
    s.type = dev->ged_extent_kind;
    // The box is left, top, right, bottom in graph units: the corners are
    // its first and its second point.
    s.x1 = dev->ged_extent[0];
    s.y1 = dev->ged_extent[1];
    s.x2 = dev->ged_extent[2];
    s.y2 = dev->ged_extent[3];
    return s;
}

gedit_plot gedit_plot_of(const gr_device *dev)
{
    gedit_plot p;
    if (!dev)
        return p;
    const gr_ged_plot &g = dev->ged_plot;
    p.serset = g.serset;
    p.obs = g.obs;
    p.xvar[0] = g.xvar, p.yvar[0] = g.yvar;
    p.xvar[1] = g.xvar2, p.yvar[1] = g.yvar2;
    p.xscale = g.xscale, p.xoffset = g.xoff;
    p.yscale = g.yscale, p.yoffset = g.yoff;
    p.marker_size = g.msize;
    p.gap_x = g.label_dx, p.gap_y = g.label_dy;
    p.position_var = g.label_pos_var;
    p.pen_width = 1;
    return p;
}

bool gedit_dragging(const gr_device *dev) { return dev && dev->ged_dragging; }
void gedit_set_dragging(gr_device *dev, int on)
{
    if (dev)
        dev->ged_dragging = on ? 1 : 0;
}

// The button is the view's: the bridge never sets it.
bool gedit_button_down(const gr_device *dev)
{
    GraphView *v = view(dev);
    return v && v->gesture().button_down;
}
void gedit_set_button_down(gr_device *dev, int on)
{
    if (GraphView *v = view(dev))
        v->gesture().button_down = on != 0;
}
void gedit_set_pending(gr_device *dev, int on)
{
    if (dev)
        dev->ged_pending = on ? 1 : 0;
}

bool gedit_busy(const gr_device *dev) { return dev && dev->ged_busy; }
int gedit_busy_ticks(const gr_device *dev)
{
    GraphView *v = view(dev);
    return v ? v->gesture().busy_ticks : 0;
}
void gedit_set_busy_ticks(gr_device *dev, int n)
{
    if (GraphView *v = view(dev))
        v->gesture().busy_ticks = n;
}
void gedit_clear_busy(gr_device *dev) { gedi_set_busy(dev, 0); }

std::string gedit_selected_object(const gr_device *dev)
{
    // The object goes bare into the lines that edit it: only a reference.
    return dev && gedi_object_ref_ok(dev->ged_toolbar_object) ? dev->ged_toolbar_object : std::string();
}

