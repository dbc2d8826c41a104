// cls: clears the Results window. Nothing is printed, nothing reaches the
// logs, and the return code is 0 whether or not a window is there to clear.
#include "kernel/output/results_window.h"
#include "kernel/winhost/commands.h"

int cmd_cls_results(int)
{
    if (results_window.clear) results_window.clear();
    return 0;
}
