// The dynamic-document tag test as the renderer sees it until dynamic
// documents land.
#include "kernel/output/renderer_sources.h"

int dd_is_end_do(const char *line)
{
    // No dynamic document is being processed, so no line closes a code
    // block of one.
    (void)line;
    return -1;
}
