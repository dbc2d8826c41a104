#pragma once
// The graphics devices of the session. With the graphics setting on every
// graph window owns a device (a kept graph, numbered one above the highest
// number in use); with it off a single static device serves every graph.
#include <cstdint>
#include <string>
#include <vector>

struct gr_device;

// A new zero-filled, initialised device of the given kind (2 window, 3 SEM
// builder). With graphics off the static device, given the kind.
gr_device *gr_device_new(uint8_t kind);
// The device of kind `kind` whose graph name is `name`, or null.
gr_device *gr_device_find(uint8_t kind, const char *name);
// Frees a device: its window (when it has one) is closed first, its spill
// file is deleted; the current device pointer is cleared when it named it.
// While the device replays the free waits: the replay is cancelled and the
// free runs when it returns. Freeing the static device drops it; the next
// use makes it anew.
void gr_device_free(gr_device *dev);
// Frees every window device (the static device is kept).
void gr_device_free_all();
// The static device used while graphics is off.
gr_device *gr_static_device();
// The static device when it has been made, else null.
gr_device *gr_static_device_if_made();
// Window devices in the order they were made.
int gr_device_count();
gr_device *gr_device_at(int i);

// The graphs a command drew: while the do-file runner keeps the list (from
// gr_new_graph_list_start before a command to gr_new_graph_list_stop after
// it), each graph window or path-diagram builder a graph is begun on is
// appended once (gr_new_graph_note, from the graph's opening), and a freed
// one leaves it.
void gr_new_graph_list_start();
void gr_new_graph_list_stop();
void gr_new_graph_note(const gr_device *dev);
// The graph names of the windows on the list, in the order they were first
// drawn; a window without a name is the default graph, "Graph".
std::vector<std::string> gr_new_graph_list();
