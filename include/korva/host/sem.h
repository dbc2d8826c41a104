// The path-diagram builder as its windows see it: the builder's state of
// a builder device, the diagram's objects, the selection, zoom and gestures
// of the canvas, and the signals the windows send the model.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct gr_device;
struct sem_draw_object;

constexpr int GR_SEM_WORD = 129;     // a tool or toolbar word, NUL included
constexpr int GR_SEM_LABEL = 5292;   // an undo or redo label, NUL included

// The path-diagram builder's state of a builder device (kind 3): what the
// model pushes through _sedi, and the canvas's zoom and selection.
struct gr_sem_fields {
    int32_t estmode;           // 0 or 1
    int32_t tool;              // 100..116, 0 none
    char toolbar_word[GR_SEM_WORD];
    int32_t toolbar_kind;
    uint8_t busy;
    int32_t cursor_timer;      // the running busy timer, 0 none
    double latent_w, latent_h, observed_w, observed_h;
    uint8_t undo_ok, redo_ok;
    char undo_label[GR_SEM_LABEL];
    char redo_label[GR_SEM_LABEL];
    uint8_t dirty;
    int32_t estimates;         // 0 none, 1 hide, 2 show
    uint8_t estimates_stale;
    int32_t group;             // -1 none
    uint8_t stdized;
    uint8_t resize;
    int32_t zoom;              // percent, 0 before the first layout
    double zoom_anchor_x, zoom_anchor_y;
    // Selected object numbers, ascending, and the union of the bounds of
    // the selected nodes (left, top, right, bottom; empty when left >= right).
    std::vector<int32_t> selection;
    int32_t selection_rect[4];
    // A gesture of the canvas, from button down to button up: the objects
    // a path drag began on and points at, the one highlighted, the sizing
    // and connector handles taken (-1 none), the drag's start and current
    // points (client pixels), the rubber band or creation rectangle (start
    // and current point; empty when left >= right and top >= bottom), the
    // modifiers of the last move, and the auto-scroll timer.
    uint8_t moving, button_down, pointer_left, last_shift, last_ctrl;
    int32_t path_start, path_target, hover, sizing_handle, connector_handle;
    int32_t drag_start[2], drag_cur[2];
    int32_t feedback[4];
    int32_t scroll_timer;
    int32_t cursor;            // sem_cursor of the canvas
    // Client pixel of the page's top left: minus the scroll positions.
    int32_t page_origin[2];
    uint8_t grid_hidden;       // the canvas's grid is not shown
    // An empty diagram opened while the model objects were missing; once
    // an edit was refused, the refusal has been said.
    uint8_t without_model = 0;
    uint8_t without_model_told = 0;
};

// Object kinds: connectors (1 straight, 2 curved), nodes (3 rectangle, 4
// ellipse, 5 free-standing object, 6 free-standing rectangle).
constexpr int SEM_KIND_LINE = 1;
constexpr int SEM_KIND_CURVE = 2;
constexpr int SEM_KIND_BOX = 3;
constexpr int SEM_KIND_ELLIPSE = 4;
constexpr int SEM_KIND_FREE = 5;
constexpr int SEM_KIND_FREE_BOX = 6;

// Zoom steps in percent.
constexpr int SEM_ZOOM_STEPS[] = {50, 75, 100, 125, 150, 200, 300, 400, 800};

// Cursors the canvas asks for.
enum sem_cursor : int {
    SEM_CURSOR_ARROW = 0,
    SEM_CURSOR_CROSS,
    SEM_CURSOR_IBEAM,
    SEM_CURSOR_SIZEALL,
    SEM_CURSOR_SIZENWSE,
    SEM_CURSOR_SIZENS,
    SEM_CURSOR_SIZENESW,
    SEM_CURSOR_SIZEWE,
    SEM_CURSOR_CONNECTOR,   // over a connector handle
};

// A move or creation drag starts past 7 pixels.
constexpr int SEM_DRAG_THRESHOLD = 7;

// What became of a signal.
enum sem_send_result : int {
    SEM_SENT = 0,
    SEM_DROPPED = 1,   // "<multiple>", too long for a command line, no buffer
    SEM_REFUSED = 2,   // a control byte, byte 0xFF or unbalanced compound quotes
};

// The byte that stands for a line break in the model's texts.
constexpr unsigned char SEM_LINE_BREAK = 26;
inline bool sem_is_connector(int kind) { return kind == SEM_KIND_LINE || kind == SEM_KIND_CURVE; }

// The builder's state of the device.
gr_sem_fields &host_sem_state(gr_device *dev);
const gr_sem_fields &host_sem_state(const gr_device *dev);
// A signal is being certified (the builder's test mode): the windows send
// the model no Exit.
int host_sem_certifying();

// Signals to the model (a sem_send_result): verb with its argument and
// undo description, typed into the Review when typed is set; a new
// diagram; the tool, the estimation mode, the group, the selection, a
// variable's name picked for the selected node, a variable with a prefix.
int host_sem_signal(const char *name, const char *verb, const char *arg, const char *desc, bool typed = false);
int host_sem_signal_new();
int host_sem_tool_signal(gr_device *dev);
int host_sem_estmode_signal(gr_device *dev);
int host_sem_group_signal(gr_device *dev, int group);
int host_sem_selection_signal(gr_device *dev, const int32_t *numbers, int count);
int host_sem_variable_signal(gr_device *dev, const char *text);
int host_sem_variable_prefix_signal(gr_device *dev, const char *name, const char *prefix);
// The longest line a signal may make.
int64_t host_sem_line_limit();
// The busy cursor of the builder window set or cleared.
void host_sem_set_busy(gr_device *dev, int busy);
// An error box owned by the builder's window.
void host_sem_error_box(gr_device *dev, const char *text);

// The model's settings: the string a class-system path reaches (null when
// it is none); the elements of the array it reaches as texts (1, 0 when it
// reaches no array, -1 when nothing; either vector may be null); isexog is
// 1, isexog is 0 or absent, familylink is "multinomial logit".
const char *host_sem_setting(const char *path);
int host_sem_setting_texts(const char *path, std::vector<std::string> *out, std::vector<bool> *is_string);
bool host_sem_isexog();
bool host_sem_isexog_zero();
bool host_sem_familylink();

// The diagram's objects in drawing order: their number, object n (null out
// of range), its kind and its point i in client pixels.
int host_sem_object_count(gr_device *dev);
const sem_draw_object *host_sem_object(gr_device *dev, int n);
int host_sem_object_kind(const sem_draw_object *o);
void host_sem_object_point(const sem_draw_object *o, int i, int *x, int *y);
// Its bounds in client pixels: left, top, right, bottom (empty when left >
// right).
void host_sem_object_bounds(const sem_draw_object *o, float out[4]);
// The one selected object (its number in *number), else null; several
// nodes are selected; the selection replaced, and emptied (with notify,
// "Selected" is sent empty when something was selected).
const sem_draw_object *host_sem_selected_object(gr_device *dev, int *number = nullptr);
bool host_sem_multiple_nodes_selected(gr_device *dev);
void host_sem_set_selection(gr_device *dev, std::vector<int32_t> numbers);
void host_sem_clear_selection(gr_device *dev, bool notify);
// The objects numbers painted into the pixels (premultiplied 32-bit, native
// order) in mode, moved by (dx, dy); false when the list cannot be replayed.
bool host_sem_paint_objects(gr_device *dev, unsigned char *pixels, int width, int height, int stride,
                            const std::vector<int32_t> &numbers, int mode, int dx, int dy);
// The zoom set by code for the client size; true when it did not change.
bool host_sem_set_zoom(gr_device *dev, int code, int client_w, int client_h);
// The square of sizing handle 1..8 around the rectangle; a box resized by
// the drag of a handle (out the new box, (ax, ay) the fixed point).
void host_sem_handle_rect(int32_t out[4], int handle, int l, int t, int w, int h);
void host_sem_resize_box(int32_t out[4], int handle, const int32_t box[4], bool keep_aspect, int dx, int dy,
                         int32_t *ax, int32_t *ay);
// The canvas's gestures: button down, move and up at client pixels, and
// an arrow key (true when taken).
void host_sem_mouse_down(gr_device *dev, int x, int y, bool shift);
void host_sem_mouse_move(gr_device *dev, int x, int y, bool shift, bool ctrl, bool button);
void host_sem_mouse_up(gr_device *dev, int x, int y, bool shift, bool ctrl);
bool host_sem_keydown(gr_device *dev, int direction, bool shift, bool ctrl);
// The box a click of the current variable tool at the point adds (left,
// top, right, bottom); false for other tools.
bool host_sem_default_box(gr_device *dev, int x, int y, int32_t out[4]);

// The statement a signal becomes, every part escaped by the quoting rule,
// for a signal that runs at once rather than through the keyboard ring
// (the file dialog's Save); false (out untouched) when a part cannot be
// carried whole.
bool host_sem_signal_statement(const char *name, const char *verb, const char *arg, const char *desc,
                               std::string *out);
