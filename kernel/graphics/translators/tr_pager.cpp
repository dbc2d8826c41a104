// The pager run shared by the text translators.
#include "kernel/graphics/translators/tr_pager.h"

#include <cstdio>

#include "kernel/output/kmcl/kmcl_stream.h"

int tr_pager_run(int src, const tr_pager_layout &layout, translate_feed_writer writer, int feed_flags)
{
    kmcl_stream *s = kmcl_stream_new(0);
    if (!s) return 9813;
    s->underline_capable = layout.underline_capable ? 1 : 0;
    pager p;
    std::snprintf(p.header_text, sizeof p.header_text, "%s", layout.headertext);
    std::snprintf(p.user_text, sizeof p.user_text, "%s", layout.user_text);
    std::snprintf(p.project_text, sizeof p.project_text, "%s", layout.projecttext);
    pager_start(s, &p, layout.device, layout.user, layout.width, layout.page_length, layout.left_margin,
                layout.top_margin, layout.logo);
    translate_feed_stream f;
    f.stream = s;
    // A last line without its line end is still a line of the output.
    const int rc = translate_feed(src, writer, &f, feed_flags | FEED_END_TEXT_LINE);
    if (rc) {
        // Break: the stream lets go of the pager before either is freed.
        s->line_callback = s->event_callback = nullptr;
        kmcl_stream_free(s);
        pager_free(&p);
        return rc;
    }
    // A paragraph still open at the end of the source is laid out.
    kmcl_set_mode(s, KMCL_MODE_LINES);
    kmcl_stream_free(s);
    pager_flush(&p);
    pager_free(&p);
    return 0;
}
