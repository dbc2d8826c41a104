#include "kernel/data/store/registration.h"

#include "kernel/data/store/dsa_memory.h"
#include "kernel/interp/core/err_msg.h"

void data_store_register()
{
    err_hook.width_note = dsa_width_note;
}
