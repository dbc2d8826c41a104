// The graph editor's edit mode: the Start/Stop Graph Editor command (32942)
// with its questions about unsaved recordings and graphs, the frame's
// layout for viewing and editing (the object browser's pane, the Tool
// Modes and Object properties bars), the browser's show/hide command, the
// frame's sizing, the last recording and the recordings list's commands.
#pragma once
#include <string>
#include <vector>

struct gr_device;
class GraphFrame;
class QWidget;

// Command ids of this file.
enum gedit_mode_cmd_id {
    GEDIT_CMD_BROWSER = 33108,
    GEDIT_CMD_CUSTOMIZE = 35001,
    GEDIT_CMD_RECORDING_FIRST = 36000,
    GEDIT_CMD_RECORDING_LAST = 38000,
};

// The docking pane of the object browser.
constexpr int GEDIT_BROWSER_PANE = 60004;

// Command 32942. A replaceable routine so that the tests can see when the
// frame is sent the command.
void graph_editor_start_stop(GraphFrame *frame);
extern void (*graph_start_stop_editor_fn)(GraphFrame *frame);

// Puts the graph frame's side of the graph editor bridge in place (the
// frame's commands, enabled state and edit mode, the application's wait
// cursor, the object browser and the right-click menu).
void graph_editor_install();

// The questions of leaving edit mode: the index of the label chosen, -1
// when the box was closed. The tests answer in its place.
extern int (*graph_editor_question_fn)(QWidget *owner, const std::string &text, const std::string &detail,
                                       const std::vector<std::string> &labels);

// The editor's state of the graph on a device (undo and redo, recording).
struct graph_editor_state {
    bool recording = false;     // a recording runs and is not saved
    bool undo = false, redo = false;
    std::string undo_text, redo_text;
};
graph_editor_state graph_editor_state_of(const gr_device *dev);

// The last recording (an entry name of the recordings list or a file path,
// empty for none) and its index in the list (-1 for a file path), shared
// by all graph frames.
const std::string &graph_last_recording();
int graph_last_recording_index();
void graph_set_last_recording(const std::string &name, int index);

// The frame's commands and updates of this file; false when id is not one.
bool graph_edit_mode_command(GraphFrame *frame, int id);
struct graph_cmd_ui;
bool graph_edit_mode_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui);
