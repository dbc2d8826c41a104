// The kernel's main routine: start-up, the profile do-files, the initial
// command, and the loop of fetching and executing command lines.
#include "kernel/winhost/window/kernel_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/javacall.h"
#include "kernel/interp/core/files/folder_scans.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/console/batch_mode.h"
#include "kernel/winhost/window/win_host.h"
#include "platform/c_locale.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

constexpr int PATH_BUF = 5287;

// Runs one profile do-file (index 0 sysprofile.do, 1 profile.do).
void profile_run_one(const char *name, int index, int have_initial)
{
    char path[PATH_BUF];
    std::snprintf(path, sizeof path, "%s", name);
    bool found = sysfile_find(path, 1) || adopath_find_profile(path) || win_program_file(path);
    if (!found)
        return;
    std::free(interp.profile_path[index]);
    interp.profile_path[index] = strdup(path);

    // The initial command waits in a named object while the profile runs.
    if (have_initial)
        nobj_alloc_copy_attrs("0", NOBJ_PROFILE_LINE, (int32_t)std::strlen(interp.cmdline) + 1, -1,
                              -1, interp.cmdline, std::strlen(interp.cmdline) + 1);

    disp_newline();
    uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text("running ");
    disp_text(path);
    disp_text(" ...\n");
    interp.output_level = saved;

    // The folder's name reaches run as itself (a $ or backquote in it
    // expands nothing).
    std::string quoted;
    if (cmd_quote_text(path, quoted) != 0)
        disp_error_kmcl((std::string(CMD_TEXT_REFUSED) + "\n").c_str());
    const std::string line = "run " + quoted;
    if (!quoted.empty() && line.size() < interp.line_cap) {
        std::memcpy(interp.cmdline, line.c_str(), line.size() + 1);
        parse_ctx_point(&interp.parse, interp.cmdline);
        cmd_execute_line();
    }
    parse_ctx_point(&interp.parse, interp.cmdline);

    if (have_initial) {
        void *saved_line = nobj_find("0", NOBJ_PROFILE_LINE, nullptr);
        if (saved_line) {
            size_t n = std::strlen(static_cast<const char *>(saved_line));
            if (n >= interp.line_cap)
                n = interp.line_cap - 1;
            std::memcpy(interp.cmdline, saved_line, n);
            interp.cmdline[n] = '\0';
            nobj_free(saved_line);
        } else {
            interp.cmdline[0] = '\0';
        }
        disp_newline();
    }
}

}  // namespace

void profile_run_sys(int have_initial_command)
{
    profile_run_one("sysprofile.do", 0, have_initial_command);
}

void profile_run(int have_initial_command)
{
    profile_run_one("profile.do", 1, have_initial_command);
}

namespace {
const char *const ANNOUNCEMENT_JARS = "libdeps-plugin.jar;libkorva-plugin.jar";
}

bool java_announcements_installed()
{
    // The announcement classes come only from these archives.
    std::string found;
    return jar_find_along_adopath(found, ANNOUNCEMENT_JARS, false) == 0 && !found.empty();
}

int java_startup_job(int force)
{
    if (java.update_in_progress)
        return 0;
    const char *cls = "com/korva/plugins/announcements/Announcement";
    const char *jars = ANNOUNCEMENT_JARS;
    if (force)
        return javacall_load(cls, "forceAnnouncement", "", jars, nullptr);
    if (ksettings.batch_mode || ksettings.started_with_file)
        return 0;
    char value[64];
    winpref_get("Announcements", "never-show-status", "", value, sizeof value);
    if (std::strcmp(value, "true") == 0)
        return 0;
    // Without the archives the Java virtual machine is not started for
    // nothing.
    if (!java_announcements_installed())
        return 0;
    uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 5;
    int rc = javacall_load(cls, "doBackgroundStartupJob", "", jars, nullptr);
    interp.quiet_level = quiet;
    return rc;
}

int kernel_init(int argc, char **argv)
{
    areas_register();
    startup_run run;
    run.argc = argc;
    run.argv = argv;
    return startup_walk(startup_pieces, run, startup_hook.set_level);
}

int kernel_main(int argc, char **argv)
{
    // The kernel writes and reads its numbers and letters by the "C"
    // locale, whatever the environment and the host's toolkit chose.
    c_locale_hold();
    std::memset(static_cast<void *>(&interp.parse), 0, sizeof interp.parse);
    std::memset(static_cast<void *>(&syntax_global), 0, sizeof syntax_global);

    // Start-up and the profile do-files run without pausing.
    ksettings.starting_up = 1;
    int r = kernel_init(argc, argv);
    if (r < 0) {
        // Start-up failed: exit status 2.
        kernel_shutdown(0);
        return 2;
    }
    int batch_rc = 0;
    if (r >= 0) {
        void *frame = app_link.main_frame;
        if (frame) {
            gui_build_main_menu(frame);
            if (app_link.allow_restore)
                app_link.allow_restore(frame);
            if (app_link.prepare_startup)
                app_link.prepare_startup(frame);
        }
        // Showing the main window: the terminal host has none, and the saved
        // placement only matters to a host that has one.
        if (frame && !ksettings.batch_mode && app_link.main_show_mode == 0) {
            win_placement rect;
            int maximised = 0;
            win_read_placement(&rect, &maximised);
        }

        interp.profiles_start_clock = (int32_t)plat_clock_ms();
        profile_run_sys(r > 0);
        profile_run(r > 0);
        ksettings.starting_up = 0;
        interp.session_start_clock = (int32_t)plat_clock_ms();

        if (r > 0) {
            if (ksettings.batch_mode != 2) {
                disp_text(". ");
                disp_text(interp.cmdline);
                disp_newline();
            }
            parse_ctx_point(&interp.parse, interp.cmdline);
            cmd_execute_line();
            batch_rc = interp.last_rc;
        }

        if (ksettings.batch_mode) {
            // The "Done" wait only with a user at a terminal.
            if (!ksettings.batch_exit_when_done && !ksettings.win_invisible && console_is_tty())
                kbd_get_char("Done", 1);
            kernel_shutdown(0);
            // A log that lost output fails the run, however the job ended.
            const bool log_failed = batch_log_close();
            return batch_rc != 0 || log_failed ? 1 : 0;
        }

        if (frame && app_link.focus_startup)
            app_link.focus_startup(frame);
        for (int count = 0; app_idle(count); ++count) {
        }

        if (!app_link.automation_server) {
            int shown = 0;
            update_check_prompt(&shown);
            if (!shown)
                java_startup_job(0);
        }

        disp_newline();
        if (!interp.shutdown) {
            do {
                interp.main_busy = 0;
                window_title_update(1);
                cmd_next_line(0, 1);
                interp.main_busy = 1;
            } while (cmd_execute_line());
        }
    }
    return kernel_shutdown(0);
}
