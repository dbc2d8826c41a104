#pragma once
// The gdi command: graph programs open a device, set the drawing state,
// draw, and end the graph. Every subcommand records into the current
// device's display list and executes at once.
#include <cstdint>

struct gr_device;

int cmd_gdi(int);

// Finds or makes the device of the current graph (kind 1 plain, 2 live,
// 3 SEM builder named `name`), makes it current, writes the list head and
// resets the registers.
gr_device *gr_open_device(int init2, double xsize, double ysize, int red, int green, int blue,
                          int opacity, int usepens, int kind, const char *name);
// Records the default drawing state of a new graph (every value, as the
// force flag is set while it runs).
void gr_reset_registers();
// Ends the graph being drawn, if any, and detaches the device.
void gr_close_current();
// Attribute 32 for a live graph: 1 when the current scheme's
// system.naturally_white begins with "1", 2 with "0", else 0.
int gr_naturally_white();
// The graph name held by ._Gr_Global.current_graph, or "".
const char *current_graph_name();
