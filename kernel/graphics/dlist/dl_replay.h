#pragma once
// Replaying a recorded display list: a device's own list onto its default
// entry, a graph file onto another entry, or one object of a list again;
// and the devices' tables of drawing callbacks that the entries call.
#include <cstdint>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/dlist/dl_opcodes.h"

// A device as a table of drawing callbacks. gr_device_call turns each
// executed command (and GR_CODE_BEGIN / GR_CODE_END) into one call of the
// table, with the operands read from the pending command and the drawing
// state; a command whose entry is null is not drawn. Every callback gets
// the device's context and the graphics device. A device's entry function
// (the gr_entry_fn that recording and replay call) passes its table to
// gr_device_call.
struct gr_device_ops {
    // Called first for every code: false and nothing is drawn (the
    // device has nothing to draw on). Null: always ready.
    bool (*ready)(void *ctx, gr_device *dev);
    // Around a graph or a replay.
    void (*begin)(void *ctx, gr_device *dev);
    void (*end)(void *ctx, gr_device *dev);
    // GR_OP_PAGE and GR_OP_PAGE_OPACITY, after the state took the page,
    // with the background's opacity (100 for GR_OP_PAGE).
    void (*page)(void *ctx, gr_device *dev, int bg_opacity);
    // GR_OP_CLOSE; the entry then answers true, which ends a replay.
    void (*close)(void *ctx, gr_device *dev);
    // The commits of the line, fill and text styles, and the antialias
    // attribute, after the state took them.
    void (*pen)(void *ctx, gr_device *dev);
    void (*fill)(void *ctx, gr_device *dev);
    void (*font)(void *ctx, gr_device *dev);
    void (*antialias)(void *ctx, gr_device *dev);
    // Shapes in device coordinates; the relative commands come with their
    // points made absolute.
    void (*line)(void *ctx, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*lineto)(void *ctx, gr_device *dev, int32_t x, int32_t y);
    void (*moveto)(void *ctx, gr_device *dev, int32_t x, int32_t y);
    void (*rect)(void *ctx, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*oval)(void *ctx, gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*marker)(void *ctx, gr_device *dev, int32_t x, int32_t y, int32_t size, int32_t angle, int symbol);
    // Texts of len bytes (no NUL counted) at a point.
    void (*text)(void *ctx, gr_device *dev, int32_t x, int32_t y, const char *text, int len);
    void (*kmcl_text)(void *ctx, gr_device *dev, int32_t x, int32_t y, const char *text, int len);
    void (*pie)(void *ctx, gr_device *dev, int32_t x, int32_t y, int32_t radius, double a1, double a2);
    void (*poly_begin)(void *ctx, gr_device *dev);
    void (*poly_end)(void *ctx, gr_device *dev);
    void (*path_begin)(void *ctx, gr_device *dev);
    void (*path_end)(void *ctx, gr_device *dev);
    // GR_OP_BEZIER: four points. GR_OP_CURVETO and GR_OP_RCURVETO: the
    // current point, then three absolute points.
    void (*bezier)(void *ctx, gr_device *dev, const int32_t pts[8]);
    void (*curveto)(void *ctx, gr_device *dev, const int32_t pts[8]);
    void (*sleep)(void *ctx, gr_device *dev, int32_t ms);
    void (*update)(void *ctx, gr_device *dev);
    void (*object_begin)(void *ctx, gr_device *dev);
    void (*object_end)(void *ctx, gr_device *dev);
    // The serset commands. gr_device_call puts back the serset current
    // before each of them, and before the line and the weighted markers
    // too when lines_keep_serset is set.
    void (*pointcloud)(void *ctx, gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4]);
    void (*scatter)(void *ctx, gr_device *dev, int serset, int xvar, int yvar);
    void (*scatter_weighted)(void *ctx, gr_device *dev, int serset, int xvar, int yvar, int wvar, double scale);
    void (*scatter_line)(void *ctx, gr_device *dev, int serset, int xvar, int yvar);
    void (*values)(void *ctx, gr_device *dev, int serset, int xvar, int yvar, int zvar, const char *fmt, bool kmcl);
    void (*labels)(void *ctx, gr_device *dev, int serset, int xvar, int yvar, int zvar, int64_t handle, bool kmcl);
    // After every code but the close, once the device was ready.
    void (*after)(void *ctx, gr_device *dev);
    bool lines_keep_serset;
};

// Draws code (an opcode of dev's pending command, or GR_CODE_BEGIN /
// GR_CODE_END) through ops; true at the close command.
bool gr_device_call(const gr_device_ops &ops, void *ctx, gr_device *dev, int code);

// The text a window shows in place of a graph whose list was lost.
constexpr const char GR_NOT_RECORDED_TEXT[] = "The graph could not be recorded";
// Result of gr_replay_list when the device has no usable list.
constexpr int GR_REPLAY_LOST = -1;

// Replays the device's own list through its default entry: 5000, every
// command until the decoder answers non-zero, then 5001. The decoder's
// last result (1 at the end command, 691 or 6000-6003 otherwise), or
// GR_REPLAY_LOST without replaying when the list cannot be read. When
// answer is given it receives the entry's answer to 5001.
int gr_replay_list(gr_device *dev, bool *answer = nullptr);

// Called before each command of a stepped replay; false stops it.
typedef bool (*gr_replay_step_fn)(void *ctx, gr_device *dev);
// Result of a stepped replay that its step stopped.
constexpr int GR_REPLAY_STOPPED = -2;
// gr_replay_list with step called before every command (the 5001 call is
// made also when the step stopped the replay).
int gr_replay_list_stepped(gr_device *dev, gr_replay_step_fn step, void *ctx, bool *answer = nullptr);

// Replays a graph file open on fd through entry (with ctx), executing on
// dev without touching dev's own list; the entry in force is restored
// afterwards. Returns the command's code through gph_read_error, whose
// messages name the file as `file` (null: the reader's default words): 0
// at the end command, 1 at Break, else 610 or 692 after the message.
// Break is polled for as the commands are replayed.
int gr_replay_file(gr_device *dev, int fd, gr_entry_fn entry, void *ctx, const char *file);

// Replays the device's own list through entry (with ctx): 5000, every
// command until the decoder answers non-zero, then 5001; the entry in
// force is restored afterwards. A list still being recorded is flushed
// and rewound first. The decoder's last result (GR_READ_BREAK when Break,
// polled for as the commands are replayed, was pressed), or
// GR_REPLAY_LOST without replaying when the list cannot be read.
int gr_replay_list_into(gr_device *dev, gr_entry_fn entry, void *ctx);

// Redraws the object whose begin command lies at stream offset `offset`
// of dev's list, with the drawing state saved when it began: the commands
// from its begin up to its end command. 0 when it was drawn, 1 when the
// offset holds no object begin or the list cannot be read.
int gr_redraw_object(gr_device *dev, int32_t offset, const gr_state &saved);
