// What the graph frame needs of the graph editor, which this build does not
// have yet: the editor's state of a graph (recording, undo and redo), the
// bridge's debug level, the last recording, the Start/Stop Graph Editor
// command and the editor's own menu commands. Each answers as a frame that
// can only view graphs does: nothing is recorded, nothing can be undone,
// the editor cannot be started, its commands are disabled.
#pragma once
#include <string>

struct gr_device;
class GraphFrame;

// The editor's state of the graph on a device.
struct graph_editor_state {
    bool recording = false;     // a recording runs and is not saved
    bool undo = false, redo = false;
    std::string undo_text, redo_text;
};
graph_editor_state graph_editor_state_of(const gr_device *dev);

// The graph-editor bridge's debug level (0 to 4): at 3 or more the frame's
// editor lines are queued visibly.
int graph_editor_debug_level();

// The last recording (an entry name or a file path, empty for none) and
// its index in the recordings list (-1 for a file path).
const std::string &graph_last_recording();
int graph_last_recording_index();

// Command 32942 (Start/Stop Graph Editor). Without the editor it cannot
// start editing (the frame's update disables it); a frame that is editing
// goes back to viewing. A replaceable routine so that
// the tests can see when the frame is sent the command.
extern void (*graph_start_stop_editor_fn)(GraphFrame *frame);

// The editor's menu and tool commands (the Object, Graph, Tools, recorder
// and Help menus, Rename, Apply Scheme, the object browser): true when id
// is one of them. They are disabled and do nothing.
bool graph_editor_command(int id);
