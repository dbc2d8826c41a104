// The graph editor as its windows see it: the editor state the bridge
// keeps in a graph device (tool, selection box, selected plot, contextual
// toolbar, browser object, busy cursor, recording, undo and redo), the
// bridge's calls, the class objects the editor reads (graph members, the
// grid, styles) and the selected plot's data set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct gr_device;

// The timer id of the busy watchdog that the bridge starts through the
// window hooks (gedi_host.h's start_timer).
constexpr int HOST_GRAPH_EDITOR_BUSY_TIMER = 6;

// ---- the editor state of a device -------------------------------------------

// The tool (1..6) and the selection's drag constraint (0..3); the tool set
// by the window.
int host_graph_editor_mode(const gr_device *dev);
void host_graph_editor_set_mode(gr_device *dev, int mode);
int host_graph_editor_dragable(const gr_device *dev);
// The object under edit: whether an extent was given, its kind code and its
// box (left, top, right, bottom in graph units).
bool host_graph_editor_extent_valid(const gr_device *dev);
int host_graph_editor_extent_kind(const gr_device *dev);
const int32_t *host_graph_editor_extent(const gr_device *dev);
// The page's height in device units (the width is graph.h's x extent).
int32_t host_graph_editor_y_extent(const gr_device *dev);

// The selected plot, as the bridge keeps it.
struct host_graph_editor_plot {
    int serset = -1;               // its data set, -1 none
    long long obs = -1;            // the observation under edit, -1 all
    int xvar = -1, yvar = -1, xvar2 = -1, yvar2 = -1;
    double xscale = 1, xoff = 0, yscale = 1, yoff = 0;
    double msize = 0;              // marker size in device units
    double label_dx = 0, label_dy = 0;
    int label_pos_var = -1;        // variable of the clock positions, -1 none
};
host_graph_editor_plot host_graph_editor_plot_of(const gr_device *dev);

// The gesture flags: a drag is under way; a click waits for its answer.
bool host_graph_editor_dragging(const gr_device *dev);
void host_graph_editor_set_dragging(gr_device *dev, int on);
void host_graph_editor_set_pending(gr_device *dev, int on);

// The contextual toolbar: class word, object path, kind code, index (-1
// none); the word had the prefix "key_" or "key_2_"; the key's reference.
const std::string &host_graph_editor_toolbar_word(const gr_device *dev);
const std::string &host_graph_editor_toolbar_object(const gr_device *dev);
int host_graph_editor_toolbar_kind(const gr_device *dev);
int host_graph_editor_toolbar_index(const gr_device *dev);
bool host_graph_editor_key(const gr_device *dev);
bool host_graph_editor_key2(const gr_device *dev);
const std::string &host_graph_editor_key_object(const gr_device *dev);

// The object reference of the last browser operation, and set.
const std::string &host_graph_editor_browser_object(const gr_device *dev);
void host_graph_editor_set_browser_object(gr_device *dev, const std::string &object);

// The busy cursor is on; set (1) or cleared (0) as the bridge does, with
// its frame, cursor and watchdog timer; the watchdog stopped alone.
bool host_graph_editor_busy(const gr_device *dev);
void host_graph_editor_set_busy(gr_device *dev, int busy);
void host_graph_editor_stop_busy_timer(gr_device *dev);

// The recording is on, and paused; set (1) or cleared (0).
bool host_graph_editor_recording(const gr_device *dev);
void host_graph_editor_set_recording(gr_device *dev, int on);
bool host_graph_editor_recording_paused(const gr_device *dev);
void host_graph_editor_set_recording_paused(gr_device *dev, int on);

// Undo and redo are possible, and their labels.
bool host_graph_editor_undo_ok(const gr_device *dev);
bool host_graph_editor_redo_ok(const gr_device *dev);
const std::string &host_graph_editor_undo_label(const gr_device *dev);
const std::string &host_graph_editor_redo_label(const gr_device *dev);

// The graph's changes have been saved: the graph is no longer dirty.
void host_graph_editor_clear_dirty(const gr_device *dev);

// ---- the bridge -------------------------------------------------------------

// The editor's debug level (3 and above show the hidden lines).
int host_graph_editor_debug_level();
// Opens (or closes) the editor on the device's graph, the line shown when
// show is set; false when the graph cannot be edited.
bool host_graph_editor_open(gr_device *dev, int show);
// Tells the graph the object the browser selected ("" or "." none).
void host_graph_editor_browser_select(gr_device *dev, const char *object, int show);
// The text is an object reference that may go bare into a line.
bool host_graph_editor_object_ref_ok(const std::string &text);

// ---- the class objects the editor reads -------------------------------------

// The object a reference reaches exists; it is of (or derives from) class
// cls; its class name ("" for none).
bool host_graph_editor_object_exists(const char *ref);
bool host_graph_editor_object_of_class(const char *ref, const char *cls);
std::string host_graph_editor_object_class(const char *ref);
// The double a reference reaches (false, out untouched, when it reaches
// none). The string it reaches is sem.h's host_sem_setting, the texts of
// an array host_sem_setting_texts.
bool host_graph_editor_object_double(const char *ref, double *out);
// The doubles of the array a reference reaches, in order (other elements
// skipped); false, and out untouched, when it reaches no array.
bool host_graph_editor_object_doubles(const char *ref, std::vector<double> *out);
// Loads the catalogue of the style files of kind (".style" files) into
// __STYLES, as the style lists of the editor's bar show it.
int host_graph_editor_load_styles(const char *kind);

// ---- the selected plot's data set ---------------------------------------------

// Makes the data set current: its observation count, -1 when it cannot be.
long long host_graph_editor_serset_rows(int serset);
// The values of n variables of observation i (a variable -1 reads as
// missing); false when i is out of range.
bool host_graph_editor_serset_values(long long i, const int *vars, int n, double *out);
