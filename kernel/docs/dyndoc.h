// The dynamic-document processor's entry used by the line reader.
#pragma once

struct dyndoc_frame;

// Processes document text up to the next command line and leaves that line
// in the command-line buffer; failure goes to the frame, and the
// end-of-input flag is set at the end.
void dyndoc_process_line(void *source, int flag, int a, int b, dyndoc_frame *doc);
// The frame's pending error code (0 none) and its continue-after-error
// flag; 0 and 1 without a frame.
int dyndoc_frame_rc(const dyndoc_frame *doc);
int dyndoc_frame_continue(const dyndoc_frame *doc);
