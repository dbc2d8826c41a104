// This build has no graph windows, so no command ever makes one.
#include "kernel/docs/dd_graph_seams.h"

std::vector<std::string> gr_new_graph_list() { return {}; }
