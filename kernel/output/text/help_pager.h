// The help pager: the device of a scratch output stream whose lines are
// kept in a file line store and shown on the Results stream with its
// "more" pauses, where "q" stops the text (Break) and "b" steps back one
// page. At the end of the text (device event 12) it waits at the "more"
// prompt once more, so the last page can be stepped back from too.
// Console help pages through it, and so do the generated pages that the
// terminal shows in place of a Viewer.
#pragma once
#include <cstdint>

struct kmcl_stream;
struct textidx;

struct help_pager {
    textidx *store = nullptr;    // every line shown so far
    kmcl_stream *out = nullptr;  // the stream the lines are shown on (the Results)
    uint8_t ended = 0;           // the end of the text was seen
    uint8_t log_lines = 0;       // the lines shown also go to out's text logs
};

// The pager's device callback (device data: the help_pager).
int32_t help_pager_device(void *data, const void *line, int32_t event);

// A scratch stream paging into out with the given line width (kept within
// 40 to 255) and out's underline flag; null when the stream or the line
// store cannot be made (nothing is left allocated then). With log_lines
// the lines shown reach out's logs: the text logs as they are shown, the
// KMCL logs as the scratch stream receives them.
kmcl_stream *help_pager_open(help_pager *p, kmcl_stream *out, int width, bool log_lines = false);
// Frees the scratch stream and the line store.
void help_pager_close(help_pager *p, kmcl_stream *s);

// Tells a stream's device that the text is complete (event 12).
void kmcl_text_complete(kmcl_stream *s);
