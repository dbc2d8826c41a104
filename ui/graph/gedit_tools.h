// The graph editor's tool commands (the Tool Modes bar and the Tools
// menu) and the commands of the Object properties bar: the grid cell's
// expand and contract entries, the title, scale and aspect-ratio boxes and
// the type list. Each acts on the frame's active graph and hands lines to
// the graph's objects.
#pragma once
#include <QString>

#include <string>

class GraphFrame;
class GraphView;

enum graph_tool_cmd_id {
    GTOOL_CMD_ADDLINE = 32909,
    GTOOL_CMD_ADDTEXT = 32910,
    GTOOL_CMD_GRIDMODE = 32913,
    GTOOL_CMD_POINTER = 32914,
    GTOOL_CMD_ADDMARKER = 33028,
    GBAR_CMD_TYPE_LIST = 32956,
    GBAR_CMD_TITLE = 33007,
    GBAR_CMD_SHADE_COLOR = 33008,
    GBAR_CMD_SCALE = 33009,
    GBAR_CMD_ASPECT = 33010,
    GBAR_CMD_PROPERTIES = 33011,
};

// The longest line handed to the objects: a longer one is not sent.
constexpr size_t GEDIT_LINE_MAX = 5296 - 1;
// Queues the line hidden (visible from debug level 3); false, and nothing
// queued, when it is too long or graph_send_hidden refuses it.
bool gedit_queue_line(const std::string &line);

// The tool a command selects, 0 for none.
int graph_tool_of_command(int id);
// SetToolMode: the mode, or the select tool when the view is in it
// already; then ModeChange is queued for the graph.
void graph_set_tool_mode(GraphView *v, int mode);
// The tool commands; true when id is one of them.
bool graph_tool_command(GraphFrame *frame, int id);

// The property bar's commands; true when id is one of them.
bool graph_bar_command(GraphFrame *frame, int id);
// The argument of a grid-cell entry (33061 to 33066 expand, 33071 to
// 33074 contract), empty for an id without one.
std::string graph_grid_entry(int id);
// The scale box's text checked: true with the value when it is a number
// strictly between 0 and 100.
bool graph_scale_valid(const std::string &text, double *value);

// The text of the bar's edit box of id (the visible QLineEdit with the
// property "commandId" among the frame's bars); false without one.
bool graph_bar_edit_text(GraphFrame *frame, int id, QString *text);
void graph_bar_set_edit_text(GraphFrame *frame, int id, const QString &text);

// The property bar's routines that the bar's own code supplies (the style
// lists and the object dialog): ApplyListStyle, OpenObjectDialog and the
// selected entry of a list (-1 without one). Without the bar they do
// nothing and the list has no entry.
extern void (*graph_apply_list_style_fn)(GraphFrame *frame, int id, const char *format, const char *member);
extern void (*graph_open_object_dialog_fn)(GraphFrame *frame);
extern int (*graph_list_index_fn)(GraphFrame *frame, int id);
