// The line width of markdown tables; see wide_lines.h.
#include "kernel/output/text/wide_lines.h"

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {
// Holds both line widths at 255 while a wide_lines object lives; the constructor saves the old
// values and the destructor writes them back clamped.
int32_t clamp_width(int32_t w) { return w < 40 ? 40 : w > 255 ? 255 : w; }
}  // namespace

wide_lines::wide_lines(bool on) : on_(on)
{
    if (!on_) return;
    saved_ = out_state.linesize;
    // The pointer is kept so that the destructor restores this stream even if current_stream has
    // changed.
    stream_ = out_state.current_stream;
    saved_stream_ = stream_ ? stream_->line_width : 0;
    out_state.linesize = 255;
    if (stream_) stream_->line_width = 255;
}

wide_lines::~wide_lines()
{
    if (!on_) return;
    out_state.linesize = clamp_width(saved_);
    if (stream_) stream_->line_width = clamp_width(saved_stream_);
}
