// The line reader's view of a dynamic document: the frame's pending error
// and whether the run goes on after it. The document processor itself is
// not in this build: a document has no command lines, so the reader is at
// its end at once.
#include "kernel/docs/dyndoc.h"

#include "kernel/interp/flow/do_runner.h"
#include "kernel/interp/core/interp_state.h"

void dyndoc_process_line(void *source, int flag, int a, int b, dyndoc_frame *doc)
{
    (void)source;
    (void)flag;
    (void)a;
    (void)b;
    (void)doc;
    if (interp.cmdline)
        interp.cmdline[0] = '\0';
    interp.end_of_input = 1;
}

int dyndoc_frame_rc(const dyndoc_frame *doc) { return doc ? doc->error_code : 0; }

int dyndoc_frame_continue(const dyndoc_frame *doc) { return doc ? doc->continue_after_error : 1; }
