// Replay of display lists: the protocol every repaint, export and object
// redraw follows, and the one dispatch of each executed command to a
// device's table of drawing callbacks.
#include "kernel/graphics/dlist/dl_replay.h"

#include <algorithm>
#include <memory>

#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/core/interp_break.h"

namespace {

// Puts back the serset that was current when it was made (releasing the
// current one when there was none): a serset command draws from the serset
// it names without changing which one the commands after it see.
struct gr_serset_keeper {
    // Taken when the keeper is constructed, so it must be declared before the callback that may
    // select another serset. A negative value means that none was current.
    int32_t noted = serset_sys.current;
    gr_serset_keeper() = default;
    // Copying is forbidden because each copy would run the destructor too, and the serset would be
    // put back more than once and at different moments.
    gr_serset_keeper(const gr_serset_keeper &) = delete;
    gr_serset_keeper &operator=(const gr_serset_keeper &) = delete;
    ~gr_serset_keeper()
    {
        if (noted < 0) {
            if (serset_sys.current >= 0) serset_release();
        } else if (serset_sys.current != noted) {
            serset_select(noted);
        }
    }
};

// The current point moved by an offset, added in 64 bits and held within
// 32: a chain of relative commands may walk past the 32-bit range.
int32_t gr_offset(int32_t from, int32_t by)
{
    // For example, from 2147483647 and by 10 give 2147483657 in 64 bits, which is held at
    // 2147483647; a 32-bit sum would overflow, which is undefined for signed integers.
    const int64_t v = static_cast<int64_t>(from) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Calls a callback that takes only the context and the device, when the
// table has it.
void gr_call0(void (*fn)(void *, gr_device *), void *ctx, gr_device *dev)
{
    if (fn) fn(ctx, dev);
}

// Commands replayed between two polls for Break: a graph of millions of
// points is millions of commands, and a poll per command would cost more
// than drawing it.
constexpr int32_t GR_REPLAY_POLL_EVERY = 4096;

// Reads and executes commands from in on dev until the decoder answers
// non-zero; its answer. With breakable set, the window system is polled
// every GR_REPLAY_POLL_EVERY commands and a Break ends the replay with
// GR_READ_BREAK.
int gr_replay_loop(gr_device *dev, dl_buffer *in, bool breakable, gr_replay_step_fn step = nullptr,
                   void *step_ctx = nullptr)
{
    gr_pending &p = dev->pend;
    int32_t since_poll = 0;
    for (;;) {
        // The poll comes before the next opcode is read, so a Break falls between two commands and
        // never inside one. The count since the last poll is passed to win_poll_n before it is
        // cleared.
        if (breakable && since_poll >= GR_REPLAY_POLL_EVERY) {
            win_poll_n(winpoll.pollrate[0], since_poll);
            since_poll = 0;
            if (interp_break_flag()) return GR_READ_BREAK;
        }
        // Runs of lineto and moveto commands lying whole in the block are
        // taken straight from it; everything else goes through the decoder.
        if (in->status == DL_STATUS_GOOD && in->mode == DL_MODE_READ && in->byte_order == 2) {
            // One opcode byte and two 2-byte coordinates make 5 bytes. With only 4 left in the
            // block the command is cut by its edge, and the decoder has to read it.
            while (in->len - in->pos >= 5 && since_poll < GR_REPLAY_POLL_EVERY) {
                const uint8_t *b = in->block + in->pos;
                const int op = b[0];
                if (op != GR_OP_LINETO && op != GR_OP_MOVETO) break;
                // Asked before pos moves, so a stopped replay leaves this command unread. When the
                // opcode test above breaks out instead, step has not yet run for that command and
                // the call below the loop makes it, so step runs once per command.
                if (step && !step(step_ctx, dev)) return GR_REPLAY_STOPPED;
                ++since_poll;
                // The whole command is consumed before it executes, so the next read, here or in
                // the decoder, starts at the following opcode.
                in->pos += 5;
                in->total += 5;
                p.op = op;
                if (op == GR_OP_LINETO) {
                    // A lineto keeps its point in x2 and y2 and a moveto in x1 and y1;
                    // gr_device_call reads the same fields for these opcodes, so the pairs must
                    // not be swapped.
                    p.x2 = gr_coord_le(b + 1);
                    p.y2 = gr_coord_le(b + 3);
                } else {
                    p.x1 = gr_coord_le(b + 1);
                    p.y1 = gr_coord_le(b + 3);
                }
                // A true answer from the execution ends the replay just as the end of the list
                // does.
                if (gr_exec_op(dev)) return GR_READ_END;
            }
        }
        if (step && !step(step_ctx, dev)) return GR_REPLAY_STOPPED;
        ++since_poll;
        const int op = dl_read_u8(in);
        int rc = 0;
        // The opcode byte is already consumed here, so it is handed to both decoders. gr_decode_op
        // runs only when gr_decode_fast declines by returning false; otherwise rc holds the fast
        // decoder's result.
        if (!gr_decode_fast(dev, in, op, &rc)) rc = gr_decode_op(dev, in, op);
        if (rc != 0) return rc;
    }
}

bool gr_notify(gr_device *dev, int code)
{
    return dev->live_cb ? dev->live_cb(dev->live_ctx, dev, code) : false;
}

}  // namespace

int gr_replay_list(gr_device *dev, bool *answer)
{
    // Set before the first early return, so the caller reads false and not an old value when the
    // list is lost.
    if (answer) *answer = false;
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return GR_REPLAY_LOST;
    if (dl_reopen(&dev->dl)) return GR_REPLAY_LOST;
    // The default entry is installed without saving the previous one and stays in force after the
    // replay, unlike in gr_replay_list_into.
    dev->live_cb = dev->default_cb;
    dev->live_ctx = dev->default_ctx;
    gr_notify(dev, GR_CODE_BEGIN);
    dev->page_done = 0;
    const int rc = gr_replay_loop(dev, &dev->dl, false);
    // Sent whatever rc is, so each begin is matched by an end even when reading failed.
    const bool a = gr_notify(dev, GR_CODE_END);
    if (answer) *answer = a;
    return rc;
}

int gr_replay_list_stepped(gr_device *dev, gr_replay_step_fn step, void *ctx, bool *answer)
{
    if (answer) *answer = false;
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return GR_REPLAY_LOST;
    if (dl_reopen(&dev->dl)) return GR_REPLAY_LOST;
    dev->live_cb = dev->default_cb;
    dev->live_ctx = dev->default_ctx;
    gr_notify(dev, GR_CODE_BEGIN);
    dev->page_done = 0;
    // The replay is not breakable: only step, the end of the list or a failure ends it. A false
    // from step comes back as GR_REPLAY_STOPPED.
    const int rc = gr_replay_loop(dev, &dev->dl, false, step, ctx);
    const bool a = gr_notify(dev, GR_CODE_END);
    if (answer) *answer = a;
    return rc;
}

int gr_replay_list_into(gr_device *dev, gr_entry_fn entry, void *ctx)
{
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return GR_REPLAY_LOST;
    if (dl_reopen(&dev->dl)) return GR_REPLAY_LOST;
    // Saved only once the list has been reopened, so the early returns above leave the entry in
    // force untouched.
    const gr_entry_fn saved_cb = dev->live_cb;
    void *const saved_ctx = dev->live_ctx;
    dev->live_cb = entry;
    dev->live_ctx = ctx;
    gr_notify(dev, GR_CODE_BEGIN);
    const int rc = gr_replay_loop(dev, &dev->dl, true);
    gr_notify(dev, GR_CODE_END);
    dev->live_cb = saved_cb;
    dev->live_ctx = saved_ctx;
    return rc;
}

// dev must not be null, since it is used without a test. Commands are read from the local buffer
// but executed on dev, so its pending command changes as the file is replayed.
int gr_replay_file(gr_device *dev, int fd, gr_entry_fn entry, void *ctx, const char *file)
{
    // The reader is marked as owning an open file so that nothing is
    // created; it is never freed through dl_free, which would delete it.
    std::unique_ptr<dl_buffer> in(new dl_buffer());
    dl_init(in.get());
    in->spill_fd = fd;
    in->spill_open = 1;
    in->from_file = 1;
    const gr_entry_fn saved_cb = dev->live_cb;
    void *const saved_ctx = dev->live_ctx;
    dev->live_cb = entry;
    dev->live_ctx = ctx;
    gr_notify(dev, GR_CODE_BEGIN);
    // Stands when the rewind fails: no command is replayed, the entry still gets its begin and
    // end, and the failure is reported through gph_read_error.
    int rc = GR_READ_FAILED;
    if (dl_rewind(in.get()) == 0) rc = gr_replay_loop(dev, in.get(), true);
    gr_notify(dev, GR_CODE_END);
    dev->live_cb = saved_cb;
    dev->live_ctx = saved_ctx;
    return gph_read_error(rc, file);
}

// Neither GR_CODE_BEGIN nor GR_CODE_END is sent and live_cb is not changed. The drawing state is
// left as the object's commands made it, so a caller that needs the earlier one must keep it.
int gr_redraw_object(gr_device *dev, int32_t offset, const gr_state &saved)
{
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return 1;
    if (dl_seek(&dev->dl, offset, 0) != 0) return 1;
    const int op = dl_read_u8(&dev->dl);
    if (op != GR_OP_OBJECT_BEGIN) return 1;
    // Replaced only after the opcode proved to be an object begin, so a wrong offset returns 1
    // with the drawing state unchanged.
    dev->st = saved;
    if (gr_decode_op(dev, &dev->dl, op) != 0) return 0;
    for (;;) {
        const int next = dl_read_u8(&dev->dl);
        // The end command is read but not executed, so it causes no object_end callback from here.
        // The first one met ends the redraw.
        if (next == GR_OP_OBJECT_END) return 0;
        if (gr_decode_op(dev, &dev->dl, next) != 0) return 0;
    }
}

bool gr_device_call(const gr_device_ops &ops, void *ctx, gr_device *dev, int code)
{
    // A device that is not ready answers false even for GR_OP_CLOSE, and its after callback is
    // skipped too.
    if (!dev || (ops.ready && !ops.ready(ctx, dev))) return false;
    const gr_pending &p = dev->pend;
    const gr_state &st = dev->st;
    // Bounds the length handed to the text callbacks: -1 becomes 0, and anything above
    // GR_TEXT_SLOT - 1 becomes that.
    const int text_len = std::clamp(p.text_len, 0, GR_TEXT_SLOT - 1);
    switch (code) {
    case GR_CODE_BEGIN: gr_call0(ops.begin, ctx, dev); break;
    case GR_CODE_END: gr_call0(ops.end, ctx, dev); break;
    case GR_OP_PAGE: case GR_OP_PAGE_OPACITY:
        if (ops.page) ops.page(ctx, dev, code == GR_OP_PAGE_OPACITY ? p.bg_opacity : 100);
        break;
    case GR_OP_CLOSE:
        gr_call0(ops.close, ctx, dev);
        // Returns at once, so after is not called, and answers true even when the table has no
        // close callback.
        return true;
    case GR_OP_ATTR:
        if (p.attr == GR_ATTR_PEN_COMMIT) gr_call0(ops.pen, ctx, dev);
        else if (p.attr == GR_ATTR_SHADE_COMMIT) gr_call0(ops.fill, ctx, dev);
        else if (p.attr == GR_ATTR_TEXT_COMMIT) gr_call0(ops.font, ctx, dev);
        else if (p.attr == GR_ATTR_ANTIALIAS) gr_call0(ops.antialias, ctx, dev);
        break;
    case GR_OP_LINE: if (ops.line) ops.line(ctx, dev, p.x1, p.y1, p.x2, p.y2); break;
    case GR_OP_LINETO: if (ops.lineto) ops.lineto(ctx, dev, p.x2, p.y2); break;
    case GR_OP_RLINETO:
        // cur_x and cur_y must still hold the point before this command: from (100, 50) an offset
        // of (-30, 20) gives lineto (70, 70).
        if (ops.lineto) ops.lineto(ctx, dev, gr_offset(p.cur_x, p.x2), gr_offset(p.cur_y, p.y2));
        break;
    case GR_OP_MOVETO: if (ops.moveto) ops.moveto(ctx, dev, p.x1, p.y1); break;
    case GR_OP_RMOVETO:
        if (ops.moveto) ops.moveto(ctx, dev, gr_offset(p.cur_x, p.x1), gr_offset(p.cur_y, p.y1));
        break;
    case GR_OP_RECT: if (ops.rect) ops.rect(ctx, dev, p.x1, p.y1, p.x2, p.y2); break;
    case GR_OP_OVAL: if (ops.oval) ops.oval(ctx, dev, p.x1, p.y1, p.x2, p.y2); break;
    case GR_OP_POINT:
        if (ops.marker) ops.marker(ctx, dev, p.x1, p.y1, st.symbolsize, st.symbolangle, st.symbol);
        break;
    case GR_OP_POINT_HERE:
        if (ops.marker) ops.marker(ctx, dev, p.cur_x, p.cur_y, st.symbolsize, st.symbolangle, st.symbol);
        break;
    case GR_OP_POINT_SIZED:
        // The size comes with the command and replaces the state's symbolsize, while the angle and
        // the symbol still come from the state.
        if (ops.marker) ops.marker(ctx, dev, p.x1, p.y1, p.size, st.symbolangle, st.symbol);
        break;
    case GR_OP_TEXT: if (ops.text) ops.text(ctx, dev, p.x1, p.y1, p.text, text_len); break;
    case GR_OP_TEXT_HERE: if (ops.text) ops.text(ctx, dev, p.cur_x, p.cur_y, p.text, text_len); break;
    case GR_OP_KMCL_TEXT: if (ops.kmcl_text) ops.kmcl_text(ctx, dev, p.x1, p.y1, p.text, text_len); break;
    case GR_OP_KMCL_TEXT_HERE:
        if (ops.kmcl_text) ops.kmcl_text(ctx, dev, p.cur_x, p.cur_y, p.text, text_len);
        break;
    case GR_OP_PIE: if (ops.pie) ops.pie(ctx, dev, p.x1, p.y1, p.size, p.angle1, p.angle2); break;
    case GR_OP_POLY_BEGIN: gr_call0(ops.poly_begin, ctx, dev); break;
    case GR_OP_POLY_END: gr_call0(ops.poly_end, ctx, dev); break;
    case GR_OP_PATH_BEGIN: gr_call0(ops.path_begin, ctx, dev); break;
    case GR_OP_PATH_END: gr_call0(ops.path_end, ctx, dev); break;
    case GR_OP_BEZIER: {
        const int32_t pts[8] = {p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4};
        if (ops.bezier) ops.bezier(ctx, dev, pts);
        break;
    }
    case GR_OP_CURVETO: {
        const int32_t pts[8] = {p.cur_x, p.cur_y, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4};
        if (ops.curveto) ops.curveto(ctx, dev, pts);
        break;
    }
    case GR_OP_RCURVETO: {
        const int32_t cx = p.cur_x, cy = p.cur_y;
        // All three offsets count from the starting point, not from one another: with cx 10 and x
        // offsets 5, 10 and 15 the points lie at 15, 20 and 25.
        const int32_t pts[8] = {cx, cy, gr_offset(cx, p.x2), gr_offset(cy, p.y2), gr_offset(cx, p.x3),
                                gr_offset(cy, p.y3), gr_offset(cx, p.x4), gr_offset(cy, p.y4)};
        if (ops.curveto) ops.curveto(ctx, dev, pts);
        break;
    }
    case GR_OP_SLEEP: if (ops.sleep) ops.sleep(ctx, dev, p.sleep_ms); break;
    case GR_OP_UPDATE: gr_call0(ops.update, ctx, dev); break;
    case GR_OP_OBJECT_BEGIN: gr_call0(ops.object_begin, ctx, dev); break;
    case GR_OP_OBJECT_END: gr_call0(ops.object_end, ctx, dev); break;
    case GR_OP_POINTCLOUD: {
        // The braces of the case end its life, so the serset is put back before the after callback
        // runs.
        gr_serset_keeper keep;
        if (ops.pointcloud) ops.pointcloud(ctx, dev, p.serset, p.xvar, p.yvar, p.box);
        break;
    }
    case GR_OP_SERSET_SCATTER: {
        gr_serset_keeper keep;
        if (ops.scatter) ops.scatter(ctx, dev, p.serset, p.xvar, p.yvar);
        break;
    }
    case GR_OP_SERSET_WEIGHTED:
        // Without the flag no keeper is made, and a serset that the callback selects stays current
        // for the commands that follow.
        if (ops.lines_keep_serset) {
            gr_serset_keeper keep;
            if (ops.scatter_weighted) ops.scatter_weighted(ctx, dev, p.serset, p.xvar, p.yvar, p.wvar, p.scale);
        } else if (ops.scatter_weighted) {
            ops.scatter_weighted(ctx, dev, p.serset, p.xvar, p.yvar, p.wvar, p.scale);
        }
        break;
    case GR_OP_SERSET_LINE:
        if (ops.lines_keep_serset) {
            gr_serset_keeper keep;
            if (ops.scatter_line) ops.scatter_line(ctx, dev, p.serset, p.xvar, p.yvar);
        } else if (ops.scatter_line) {
            ops.scatter_line(ctx, dev, p.serset, p.xvar, p.yvar);
        }
        break;
    case GR_OP_SERSET_VALUES: case GR_OP_SERSET_KMCL_VALUES: {
        gr_serset_keeper keep;
        if (ops.values)
            ops.values(ctx, dev, p.serset, p.xvar, p.yvar, p.zvar, p.fmt, code == GR_OP_SERSET_KMCL_VALUES);
        break;
    }
    case GR_OP_SERSET_LABELS: case GR_OP_SERSET_KMCL_LABELS: {
        gr_serset_keeper keep;
        if (ops.labels)
            ops.labels(ctx, dev, p.serset, p.xvar, p.yvar, p.zvar, p.handle, code == GR_OP_SERSET_KMCL_LABELS);
        break;
    }
    // Codes without a case draw nothing but still reach the after callback below.
    default: break;
    }
    gr_call0(ops.after, ctx, dev);
    return false;
}
