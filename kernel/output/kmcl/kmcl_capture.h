// A capture device for tests and for code that needs rendered text: a
// stream whose lines are kept as plain text (line drawing in ASCII) and as
// the raw `kmcl_line` records.
//
//   std::vector<std::string> lines = kmcl_render_text("{hline 5}\n");
//
//   kmcl_capture cap;                 // capture what the display primitives write
//   kmcl_capture_begin(&cap);
//   err_report(198);
//   std::vector<std::string> shown = kmcl_capture_end(&cap);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct kmcl_stream;

struct kmcl_capture {
    std::vector<std::string> lines;             // each finished line, plain text
    std::vector<std::vector<uint8_t>> records;  // each finished line's record
    std::string partial;                        // the unfinished line at the last flush
    std::vector<std::string> viewer_events;     // events 13-15 as "code:label:target"
    int more_key = ' ';                         // the key answered at a "more" pause
    int more_count = 0;                         // pauses asked for
    int freed = 0;                              // events 3 and 4 seen at freeing
    kmcl_stream *stream = nullptr;
    kmcl_stream *saved_stream = nullptr;
};

int32_t kmcl_capture_device(void *data, const void *line, int32_t event);
// A new stream whose device is the capture (null when memory fails).
kmcl_stream *kmcl_capture_stream(kmcl_capture *cap, int line_width = 79, int symbols = 0,
                                 int underline_capable = 0);
// Points current_stream at a capture stream until kmcl_capture_end.
void kmcl_capture_begin(kmcl_capture *cap, int line_width = 79);
// Flushes, frees the stream, puts current_stream back and returns the
// lines, the unfinished one (if any) last.
std::vector<std::string> kmcl_capture_end(kmcl_capture *cap);

// Renders KMCL as a file would give it (line by line) through a capture
// stream and returns the text lines; an unfinished last line is included.
std::vector<std::string> kmcl_render_text(const std::string &kmcl, int line_width = 79, int symbols = 0,
                                          int underline_capable = 0);
