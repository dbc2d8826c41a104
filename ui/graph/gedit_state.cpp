// The editor state the view reads from the device, as the bridge stores it.
#include "ui/graph/gedit_state.h"

#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/graph_view.h"

namespace {

GraphView *view(const gr_device *dev) { return dev ? static_cast<GraphView *>(host_graph_view(dev)) : nullptr; }

}  // namespace

gedit_space gedit_space_of(const gr_device *dev, int w, int h)
{
    gedit_space s;
    s.right = w;
    s.bottom = h;
    if (dev) {
        s.xmax = host_graph_x_extent(dev);
        s.ymax = host_graph_editor_y_extent(dev);
    }
    return s;
}

gedit_selection gedit_selection_of(const gr_device *dev)
{
    gedit_selection s;
    if (!dev)
        return s;
    s.tool = host_graph_editor_mode(dev);
    s.constraint = host_graph_editor_dragable(dev);
    s.valid = host_graph_editor_extent_valid(dev);
    s.type = host_graph_editor_extent_kind(dev);
    // The box is left, top, right, bottom in graph units: the corners are
    // its first and its second point.
    const int32_t *box = host_graph_editor_extent(dev);
    s.x1 = box[0];
    s.y1 = box[1];
    s.x2 = box[2];
    s.y2 = box[3];
    return s;
}

gedit_plot gedit_plot_of(const gr_device *dev)
{
    gedit_plot p;
    if (!dev)
        return p;
    const host_graph_editor_plot g = host_graph_editor_plot_of(dev);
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

bool gedit_dragging(const gr_device *dev) { return dev && host_graph_editor_dragging(dev); }
void gedit_set_dragging(gr_device *dev, int on)
{
    if (dev)
        host_graph_editor_set_dragging(dev, on);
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
        host_graph_editor_set_pending(dev, on);
}

bool gedit_busy(const gr_device *dev) { return dev && host_graph_editor_busy(dev); }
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
void gedit_clear_busy(gr_device *dev) { host_graph_editor_set_busy(dev, 0); }

std::string gedit_selected_object(const gr_device *dev)
{
    // The object goes bare into the lines that edit it: only a reference.
    if (!dev)
        return std::string();
    const std::string &object = host_graph_editor_toolbar_object(dev);
    return host_graph_editor_object_ref_ok(object) ? object : std::string();
}

