// Saving a graph from its window: what the save dialog reads of the graph's
// device, the file name it remembers, and the as-is file written from the
// device's display list.
#pragma once
#include <string>

struct gr_device;

// What the save dialog shows and offers for a graph.
struct host_graph_save_info {
    bool shown = false;      // the graph is listed as a window
    bool drawing = false;    // its display list holds a drawing that can be read
    bool sem = false;        // a path diagram of the builder
    std::string name;        // the graph's name ("" for an unnamed graph)
    std::string last_file;   // the file it was last saved to ("" none)
};
host_graph_save_info host_graph_save_info_of(const gr_device *dev);
// The file the dialog chose, remembered for the next Save.
void host_graph_set_last_file(gr_device *dev, const char *file);

// host_graph_write_asis's answer when the display list cannot be read.
constexpr int HOST_ASIS_NO_LIST = -1;
// Writes the device's display list as an as-is graph file, quietly: 0;
// HOST_ASIS_NO_LIST; the code of a file that cannot be made, with its errno
// in *err; 699 when the disk is full; another code when the file could not
// replace the target (an old file of the name stays as it was).
int host_graph_write_asis(gr_device *dev, const char *file, int *err);
