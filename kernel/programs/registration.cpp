#include "kernel/programs/registration.h"

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/file/file_open.h"
#include "kernel/programs/path_rules.h"
#include "kernel/programs/program_command.h"
#include "kernel/programs/temp_names.h"
#include "kernel/programs/update/update_startup.h"

namespace {

int shut_classes(shutdown_run &run)
{
    if (run.code == 0)
        cls_free_all();
    return 0;
}

// Deletes the numbered temporary files, the probe and the kind "B" file,
// then the private folder itself.
int shut_temp_files(shutdown_run &)
{
    temp_files_drop(0);
    char probe[PATH_BUF_SIZE];
    if (temp_filename(probe, '_', 0, 0, sizeof probe) == 0)
        file_unlink(probe);
    if (!tempfiles.b_file.empty())
        file_unlink(tempfiles.b_file.c_str());
    temp_dir_remove();
    return 0;
}

}  // namespace

void programs_register()
{
    startup_pieces[START_UPDATE_GUARD] = update_startup_guard;
    startup_pieces[START_UPDATE_NOTICE] = update_startup_notice;
    shutdown_pieces[SHUT_CLASSES] = shut_classes;
    shutdown_pieces[SHUT_TEMP_FILES] = shut_temp_files;
    dispatch_hook.member_command = program_member_command;
    dispatch_hook.not_built_in = program_command;
}
