// Window-layer start-up: the temporary folder.
#include "kernel/winhost/gui_init.h"

#include "kernel/programs/path_rules.h"
#include "kernel/programs/temp_names.h"

int gui_init()
{
    // A folder that is already set is kept, and the probe runs only after a new one was made.
    if (tempfiles.dir.empty() && temp_dir_make() == 0)
        temp_dir_probe();
    char name[PATH_BUF_SIZE];
    if (temp_filename(name, 'B', 1, 0, sizeof name) == 0)
        tempfiles.b_file = name;
    return 0;
}
