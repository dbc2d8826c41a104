// Window-layer start-up: the temporary folder, the starting folder and the
// window-preference flags. A terminal host has no windows, fonts or window
// classes to set up.
#include "kernel/winhost/window/gui_init.h"

#include <cstdlib>

#include "kernel/interp/core/names.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/set_cmd_machine.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "platform/paths.h"

namespace {

// The rule for a number: a stored numeric text replaces the value,
// truncated to its width.
template <class T> void flag(const char *name, T &target)
{
    char v[64];
    if (winpref_get("set_w", name, nullptr, v, sizeof v) && num_text_check(v, nullptr) == 0)
        target = (T)num_text_integer(v);
}

}  // namespace

void gui_init_graph_renderer()
{
    // Direct2D is available when the drawing library's entry points are
    // all bound; a renderer kept with the preferences takes the default's
    // place, except a kept direct2d while it is not available.
    set_shared.direct2d_usable = direct2d_available() ? 1 : 0;
    int32_t renderer = set_shared.direct2d_usable ? 2 : 1;
    flag("graph_renderer", renderer);
    if (renderer < 0 || renderer > 2) renderer = set_shared.direct2d_usable ? 2 : 1;
    if (renderer == 2 && !set_shared.direct2d_usable) renderer = 1;
    set_shared.graph_renderer = renderer;
}

int gui_init()
{
    if (tempfiles.dir.empty() && temp_dir_make() == 0)
        temp_dir_probe();
    char name[PATH_BUF_SIZE];
    if (temp_filename(name, 'B', 1, 0, sizeof name) == 0)
        tempfiles.b_file = name;

    char cwd[PATH_BUF_SIZE];
    if (win_getcwd(cwd)) {
        gui_prefs.start_dir = cwd;
        gui_prefs.current_dir = cwd;
    }
    flag("copyresultsasemf", gui_prefs.copyresultsasemf);
    flag("doublebuffer", gui_prefs.doublebuffer);
    flag("floatwindows", gui_prefs.floatwindows);
    flag("locksplitters", gui_prefs.locksplitters);
    flag("floatresults", gui_prefs.floatresults);
    flag("dockingguides", gui_prefs.dockingguides);
    flag("dockable", gui_prefs.dockable);
    flag("pinnable", gui_prefs.pinnable);
    flag("dock_undockable", gui_prefs.dock_undockable);
    gui_init_graph_renderer();
    prefs_export_defaults();
    prefs_load_translators();
    return 0;
}
