#pragma once
// The graph editor's bridge. Graph programs push the editor's state into
// the window's device and frame with `_gedi` (undo and redo labels, flags,
// the extents of the object under edit, the contextual toolbar, the object
// browser, the right-click menu, preferences, dialogs, the busy cursor);
// the graph window queues its commands back to those programs through the
// routines here. Whatever acts on a window goes through gedi_host, which
// the desktop program fills; with a hook unset the kernel behaves as
// without a window.
#include <cstdint>
#include <string>

struct gr_device;
struct parse_ctx;

// Commands sent to the editor frame (its command identifiers).
constexpr int GEDI_CMD_SHOW = 32916;            // show the frame
constexpr int GEDI_CMD_TOOLBAR = 32917;         // the contextual toolbar changed
constexpr int GEDI_CMD_START_STOP = 32942;      // Start/Stop Graph Editor (a toggle)
constexpr int GEDI_CMD_POINT_ON_OBJECT = 32960; // point on object

// The busy cursor's timer on the device window: its identifier and period.
constexpr int GEDI_BUSY_TIMER_ID = 6;
constexpr int GEDI_BUSY_TIMER_MS = 1000;

// Limits of the preference and dialog operands.
constexpr int GEDI_PREF_NAME_MAX = 384;      // prefixed section name, entry
constexpr int GEDI_PREF_TEXT_MAX = 5286;     // stored text
constexpr int GEDI_DIALOG_NAME_MAX = 128;    // characters of the dialog name used
constexpr int GEDI_DIALOG_ARGS_MAX = 5400;   // argument text of showdialog

// The window layer's side of the bridge, gedi_window_host, whose shape
// the desktop's door holds.
#include "include/korva/host/gedi_host.h"

extern gedi_window_host gedi_host;

// Process-wide state of the bridge. The debug level is gedi_debug_level
// (gr_window.h): 2 and 4 echo each `_gedi` line, 3 and 4 make the commands
// the bridge queues visible.
struct gedi_state {
    // The editor frame was enabled before the busy cursor disabled it.
    uint8_t window_was_enabled = 0;
};
extern gedi_state gedi;

// The `_gedi` command; reads the rest of the line from the interpreter's
// parse context. 0 when done.
int cmd_gedi(int);

// The cursor action: busy 1 disables the editor frame and starts the busy
// timer, 0 enables the frame again when it was enabled before. The graph
// window calls it too.
void gedi_set_busy(gr_device *dev, int busy);
// Stops the busy cursor's watchdog timer of the device, if one runs.
void gedi_stop_busy_timer(gr_device *dev);

// Queue routines of the graph window. Each queues a line to the graph
// object named by the device (hidden unless show is set); nothing when the
// device has no name.
// ".NAME.OpenEditor": queued when a window is already editing or the
// debug level is not 0, else run at once; false only when the interpreter
// was busy (an error box has been shown).
bool gedi_open_editor(gr_device *dev, int show);
// ".NAME.ModeChange".
void gedi_mode_change(gr_device *dev, int show);
// ".NAME.BrowserSelect OBJECT" (an object "." is sent as empty).
void gedi_browser_select(gr_device *dev, const char *object, int show);
// True when text may stand bare in a line to the graph objects as an
// object reference: names (letters, digits and "_", not a digit first)
// joined by ".", each maybe followed by indices "[digits]", maybe after a
// leading ".". The lines carry graph and object names and style values
// from graph files and class objects, which may hold anything: a text with
// a blank, a quote, a "$" or a backquote would change what the line does,
// so a line with any other text is not sent.
bool gedi_object_ref_ok(const char *text);
bool gedi_object_ref_ok(const std::string &text);
// Queues the line followed by a carriage return, after the byte 0xFF when
// hidden (the line stays out of the Review history). A line holding a
// carriage return or a line feed would run its rest as another command:
// it is not queued (1); else 0.
int gedi_queue(const char *line, int hidden);

// Object-class word to kind code for extents (unknown -1, "none" and ""
// 0) and for the contextual toolbar (unknown -1, "none" and "" 0).
int gedi_object_kind(const char *word);
int gedi_toolbar_kind(const char *word);

// Reads the next token of the interpreter's parse context with the
// reference separators, quotes removed: the text, or null when empty. The
// text lives in the parse context's token buffer until the next read.
const char *gedi_object_arg();
// An object reference given: "." (no object) or a reference that resolves
// in the class system is 0; anything else "REF not allowed", 101.
int gedi_object_check(const char *ref);

// Clears the extent state of a device (nothing for null): no extent, not
// dragging, the box zeros, the plot's serset, observation and variables
// -1, its point data released.
void gedi_extent_reset(gr_device *dev);
// The device of the current graph that `_gedi` acts on (a graph window
// whose name is the current graph), or null.
gr_device *gedi_device();
