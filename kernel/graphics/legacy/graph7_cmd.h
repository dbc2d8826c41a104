#pragma once
// graph7, gr7 and graph (below version 8): the version-7 graph command's
// front end. It recalls the last graph command, parses the standard
// syntax, appends the two scratch variables the plots sort through, reads
// the page size and saving(), and hands over to the plot type.
#include <cstdint>

struct graph7_page {
    double xsize = 6, ysize = 4;     // page size in inches
    int32_t scratch[2] = {0, 0};     // the two scratch variables
};
extern graph7_page graph7_state;

// The handler: recall 1 for graph7, gr7 and graph, 0 for plot in graph mode.
int cmd_graph7(int recall);
