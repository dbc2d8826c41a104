// The graph editor's fields of a graph's device that the editor's windows
// read and write beside the device record's own (the current object of the
// latest request, the busy and paused flags, the selection's kind code, the
// undo and redo texts), and the editor's request to the graph object to
// open its editor.
#pragma once
#include <string>

struct gr_device;

// The object reference of the latest editor request ("" none).
const char *gedit_cur_object(const gr_device *dev);
void gedit_set_cur_object(gr_device *dev, const char *object);
// The graph's name (empty for a graph that is not live).
const char *gedit_graph_name(const gr_device *dev);
// The editor reports the graph busy (the busy cursor).
bool gedit_busy(const gr_device *dev);
void gedit_set_busy(gr_device *dev, bool on);
// The selection's kind code (0 or -1 none).
int gedit_sel_kind_code(const gr_device *dev);
void gedit_set_sel_kind_code(gr_device *dev, int code);
// The recording's paused flag.
bool gedit_recording_paused(const gr_device *dev);
void gedit_set_recording_paused(gr_device *dev, bool on);
// Undo and redo: available and their descriptions.
struct gedit_undo_state {
    bool undo = false, redo = false;
    std::string undo_text, redo_text;
};
gedit_undo_state gedit_undo_of(const gr_device *dev);
void gedit_set_undo(gr_device *dev, const gedit_undo_state &st);
// Forgets the fields of a device that goes.
void gedit_device_forget(const gr_device *dev);

// Tells the graph object that its editor opens (".GRAPH.OpenEditor"): at
// once when no frame is editing and the debug level is 0, else queued
// (visible or hidden). True at once for a graph without a name; false when
// the kernel was busy (after a message).
bool gedit_open_editor(gr_device *dev, bool visible);
// The window's busy timer of the device stops.
void gedit_stop_busy_timer(gr_device *dev);
