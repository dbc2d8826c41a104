// Commands to the graph objects. The graph objects (class programs of the
// graph commands) are reached only by command lines and class-system
// reads: a line is queued hidden in the keyboard ring (after the byte 0xFF
// while the editor bridge's debug level is below 3) and ended by a
// carriage return, or run at once when its effect is needed before going
// on (echoed when the debug level is above 2).
#pragma once
#include <string>

// ".GRAPH.MEMBER" followed by a blank and args when args is not empty;
// empty when GRAPH (a graph's name or an object's path) is no reference
// (gedi_object_ref_ok).
std::string graph_member_line(const char *graph, const char *member, const std::string &args = std::string());
// ".GRAPH.MEMBER OBJECT": empty when the object is no object reference
// that the line may carry bare (a name from a graph file or a class object
// may hold anything), or GRAPH no name.
std::string graph_object_line(const char *graph, const char *member, const std::string &object);
// A file as the objects take it: one string token between compound quotes,
// by the one quoting rule for paths; "" when the rule refuses the path
// (nothing may then be sent).
std::string graph_wrap_file(const std::string &path);
// The lines of the member calls the windows send.
std::string graph_line_left_click(const char *graph, int x, int y, int w, int h);
std::string graph_line_button_up(const char *graph, int x, int y, int w, int h);
std::string graph_line_right_click(const char *graph, int x, int y, int w, int h);
std::string graph_line_dimensions(const char *graph, int cx, int cy);
// Queues the line in the keyboard ring, hidden unless the debug level is 3
// or more; an empty line (one a builder refused) is not queued, nor one
// holding a carriage return or a line feed (its rest would run as another
// command). True when it was queued.
bool graph_send_hidden(const std::string &line);
// The bytes graph_send_hidden queues for the line at a debug level.
std::string graph_hidden_bytes(const std::string &line, int debug_level);
// Runs the line at once (an empty one is not run: false); true when it ran (the kernel was not busy), the
// command's return code in *rc when given.
bool graph_run_now(const std::string &line, int *rc = nullptr);

// Class-system reads. The double member ".GRAPH.MEMBER" (false when absent
// or not a double); the string member (empty when absent or not a
// string); the number of elements of the array "GRAPH.recorder" (0 when
// absent or not an array); the graph being edited (`._Gr_Global.edit_graph`).
bool graph_member_double(const char *graph, const char *member, double *out);
std::string graph_member_string(const char *graph, const char *member);
int graph_recorder_steps(const char *graph);
std::string graph_edit_graph();
