// window manage, as it answers before it is built.
#include "kernel/winhost/window/subwin_cmd.h"

#include "kernel/interp/core/err_msg.h"

int subwin() { return err_report(199); }
