// Pieces shared by the text-window tests: rendered line records made from
// KMCL through a capture stream, and a text window fed with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "ui/textwin/text_window.h"

// The records of KMCL text (lines mode), rendered at a width.
inline std::vector<std::vector<uint8_t>> tw_records(const std::string &kmcl, int width = 250)
{
    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap, width, 0, 1);
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    kmcl_stream_free(s);
    return cap.records;
}

// Feeds every record as a finished line.
inline void tw_feed(TextWindow *w, const std::string &kmcl)
{
    for (const auto &r : tw_records(kmcl)) w->feed(r.data(), KMCL_EV_LINE);
}

// The plain text of line n of a window, "<none>" when not held.
inline std::string tw_line(TextWindow *w, int32_t n)
{
    const uint8_t *r = textwin_line(w->record(), n);
    if (!r) return "<none>";
    return std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r));
}
