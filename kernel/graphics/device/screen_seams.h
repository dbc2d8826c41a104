#pragma once
// What the drawing layer needs of the screen device, which this build
// lacks: its entry runs the window page start at a page begin, keeps the
// current point and otherwise draws nothing, answering true at the end of
// a graph, as the screen device does while the graphics setting is off.
struct gr_device;

// The default entry of every device.
bool scr_entry(void *ctx, gr_device *dev, int code);
// The height of a line of text at the text size in force, in device units:
// the size in points as a fraction of the page height in inches.
double scr_text_height(const gr_device *dev);
