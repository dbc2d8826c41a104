// The graphs that the command just run made, which the dynamic-document
// processor exports. This build has no graph windows: the list is always
// empty.
#pragma once
#include <string>
#include <vector>

// The names of the graph windows made since the runner started the current
// command, in the order they were made.
std::vector<std::string> gr_new_graph_list();
