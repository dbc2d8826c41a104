// The view's reads and writes of the editor state that the bridge keeps
// in the graph device: the gesture flags, the busy state and the selected
// plot. One place, so that the gestures and the feedback read the device
// alike.
#pragma once
#include <string>

struct gr_device;

bool gedit_dragging(const gr_device *dev);
void gedit_set_dragging(gr_device *dev, int on);
bool gedit_button_down(const gr_device *dev);
void gedit_set_button_down(gr_device *dev, int on);
void gedit_set_pending(gr_device *dev, int on);
bool gedit_busy(const gr_device *dev);
int gedit_busy_ticks(const gr_device *dev);
void gedit_set_busy_ticks(gr_device *dev, int n);
// Ends the busy state as the bridge does (its cursor and timer go).
void gedit_clear_busy(gr_device *dev);

// The selected plot the feedback marks.
struct gedit_plot {
    int serset = -1;           // its data set, -1 none
    long long obs = -1;        // the selected observation (0-based), -1 all
    int xvar[2] = {-1, -1}, yvar[2] = {-1, -1};
    double xscale = 1, xoffset = 0, yscale = 1, yoffset = 0;
    double marker_size = 0;
    double gap_x = 0, gap_y = 0;
    int position_var = -1;     // the marker-label clock-position variable, -1 none
    double pen_width = 1;
};
gedit_plot gedit_plot_of(const gr_device *dev);

// The selected object's name (the editor's selection block), empty for none.
std::string gedit_selected_object(const gr_device *dev);
