// Replay of display lists: the protocol every repaint, export and object
// redraw follows.
#include "kernel/graphics/dlist/dl_replay.h"

#include <memory>

#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/interp/core/interp_break.h"

namespace {

// Commands replayed between two polls for Break: a graph of millions of
// points is millions of commands, and a poll per command would cost more
// than drawing it.
constexpr int32_t GR_REPLAY_POLL_EVERY = 4096;

// Reads and executes commands from in on dev until the decoder answers
// non-zero; its answer. With breakable set, the window system is polled
// every GR_REPLAY_POLL_EVERY commands and a Break ends the replay with
// GR_READ_BREAK.
int gr_replay_loop(gr_device *dev, dl_buffer *in, bool breakable)
{
    gr_pending &p = dev->pend;
    int32_t since_poll = 0;
    for (;;) {
        if (breakable && since_poll >= GR_REPLAY_POLL_EVERY) {
            win_poll_n(winpoll.pollrate[0], since_poll);
            since_poll = 0;
            if (interp_break_flag()) return GR_READ_BREAK;
        }
        // Runs of lineto and moveto commands lying whole in the block are
        // taken straight from it; everything else goes through the decoder.
        if (in->status == DL_STATUS_GOOD && in->mode == DL_MODE_READ && in->byte_order == 2) {
            while (in->len - in->pos >= 5 && since_poll < GR_REPLAY_POLL_EVERY) {
                ++since_poll;
                const uint8_t *b = in->block + in->pos;
                const int op = b[0];
                if (op != 49 && op != 50) break;
                in->pos += 5;
                in->total += 5;
                p.op = op;
                if (op == 49) {
                    p.x2 = gr_coord_le(b + 1);
                    p.y2 = gr_coord_le(b + 3);
                } else {
                    p.x1 = gr_coord_le(b + 1);
                    p.y1 = gr_coord_le(b + 3);
                }
                if (gr_exec_op(dev)) return GR_READ_END;
            }
        }
        ++since_poll;
        const int op = dl_read_u8(in);
        int rc = 0;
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
    if (answer) *answer = false;
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return GR_REPLAY_LOST;
    if (dl_reopen(&dev->dl)) return GR_REPLAY_LOST;
    dev->live_cb = dev->default_cb;
    dev->live_ctx = dev->default_ctx;
    gr_notify(dev, GR_CODE_BEGIN);
    dev->page_done = 0;
    const int rc = gr_replay_loop(dev, &dev->dl, false);
    const bool a = gr_notify(dev, GR_CODE_END);
    if (answer) *answer = a;
    return rc;
}

int gr_replay_list_into(gr_device *dev, gr_entry_fn entry, void *ctx)
{
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return GR_REPLAY_LOST;
    if (dl_reopen(&dev->dl)) return GR_REPLAY_LOST;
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
    int rc = GR_READ_FAILED;
    if (dl_rewind(in.get()) == 0) rc = gr_replay_loop(dev, in.get(), true);
    gr_notify(dev, GR_CODE_END);
    dev->live_cb = saved_cb;
    dev->live_ctx = saved_ctx;
    return gph_read_error(rc, file);
}

int gr_redraw_object(gr_device *dev, int32_t offset, const gr_state &saved)
{
    if (!dev || dev->dl.mode == DL_MODE_LOST || dev->dl.mode == DL_MODE_EMPTY) return 1;
    if (dl_seek(&dev->dl, offset, 0) != 0) return 1;
    const int op = dl_read_u8(&dev->dl);
    if (op != 69) return 1;
    dev->st = saved;
    if (gr_decode_op(dev, &dev->dl, op) != 0) return 0;
    for (;;) {
        const int next = dl_read_u8(&dev->dl);
        if (next == 70) return 0;
        if (gr_decode_op(dev, &dev->dl, next) != 0) return 0;
    }
}
