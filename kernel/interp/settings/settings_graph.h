// The set words of graph output: copyresultsasemf, emftype and the three
// defaults of the dynamic-document graph tag.
#pragma once
#include <string>

struct graph_output_settings {
    std::string dd_graph_type;     // "svg", "png", "pdf", "eps", "ps", or empty for the default
    int dd_graph_pathtype = -1;    // -1 default, 0 absolute, 1 relative
    int dd_graph_linktype = -1;    // -1 default, 0 html, 1 markdown, 2 pathonly
};
extern graph_output_settings graph_output;

int set_copyresultsasemf();
int set_emftype();
int set_dd_graph_type();
int set_dd_graph_pathtype();
int set_dd_graph_linktype();
