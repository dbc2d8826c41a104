// The commands of the Object properties bar's controls: a style picked in
// a list becomes a style edit of the selected object, More opens the
// object's property dialog, and the edit boxes, buttons and special lists
// (text, columns, aspect ratio, bar width, reference value, legend, bar
// regions, axis ticks and grid, dot plots, contour rules) send their own
// lines. Every line goes to the graph objects through the keyboard ring;
// one longer than the command buffer is not sent.
#pragma once
#include <string>

class GraphFrame;

// ApplyListStyle: the entry of list id (when it is new) looked up in
// "__STYLES.<kind>" and put for every "%s" of the style text, sent as an
// edit of the selected object.
void graph_apply_list_style(GraphFrame *frame, int id, const char *style, const char *kind);
// OpenObjectDialog: "gr_ed_db" for the selected object (its legend key's
// object when picked through the key), always hidden.
void graph_open_object_dialog(GraphFrame *frame);
// GetListIndex: the entry selected in the visible list of id, -1 without.
int graph_list_index(GraphFrame *frame, int id);

// Every "%s" of text replaced by v once, left to right.
std::string graph_fill_style(const std::string &text, const std::string &v);

// Runs a command of the bar's lists, boxes and buttons; false when id is
// not one of them.
bool graph_propbar_command(GraphFrame *frame, int id);

// Puts the routines above in the tool commands' seams.
void graph_propcmds_install();
