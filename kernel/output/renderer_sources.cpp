// Help aliases, c() values and the dynamic-document tag test as the
// renderer sees them until their owners land.
#include "kernel/output/renderer_sources.h"

int help_alias_lookup(const char *word, char *out)
{
    // No keyword alias files are installed: the word has no alias.
    (void)word;
    if (out)
        out[0] = 0;
    return 1;
}

int dd_is_end_do(const char *line)
{
    // No dynamic document is being processed, so no line closes a code
    // block of one.
    (void)line;
    return -1;
}
