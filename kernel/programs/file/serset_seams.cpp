/*
 * Writing reports success without touching the handle; reading fails with 610 after its message.
 */
#include "kernel/programs/file/serset_seams.h"

#include "kernel/interp/core/err_msg.h"

int serset_file_write(file_handle *h)
{
    (void)h;
    return 0;
}

int serset_file_read(file_handle *h)
{
    (void)h;
    err_print("serset file invalid\n");
    return 610;
}
