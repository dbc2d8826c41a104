// The line driver of dynamic documents (_dyntext, _dynweave, _dyndo): it
// reads the document line by line, copies ordinary text into the output
// (the plain-text logs of the output stream), acts on the tags and hands
// the commands of dd_do blocks back to the runner one at a time.
#pragma once
#include <string>

struct dd_state;

// Processes document text up to the next command and leaves that command
// in the command-line buffer (empty when the line was consumed); at the
// end of the document the end-of-input flag is set. source is the
// document's textfile_reader. A failed tag leaves its code in the state.
void dyndoc_process_line(void *source, int flag, int a, int b, dd_state *doc);
// The state's pending error code (0 none) and whether the run goes on
// after it; 0 and 1 without a state.
int dyndoc_state_rc(const dd_state *doc);
int dyndoc_state_continue(const dd_state *doc);
// The dd_display and dd_graph tags of one line, the text around them
// written to the output: negative when the line holds no such tag or a
// stopping error came up, else 0.
int dyndoc_inline_tags(const std::string &line, dd_state *doc);
// With nostop, a pending error is shown (the line first when with_line)
// with its search link, and cleared.
void dyndoc_report_error(dd_state *doc, const std::string *line);
// The HTML that _dyndo writes around each command it runs: "<pre><code>"
// before it; after it "</code></pre>" and a line end, or, when the command
// drew graphs, their img lines (dd_emit_graph_img) and "<br><br>". Inside
// a block that wrote its own code element (the html attribute) the
// command's output goes into that one: no element of its own.
void dyndoc_html_command_begin(const dd_state *doc);
void dyndoc_html_command_end(const dd_state *doc);
// Copies the file of a dd_include tag into the output, byte for byte; 601
// in the state when it cannot be found, opened or read.
void dyndoc_copy_include(dd_state *doc, const std::string &file);
