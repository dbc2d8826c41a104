#pragma once
// A graphics device: the display list of the graph being drawn, the current
// drawing state that the commands change, and the entry that draws each
// executed command. Replay reads the list back through the same state and
// entry.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_opcodes.h"
#include "include/korva/host/sem.h"

constexpr int GR_DASH_SLOTS = 20;
constexpr int GR_CONTOUR_LEVELS = 500;
constexpr int GR_TEXT_SLOT = 5292;
constexpr int GR_FMT_SLOT = 60;
constexpr int GR_FONT_SLOT = 128;

// Codes passed to the entry besides the opcodes.
constexpr int GR_CODE_BEGIN = 5000;
constexpr int GR_CODE_END = 5001;

struct gr_line_attrs {
    double linewidth;
    int32_t alignstroke;      // 0 default or inside, 1 center, 2 outside
    int32_t linergb[3];
    int32_t linedash[1 + GR_DASH_SLOTS];  // index n of the last entry, then entries
    uint8_t pen_dirty;
    int32_t lineopacity;
};

struct gr_shade_attrs {
    int32_t shadergb[3];
    double shadelevel;        // percent, -1 unset
    uint8_t shadepattern;
    uint8_t shade_dirty;
    int32_t shadeopacity;
};

struct gr_text_attrs {
    int32_t textrgb[3];
    double textsize;          // points
    int32_t textangle;        // tenths of a degree
    uint8_t texthalign;
    uint8_t textvalign;
    char textfont[GR_FONT_SLOT];
    uint8_t text_dirty;
    int32_t textopacity;
};

// The whole drawing state, a plain record so that it can be copied.
struct gr_state {
    int32_t x_extent, y_extent;
    double xalpha, xbeta, yalpha, ybeta;
    double gbeta;
    uint8_t xtransform, ytransform;
    double jitter, jitterseed;
    uint8_t antialias;
    double xbounds[2], ybounds[2];
    uint8_t symbol;
    int32_t symbolsize, symbolangle;
    double xsize, ysize;
    int32_t pen;
    uint8_t scatterline_connect_type;
    uint8_t scatterline_connect_missing;
    gr_line_attrs line;
    gr_shade_attrs shade;
    gr_text_attrs text;
    int32_t bg_red, bg_green, bg_blue, bg_opacity;
    uint8_t no_record;
    uint8_t maybe_draw;
    uint8_t force_attrs;
    uint8_t usepens;
    uint8_t naturally_white;
    uint8_t texttangent;
    double arrowlength, arrowwidth, arrowblength;
    uint8_t arrowfill;
    int32_t arrowcurve, arrowline;
    gr_line_attrs contour_pens[GR_CONTOUR_LEVELS];
    gr_shade_attrs contour_shades[GR_CONTOUR_LEVELS];
    uint8_t textorient;
};

// The command being recorded, decoded or executed. Attribute operands use
// the slot named like the state field they feed.
struct gr_pending {
    int32_t op;
    int32_t attr;
    uint8_t magic2, version, byte_order;
    int32_t x1, y1, x2, y2, x3, y3, x4, y4;
    int32_t size;
    double angle1, angle2;
    int32_t sleep_ms;
    int32_t serset, xvar, yvar, zvar, wvar;
    int64_t handle;
    int32_t box[4];
    double scale;
    int32_t text_len;
    char text[GR_TEXT_SLOT];
    char fmt[GR_FMT_SLOT];
    int32_t red, green, blue;
    // attribute operand slots
    uint8_t symbol;
    int32_t symbolsize, symbolangle;
    int32_t pen;
    double linewidth;
    int32_t alignstroke;
    int32_t lineopacity;
    int32_t linedash[1 + GR_DASH_SLOTS];
    double shadelevel;
    uint8_t shadepattern;
    int32_t shadeopacity;
    double textsize;
    int32_t textangle;
    uint8_t texthalign, textvalign;
    char textfont[GR_FONT_SLOT];
    int32_t textopacity;
    double xalpha, xbeta, yalpha, ybeta, gbeta;
    uint8_t scatterline_connect_type, scatterline_connect_missing;
    double jitter, jitterseed;
    double xbounds[2], ybounds[2];
    uint8_t xtransform, ytransform;
    uint8_t naturally_white, usepens, texttangent;
    double arrowlength, arrowblength, arrowwidth;
    uint8_t arrowfill;
    int32_t arrowcurve, arrowline;
    uint8_t textorient;
    uint8_t antialias;
    double xsize, ysize;
    int32_t x_extent, y_extent;
    int32_t bg_opacity;
    // kept by the device entries
    int32_t cur_x, cur_y;
    int32_t cur_px, cur_py;
    int32_t x0text, y0text, x1text, y1text;
};

// Device entry: called with its context and an opcode, or GR_CODE_BEGIN /
// GR_CODE_END around a graph or a replay; answers true to end a replay.
typedef bool (*gr_entry_fn)(void *ctx, struct gr_device *dev, int code);

// How the window finds the plotted points of the object under edit: a
// point's device x is its x value times xscale plus xoff, its y likewise.
// Variable and observation numbers are 0-based, -1 when not given.
struct gr_ged_plot {
    int32_t serset;
    int32_t xvar, yvar, xvar2, yvar2;
    double xoff, xscale, yoff, yscale;
    double msize;                  // marker size in device units
    int32_t obs;                   // the observation under edit; -1 all
    double label_dx, label_dy;     // label offset from its point
    int32_t label_pos_var;         // variable of the clock positions; -1 none
    // Point data kept by the window code (device x, y pairs of the first
    // and the second points), released with the extent.
    std::vector<double> points, points2;
    int32_t npoints;
};

constexpr uint8_t GR_KIND_WINDOW = 2;
constexpr uint8_t GR_KIND_SEM = 3;

// The path-diagram builder's state of a builder device (gr_sem_fields):
// the desktop's door holds its shape.

struct gr_device {
    dl_buffer dl;
    gr_state st;
    gr_pending pend;
    uint8_t poly_open;
    uint8_t object_open;
    int32_t object_ids[3];
    uint8_t kind;
    uint8_t page_done;
    // screen device state
    int32_t scr_window_number;
    int32_t scr_draw_rect[4];
    int32_t scr_menu_id;       // Window-menu command id (5000 + slot), 0 none
    uint8_t scr_window;        // the graph is listed as a window
    uint8_t scr_keep_order;    // the next show leaves the window order alone
    uint64_t scr_shown_seq;    // order of the last show: the highest is on top
    char scr_title[GR_FONT_SLOT + 1];
    char name[GR_FONT_SLOT];
    // The file the window's graph was last saved or exported to (UTF-8),
    // empty before the first save.
    char last_file[5286];
    // graph-editor state read by _gedi()
    int32_t ged_mode;          // 1..6
    int32_t ged_dragable;      // 0..3
    uint8_t ged_dragging, ged_recording, ged_pending;
    uint8_t ged_undo_ok, ged_redo_ok;
    std::string ged_undo_label, ged_redo_label;
    uint8_t ged_xtransform, ged_ytransform;   // 1 linear, 2 log
    // The object under edit: its class word, reference (or plot class
    // word, or "markerlabel"), kind code, box (left, top, right, bottom)
    // and whether an extent was given.
    std::string ged_extent_word, ged_object;
    int32_t ged_extent_kind;
    int32_t ged_extent[4];
    uint8_t ged_extent_valid;
    gr_ged_plot ged_plot;
    // The contextual toolbar: class word (prefix removed), kind code, object
    // path, index (-1 none); the word had the prefix "key_" or "key_2_"; the
    // key's reference when "key_" was given.
    std::string ged_toolbar_word, ged_toolbar_object;
    int32_t ged_toolbar_kind, ged_toolbar_index;
    uint8_t ged_key, ged_key2;
    std::string ged_key_object;
    // The object reference of the last browser operation.
    std::string ged_browser_object;
    // The busy cursor and its running timer (0 none).
    uint8_t ged_busy;
    int32_t ged_cursor_timer;
    // The recording is paused (set and cleared by the window's recorder).
    uint8_t ged_recording_paused;
    // The desktop window that shows the graph (its view), null without one.
    // The view owns the device and frees it when it goes.
    void *win_view;
    // The folder a relative file name of the graph is resolved against
    // (UTF-8), empty when there is none.
    char file_dir[5286];
    // Window drawing: the view must render the graph again (the list or
    // the window's size changed); painting is suspended; the half-drawn
    // picture has been copied to the window since the replay began.
    uint8_t must_rerender, rendered, paint_suspended, presented;
    // Replays in progress (a pumped replay dispatches window events, whose
    // handlers may close the window): while it is non-zero a close only
    // sets print_cancel and close_pending, and runs when the replay ends.
    int32_t replaying;
    uint8_t print_cancel, close_pending;
    struct scr_device *scr;    // the screen device's drawing state, made on first use
    gr_entry_fn default_cb;
    void *default_ctx;
    gr_entry_fn live_cb;
    void *live_ctx;
    gr_sem_fields sem;
};

// Resets the drawing state to the page defaults (the text face is kept).
void gr_page_reset(gr_device *dev);
// Initialises a zero-filled record as a window device with no entry yet.
void gr_device_init(gr_device *dev);
// Executes the pending command on the state and passes it to the live
// entry while maybe_draw is set; the entry's answer, else false.
bool gr_exec_op_state(gr_device *dev);
inline bool gr_exec_op(gr_device *dev)
{
    const int op = dev->pend.op;
    if (op == GR_OP_PAGE || op == GR_OP_PAGE_OPACITY || op == GR_OP_ATTR) return gr_exec_op_state(dev);
    if (dev->st.maybe_draw && dev->live_cb) return dev->live_cb(dev->live_ctx, dev, op);
    return false;
}
// Page extents for a page of xsize by ysize inches: the longer side 32000,
// the other proportional (truncated).
void gr_page_extents(double xsize, double ysize, int32_t *x_extent, int32_t *y_extent);
