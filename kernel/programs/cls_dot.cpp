// Class-object lines. The class system is not part of this build: every
// ".name" line refers to an object that does not exist, which is reported
// as the class system reports an unknown object: "<name> not found", 111.
#include "kernel/programs/cls_dot.h"

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"

cls_state cls;

int cls_dot_command()
{
    return err_not_found(interp.command_word + 1);
}

void cls_clear_return()
{
    if (cls.held_returns > 0)
        --cls.held_returns;
}
