// The capture device.
#include "kernel/output/kmcl/kmcl_capture.h"

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"

// Records what a stream delivers into a kmcl_capture, so that rendered output can be read back as
// text. One device function serves as both line and event callback, with the capture as its device
// data. kmcl_capture_begin and kmcl_capture_end bracket output sent to the current stream, while
// kmcl_render_text runs a string through a stream of its own. The capture must outlive its stream,
// since the callbacks write into it.
int32_t kmcl_capture_device(void *data, const void *line, int32_t event)
{
    kmcl_capture *cap = (kmcl_capture *)data;
    const uint8_t *rec = (const uint8_t *)line;
    switch (event) {
    case KMCL_EV_LINE:
        cap->lines.push_back(kmcl_line_plain(rec));
        cap->records.emplace_back(rec, rec + kmcl_line_size(rec));
        cap->partial.clear();
        return 0;
    case KMCL_EV_PARTIAL:
        cap->partial = kmcl_line_plain(rec);
        return 0;
    case KMCL_EV_FREED:
        cap->freed++;
        return 0;
    case KMCL_EV_MORE:
        cap->more_count++;
        return cap->more_key;
    case KMCL_EV_VIEWER_DIALOG:
    case KMCL_EV_VIEWER_JUMPTO:
    case KMCL_EV_VIEWER_ALSOSEE: {
        const char *label = (const char *)line;
        const char *target = label + std::char_traits<char>::length(label) + 1;
        cap->viewer_events.push_back(std::to_string(event) + ":" + label + ":" + target);
        return 0;
    }
    default:
        return 0;
    }
}

kmcl_stream *kmcl_capture_stream(kmcl_capture *cap, int line_width, int symbols, int underline_capable)
{
    kmcl_stream *s = kmcl_stream_new(symbols);
    if (!s)
        return nullptr;
    s->line_callback = kmcl_capture_device;
    s->event_callback = kmcl_capture_device;
    s->device_data = cap;
    s->line_width = line_width;
    s->underline_capable = underline_capable ? 1 : 0;
    cap->stream = s;
    return s;
}

void kmcl_capture_begin(kmcl_capture *cap, int line_width)
{
    cap->saved_stream = out_state.current_stream;
    out_state.current_stream = kmcl_capture_stream(cap, line_width);
}

std::vector<std::string> kmcl_capture_end(kmcl_capture *cap)
{
    if (cap->stream) {
        // Emptied first, so that afterwards partial holds just what this flush reports, not text
        // left by an earlier one.
        cap->partial.clear();
        kmcl_flush(cap->stream);
        // The saved stream is put back only while the capture is still current; a stream installed
        // since then stays in place.
        if (out_state.current_stream == cap->stream)
            out_state.current_stream = cap->saved_stream;
        kmcl_stream_free(cap->stream);
        cap->stream = nullptr;
    }
    std::vector<std::string> lines = cap->lines;
    if (!cap->partial.empty())
        lines.push_back(cap->partial);
    return lines;
}

std::vector<std::string> kmcl_render_text(const std::string &kmcl, int line_width, int symbols, int underline_capable)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, line_width, symbols, underline_capable);
    if (!s)
        return {};
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    cap.partial.clear();
    kmcl_flush(s);
    // Freed before return because the stream's device data points at the local cap.
    kmcl_stream_free(s);
    cap.stream = nullptr;
    std::vector<std::string> lines = cap.lines;
    if (!cap.partial.empty())
        lines.push_back(cap.partial);
    return lines;
}
