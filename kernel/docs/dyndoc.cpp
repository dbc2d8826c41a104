// Dynamic documents are not processed in this build: a document has no
// command lines, so the reader is at its end at once.
#include "kernel/docs/dyndoc.h"

#include "kernel/interp/interp_state.h"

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

int dyndoc_frame_rc(const dyndoc_frame *doc)
{
    (void)doc;
    return 0;
}

int dyndoc_frame_continue(const dyndoc_frame *doc)
{
    (void)doc;
    return 1;
}
