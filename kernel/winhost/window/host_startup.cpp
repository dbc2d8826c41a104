// Start-up and shutdown on the terminal host.
#include "kernel/winhost/window/host_startup.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/winhost/console/batch_mode.h"
#include "kernel/winhost/window/gui_init.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/win_shell.h"
#include "platform/process.h"

// Holds the host's steps of start-up and shutdown, steered by ksettings: in batch mode a log is
// started, otherwise the first command is queued as typed input, and a set relaunch flag makes
// shutdown start a new instance and exit. This step runs gui_init before the proxy settings and
// signal handlers.
int host_start_window(startup_run &)
{
    gui_init();
    proxy_settings();
    signals_install();
    return 0;
}

int host_start_batch_log(startup_run &run)
{
    // Whatever code batch_start fails with, the caller gets -1.
    if (ksettings.batch_mode &&
        batch_start(ksettings.first_command.c_str(), run.sw.kmcl_log, run.batch_switch.c_str()) != 0)
        return -1;
    return 0;
}

int host_start_type_ahead(startup_run &)
{
    const std::string &cmd = ksettings.first_command;
    if (!ksettings.batch_mode && !cmd.empty()) {
        kbd_push_text(cmd.c_str());
        // The carriage return ends the queued line as the Enter key would.
        kbd_push_text("\r");
    }
    return 0;
}

void host_enter_file_folder(const std::string &arg)
{
    // win_getcwd zero-fills 5,286 bytes, so the buffer must be at least that large.
    char cwd[5296];
    if (win_getcwd(cwd)) {
        std::string low = cwd;
        for (char &ch : low) ch = (char)std::tolower((unsigned char)ch);
        // The suffix has 16 characters, and the size test keeps low.size() - 16 from wrapping
        // below zero. The lowered copy makes the match ignore case.
        if (low.size() > 15 && low.compare(low.size() - 16, 16, "windows\\system32") == 0) {
            char dir[5296];
            path_split(arg.c_str(), dir, nullptr);
            // An argument with no folder part, or with "." or "..", leaves the current directory
            // alone.
            if (dir[0] && std::strcmp(dir, ".") != 0 && std::strcmp(dir, "..") != 0) {
                path_expand_home(dir, 1);
                if (chdir(dir) == 0 && win_getcwd(cwd))
                    gui_status_set_text(cwd);
            }
        }
    }
}

int update_relaunch()
{
    // Cleared before the launch, so the request is used up even when the launch fails.
    ksettings.relaunch = 0;
    std::string path = update_install_dir();
    char dir[BATCH_NAME_SIZE];
    // The program's own folder is used only when no install folder is known.
    if (path.empty() && !win_module_dir(dir))
        path = dir;
    path += "korva";
    // A new instance with this process's standard input, output and error.
    int err = plat_spawn({path});
    if (err == 0)
        return 0;
    interp.output_level = 3;
    disp_text("\n");
    disp_text(std::strerror(err));
    disp_text("\n\nCould not launch ");
    disp_text(path.c_str());
    disp_text("\n");
    return 700;
}

int host_shut_relaunch(shutdown_run &run)
{
    if (ksettings.relaunch) {
        update_relaunch();
        // Flushed before the exit so that a launch failure's message gets out. The exit status is
        // run.code even then, not 700.
        disp_flush();
        std::exit(run.code);
    }
    return 0;
}
