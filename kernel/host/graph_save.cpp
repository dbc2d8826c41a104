// The desktop's entries to saving a graph from its window.
#include "include/korva/host/graph_save.h"

#include <cstdio>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/legacy/asis_cmd.h"

// Reports what a window needs to know before saving its graph, keeps the last file name and writes
// the graph's list to a file.
static_assert(HOST_ASIS_NO_LIST == ASIS_WRITE_NO_LIST, "the door's code is the writer's");

host_graph_save_info host_graph_save_info_of(const gr_device *dev)
{
    host_graph_save_info info;
    // Without a device the caller gets the structure's initial values.
    if (!dev)
        return info;
    info.shown = dev->scr_window != 0;
    // An empty list and a lost one both count as no drawing.
    info.drawing = dev->dl.mode != DL_MODE_EMPTY && dev->dl.mode != DL_MODE_LOST;
    info.sem = dev->kind == GR_KIND_SEM;
    info.name = dev->name;
    info.last_file = dev->last_file;
    return info;
}

void host_graph_set_last_file(gr_device *dev, const char *file)
{
    // A name that is too long is cut and still ends in zero: an array of 10 bytes would keep 9
    // characters.
    std::snprintf(dev->last_file, sizeof dev->last_file, "%s", file);
}

int host_graph_write_asis(gr_device *dev, const char *file, int *err)
{
    return asis_write_list(dev, file, err);
}
