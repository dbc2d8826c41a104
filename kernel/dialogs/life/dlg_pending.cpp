// Stand-ins until the bar buttons and the PROGRAM runner land: nothing is
// run.
#include "kernel/dialogs/life/dlg_pending.h"

[[gnu::weak]] int process_btn(cls_item *, int) { return 0; }
[[gnu::weak]] int runguipgm(char *out, int, cls_item *, cls_item *, bool, std::string *)
{
    *out = 0;
    return 0;
}
