// The dynamic-document processor that runs documents is not part of this
// build: no document is ever being run, so its reader is at the end.
#include "kernel/docs/dyndoc_run.h"

int dofile_gui_run(char *buf, textfile_reader *reader, int64_t size, int delimit_mode, int *end_flag)
{
    (void)reader;
    (void)delimit_mode;
    if (buf && size > 0)
        buf[0] = '\0';
    *end_flag = 1;
    return 0;
}
