// Dialog member programs without the dialog runtime: the name lists are
// the runtime's; a routine changes nothing (no dialog window exists on the
// terminal host) and returns 0.
#include "kernel/programs/cls/dlg_member_seams.h"

#include <cstring>
#include <initializer_list>

namespace {

// One routine per kind of program, so that two names of one routine
// (setoption and setOption) give the same routine.
int dialog_program() { return 0; }    // dialogs and child dialogs

struct family {
    std::initializer_list<const char *> names;
    dlg_member_fn fn;
};

dlg_member_fn find(const family &f, const char *name)
{
    if (!name)
        return nullptr;
    for (const char *n : f.names)
        if (std::strcmp(n, name) == 0)
            return f.fn;
    return nullptr;
}

const family dialogs{{"new", "destructor", "create", "settitle", "settabtitle", "setactive", "setscale_hadj", "Ok",
                      "Submit", "Cancel", "Reset", "Execute", "GetSubmit", "SaveState"},
                     dialog_program};
const family callthru{{"new", "destructor", "callthru"}, dialog_program};
const family children{{"new", "destructor", "create", "settitle", "callthru", "setExitString", "setExitAction",
                       "setOkAction", "setSubmitAction"},
                      dialog_program};
}  // namespace

dlg_member_fn dialog_member(const char *name) { return find(dialogs, name); }
dlg_member_fn callthru_member(const char *name) { return find(callthru, name); }
dlg_member_fn child_member(const char *name) { return find(children, name); }

