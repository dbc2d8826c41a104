// Stand-ins until the bar buttons, the PROGRAM runner and the properties
// land: nothing is run or made.
#include "kernel/dialogs/life/dlg_pending.h"

[[gnu::weak]] int process_btn(cls_item *, int) { return 0; }
[[gnu::weak]] int runguipgm(char *out, int, cls_item *, cls_item *, bool, std::string *)
{
    *out = 0;
    return 0;
}
[[gnu::weak]] int dlg_create_numeric_property(const char *) { return 198; }
[[gnu::weak]] int dlg_create_string_property(const char *) { return 198; }
[[gnu::weak]] int dlg_create_vector_property(const char *) { return 198; }
