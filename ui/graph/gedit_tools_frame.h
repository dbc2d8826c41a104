// The graph editor frame's tool buttons (the Tool Modes bar and the Tools
// menu: their enabled and checked states), the mouse cursor over the frame,
// graph files dropped on it, the clicks the view reports to the graph
// object, a control's command and texts from the string table, and the
// scaling of graph units to the window.
#pragma once
#include <QCursor>
#include <QPoint>
#include <QString>
#include <QStringList>

struct gr_device;
class GraphFrame;
class GraphView;
class QAction;
class QWidget;
struct graph_cmd_ui;

// The update of a tool command (32914, 32910, 32909, 33028, 32913); false
// when id is none of them.
bool graph_tool_button_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui);

// The cursor over w, a window of the frame: the wait cursor over all of the
// frame while the active graph is busy; over a graph view while editing
// the cross for the line and marker tools, the I-beam for the text tool,
// else the arrow. False when the frame's default (w's own) cursor holds.
bool graph_frame_cursor(GraphFrame *frame, const QWidget *w, Qt::CursorShape *shape);
// Puts the cursors of graph_frame_cursor on the frame and its views.
void graph_frame_apply_cursors(GraphFrame *frame);
// The frame's cursor put on the view, as the pointer moves over it without
// a button held (the editor's hover cursor may then replace it).
void graph_view_frame_cursor(GraphView *v);

// Dropped files: one visible `graph use` line per file whose name ends in
// ".gph" (or ".gph" and a double quote), ignoring case, in order; other
// files are ignored; a path the path helper refuses gets a message and
// sends nothing. The number of lines sent.
int graph_frame_drop_files(GraphFrame *frame, const QStringList &paths);
// The name is one of a graph file as a drop takes it.
bool graph_drop_name_accepted(const QString &path);

// The view's clicks in edit mode, to the graph object. button_up runs at
// once when run_now is set, else is queued; left_click sets the device's
// pending flag and runs at once when the graph has a name.
void gui_graph_button_up(gr_device *dev, int x, int y, int run_now);
void gui_graph_left_click(gr_device *dev, int x, int y);

// Gives a bar control a command and the caption and tool tip of its
// string-table text ("caption\ntip").
void graph_set_control_command(QAction *control, int id);
// The string-table text of a command, empty when it has none.
QString graph_command_string(int id);

// Scales a point in graph units to pixels of the device's drawing
// rectangle, in place: 32000 units span the longer side when it is a whole
// multiple of the shorter one. A device without one, or a rectangle with a
// side of zero, leaves the point unchanged.
void graph_to_window(const gr_device *dev, QPoint *p);
