// Kernel start-up from the command line, by numbered stages, and the
// shutdown that releases by the stage reached.
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/area_registration.h"
#include "kernel/interp/core/num_limits.h"
#include "kernel/interp/settings/kernel_settings.h"

#include "kernel/graphics/device/gr_devlist.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/date_parse.h"
#include "kernel/expr/strval.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/core/shutdown_neighbours.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/sys_dirs.h"
#include "kernel/output/disp.h"
#include "kernel/output/kmcl_stream.h"
#include "kernel/output/kmcl_terminal.h"
#include "kernel/programs/adopath.h"
#include "kernel/programs/file/file_open.h"
#include "kernel/programs/path_helpers.h"
#include "kernel/programs/path_rules.h"
#include "kernel/programs/temp_names.h"
#include "kernel/programs/update/update_all.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/java/java_bridge.h"
#include "kernel/winhost/batch_mode.h"
#include "kernel/winhost/gui_init.h"
#include "kernel/winhost/gui_status.h"
#include "kernel/winhost/kbd_ring.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/win_shell.h"
#include "kernel/interp/help/about_cmd.h"
#include "platform/console.h"
#include "platform/process.h"


namespace {

// Three words that hold non-zero values when the program is loaded; start-up
// zeroes them, so a second start-up in the same process is refused.
int32_t load_guard_a = 1;
int32_t load_guard_b[2] = {1, 1};
int32_t load_guard_c = 1;

bool ends_with(const std::string &s, const char *end)
{
    size_t n = std::strlen(end);
    if (s.size() >= n && s.compare(s.size() - n, n, end) == 0)
        return true;
    // The argument given in quotes.
    return s.size() >= n + 1 && s.back() == '"' && s.compare(s.size() - n - 1, n, end) == 0;
}

// The command word of a file argument by its ending, or null.
const char *file_command_word(const std::string &arg, int batch)
{
    std::string low = arg;
    for (char &c : low)
        c = (char)std::tolower((unsigned char)c);
    if (ends_with(low, ".dta"))
        return "use";
    if (ends_with(low, ".do")) {
        char v[32];
        if (batch)
            return "do";
        if (winpref_get("global", "edit_dofile_default", nullptr, v, sizeof v) &&
            num_text_check(v, nullptr) == 0 && std::atof(v) == 0)
            return "do";
        return "doedit";
    }
    if (ends_with(low, ".kmcl") || ends_with(low, ".log") || ends_with(low, ".krhlp"))
        return "view";
    if (ends_with(low, ".gph"))
        return "graph use";
    if (ends_with(low, ".krsem"))
        return "sembuilder";
    if (ends_with(low, ".krpr"))
        return "projmanager";
    return nullptr;
}

// A number after the switch letter; false when not a number.
bool switch_number(const char *text, long *out)
{
    if (!*text)
        return false;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    while (*end == ' ')
        ++end;
    if (*end || std::isnan(v) || v < -2147483648.0 || v > 2147483647.0)
        return false;
    *out = (long)v;
    return true;
}

int openmp_processor_limit()
{
#ifdef _OPENMP
    return omp_get_num_procs();
#else
    return 1;
#endif
}

void note_line(const char *text)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "     %2d.  %s\n", ksettings.startup_note++, text);
    disp_text(buf);
}

void kmcl_paragraph_note(const std::string &body)
{
    disp_flush();
    char num[16];
    std::snprintf(num, sizeof num, "%d.", ksettings.startup_note++);
    std::string text = std::string("{p 6 10 2}\n") + num + "\n" + body + "\n{p_end}\n";
    interp.output_level = 1;
    disp_kmcl(text.c_str());
}

const char *const logo_block[] = {
    "",
    "{res}  _  __                        {txt}|",
    "{res} | |/ /___  _ ____   ____ _    {txt}|  Korva 15.1",
    "{res} | ' // _ \\| '__\\ \\ / / _` |   {txt}|  Statistics and data analysis",
    "{res} | . \\ (_) | |   \\ V / (_| |   {txt}|  {it:Korva/" ,
    "{res} |_|\\_\\___/|_|    \\_/ \\__,_|   {txt}|  The Korva developers",
    "",
};

void write_banner()
{
    kmcl_stream *s = interp.results_stream;
    if (!s)
        return;
    uint8_t cr = 0;
    for (const char *line : logo_block) {
        std::string l = line;
        if (l.rfind("{res} | . ", 0) == 0)
            l += std::string(edition::name) + "}";
        l += "\n";
        kmcl_write_lines(&cr, s, l.c_str(), (int32_t)l.size());
    }
}

// "New update available" when the installed update level (of the BASE ado
// files) is older than the newest ado-file source date recorded in the
// settings.
void update_notice()
{
    char recorded[21];
    winpref_get("set_w", "adosourcedate", "(none)", recorded, sizeof recorded);
    // A date that does not parse counts as 0.
    if (update_day(update_date_base()) < update_day(recorded)) {
        char num[32];
        std::snprintf(num, sizeof num, "     %2d.  ", ksettings.startup_note++);
        interp.output_level = 1;
        disp_text(num);
        disp_kmcl("New update available; type -{korva update all:update all}-\n");
    }
}

}  // namespace

int kernel_switch(const char *text, kernel_switches *sw)
{
    // The update switches of the application, each a whole word.
    if (std::strcmp(text, "OnUpdateRestart") == 0) {
        ksettings.on_update_restart = 1;
        java.update_in_progress = 1;
        return 0;
    }
    if (std::strcmp(text, "NoUACUpdate") == 0) {
        ksettings.no_uac_update = 1;
        return 0;
    }
    if (std::strcmp(text, "LegacyUp") == 0) {
        ksettings.legacy_up = 1;
        return 0;
    }
    char c = (char)std::tolower((unsigned char)text[0]);
    long n = 0;
    switch (c) {
    case 'b':
        sw->batch = 1;
        return 0;
    case 's':
        sw->batch = 1;
        sw->kmcl_log = 1;
        return 0;
    case 'e':
        sw->batch = 1;
        sw->exit_when_done = 1;
        if (text[1] == 's' || text[1] == 'S')
            sw->no_batch_notice = 1;
        return 0;
    case 'i':
        ksettings.win_invisible = 1;
        return 0;
    case 'q':
        sw->banner = 0;
        ksettings.update_check_off = 1;
        return 0;
    case 'n':
        if (std::strncmp(text, "noup", 4) == 0) {
            ksettings.update_check_off = 1;
            return 0;
        }
        return 1;
    case 'd':
        if (!switch_number(text + 1, &n) || n < 10 || n > 11000)
            return 1;
        ksettings.matsize = (int32_t)n;
        return 0;
    case 'v':
        if (!switch_number(text + 1, &n) || n < 2048 || n > 120000)
            return 1;
        ksettings.maxvar = (int32_t)n;
        return 0;
    case 'p':
        if (!switch_number(text + 1, &n) || n < 1 || n > openmp_processor_limit())
            return 1;
        par.processors = (int32_t)n;
        return 0;
    case 'o':
        return switch_number(text + 1, &n) ? 0 : 1;
    case 'r':
        if (std::strncmp(text, "rngstream", 9) == 0) {
            if (!switch_number(text + 9, &n) || n < 1 || n > 32768)
                return 1;
            mt64s_streams.stream = static_cast<uint16_t>(n);
            ksettings.rng_kind = 4;
        }
        return 0;
    case 'w':
        if (std::strcmp(text, "webexec") == 0)
            sw->strip_url = 1;
        return 0;
    case 'x':
        sw->x = 1;
        return 0;
    default:
        return 1;
    }
}

std::string startup_first_command(int count, char **args, const kernel_switches &sw)
{
    std::string cmd;
    bool after_command_word = false;
    for (int i = 0; i < count; ++i) {
        std::string arg = args[i] ? args[i] : "";
        if (arg.empty())
            continue;
        const char *word = file_command_word(arg, sw.batch);
        if (word) {
            // A file that follows a command word (do job.do) is that
            // command's argument and gets no command word of its own.
            if (!after_command_word) {
                cmd += word;
                cmd += ' ';
            }
            if (arg.front() == '"' || arg.back() == '"')
                cmd += arg;
            else
                cmd += "\"" + arg + "\"";
            after_command_word = false;
            // Started through a file association in the system folder: move
            // to the file's folder.
            char cwd[5296];
            if (win_getcwd(cwd)) {
                std::string low = cwd;
                for (char &ch : low) ch = (char)std::tolower((unsigned char)ch);
                if (low.size() > 15 && low.compare(low.size() - 16, 16, "windows\\system32") == 0) {
                    char dir[5296];
                    path_split(arg.c_str(), dir, nullptr);
                    if (dir[0] && std::strcmp(dir, ".") != 0 && std::strcmp(dir, "..") != 0) {
                        path_expand_home(dir, 1);
                        if (chdir(dir) == 0 && win_getcwd(cwd))
                            gui_status_set_text(cwd);
                    }
                }
            }
        } else {
            cmd += arg;
            after_command_word = true;
        }
        ksettings.started_with_file = 1;
        cmd += ' ';
    }
    if (sw.strip_url && cmd.rfind("korva:", 0) == 0)
        cmd.erase(0, 6);
    return cmd;
}

namespace {

// The first batch switch as it was typed, which the message for a missing
// batch command names.
std::string batch_switch = "-b";

// The start-up failure for a switch that is not valid: the message names
// the switch as it was typed.
int invalid_switch(const char *typed)
{
    const std::string msg = std::string("Invalid option in File-Properties: ") + typed;
    win_message_box(msg.c_str());
    win_message_box(nullptr);
    return -1;
}

}  // namespace

int kernel_init_fail(int n)
{
    static const char *const msgs[3] = {"Invalid option in File-Properties",
                                        "Initialization failure.", "Allocation failure."};
    win_message_box(msgs[n < 0 || n > 2 ? 1 : n]);
    win_message_box(nullptr);
    return -1;
}

int num_limits_init()
{
    if (load_guard_a == 0 || (load_guard_b[0] == 0 && load_guard_b[1] == 0) || load_guard_c == 0)
        return 1;
    load_guard_a = 0;
    load_guard_b[0] = load_guard_b[1] = 0;
    load_guard_c = 0;
    num_from_text(&num_limits.float_missing, "1.0x+7f");
    num_limits.float_missing_f = (float)num_limits.float_missing;
    num_from_text(&num_limits.missing, "1.0x+3ff");
    num_from_text(&num_limits.missing_z, "1.01ax+3ff");
    num_from_text(&num_limits.two_333, "1.0x+14d");
    num_from_text(&num_limits.max_double, "1.fffffffffffffX+3fe");
    num_from_text(&num_limits.neg_max_double, "-1.fffffffffffffX+3fe");
    num_from_text(&num_limits.most_negative, "-1.fffffffffffffX+3ff");
    num_from_text(&num_limits.min_normal, "1.0000000000000X-3fe");
    num_from_text(&num_limits.epsilon, "1.0X-34");
    num_from_text(&num_limits.above_min, "1.0000000000001X-3ff");
    num_from_text(&num_limits.max_float, "1.fffffeX+7e");
    num_from_text(&num_limits.neg_max_float, "-1.fffffeX+7e");
    num_from_text(&num_limits.float_epsilon, "1.0X-17");
    num_limits.two_pi = 2 * M_PI;
    num_limits.ln_two_pi = std::log(2 * M_PI);
    const char *path = std::getenv("PATH");
    const char *profile = std::getenv("HOME");
    num_limits.env_path = path ? path : "";
    num_limits.env_profile = profile ? profile : "";
    return 0;
}

void startup_notes()
{
    if (!ksettings.banner)
        return;
    kmcl_paragraph_note("Unicode is supported; see {help unicode_advice:help unicode_advice}.");
    // Only the edition that allows them announces more than 2 billion observations.
    if (edition::is_vx)
        kmcl_paragraph_note("More than 2 billion observations are allowed;\n"
                            "see {help obs_advice:help obs_advice}.");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d;", ksettings.maxvar);
    kmcl_paragraph_note(std::string("Maximum number of variables is set to\n") + buf +
                        "\nsee {help set_maxvar:help set_maxvar}.");
    if (ksettings.rng_kind == 4) {
        std::snprintf(buf, sizeof buf, "%d;", mt64s_streams.stream);
        kmcl_paragraph_note(std::string("Random number generator set to {cmd:mt64s} and\n"
                                        "random number stream set to\n") +
                            buf + "\nsee {help set_rngstream:help set_rngstream}.");
    }
}

int kernel_init(int argc, char **argv)
{
    kernel_switches sw;

    areas_register();
    // Level 1: reset, proxy, signals, memory limits, switches.
    ksettings.kernel_progress = 1;
    ksettings.startup_note = 1;
    par.processors = 1;
    par_set_processors(1);
    ksettings.batch_mode = 0;
    ksettings.batch_exit_when_done = 0;
    ksettings.win_invisible = 0;
    gui_init();
    proxy_settings();
    signals_install();
    ksettings.matsize = 400;
    ksettings.maxvar = 5000;
    char v[64];
    if (winpref_get("mem_se_w", "maxvar", nullptr, v, sizeof v) && num_text_check(v, nullptr) == 0) {
        double d = std::atof(v);
        ksettings.maxvar = d > MAXVAR_MAX ? MAXVAR_MAX : (int32_t)d;
    }
    if (winpref_get("mem_se_w", "matsize", nullptr, v, sizeof v) && num_text_check(v, nullptr) == 0)
        ksettings.matsize = (int32_t)std::atof(v);

    int first = 1;
    for (; first < argc; ++first) {
        const char *a = argv[first];
        if (std::strcmp(a, "--") == 0) {
            ++first;
            break;
        }
        // "-" starts a switch; an argument beginning with "/" is a path.
        if (a[0] != '-' || a[1] == '\0')
            break;
        const int32_t was_batch = sw.batch;
        if (kernel_switch(a + 1, &sw) != 0)
            return invalid_switch(a);
        if (sw.batch && !was_batch)
            batch_switch = a;
    }
    ksettings.banner = sw.banner;
    if (par.processors > 1)
        par_set_processors(par.processors);

    // Level 3: early permanent settings, the Results stream.
    ksettings.kernel_progress = 3;
    prefs_load_early();
    if (interp.linesize < 40) interp.linesize = 40;
    if (interp.linesize > 255) interp.linesize = 255;
    if (kmcl_terminal_init() != 0)
        return kernel_init_fail(2);
    // No pausing for the rest of start-up (interp.more is 1 when "set more"
    // is on, that is when the stream pauses every page).
    ksettings.saved_more = interp.more;
    interp.more = 0;
    if (interp.results_stream)
        interp.results_stream->more_enabled = 0;

    // Level 4: the first command, the installation folder.
    ksettings.kernel_progress = 4;
    ksettings.first_command = startup_first_command(argc - first, argv + first, sw);
    // An instance started for an update runs only the update command that
    // update all hands on, never other text.
    if (ksettings.on_update_restart && !update_forwarded_check(ksettings.first_command, nullptr)) {
        std::fputs("-OnUpdateRestart: the command given is not an update; it is not run\n", stderr);
        ksettings.first_command.clear();
    }
    win_poll_now();
    int base = sysdir_base_check();
    if (base != 0) {
        win_message_box("Cannot find Korva directory.");
        if (base == 2) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "The file \"iskorva.%03d\" is missing.", SYSDIR_RELEASE);
            win_message_box(msg);
        }
        win_message_box(nullptr);
        return -1;
    }

    // Level 6: batch mode.
    ksettings.kernel_progress = 6;
    ksettings.batch_mode = sw.batch;
    if (ksettings.batch_mode) {
        ksettings.batch_exit_when_done = sw.exit_when_done;
        if (batch_start(ksettings.first_command.c_str(), sw.kmcl_log, batch_switch.c_str()) != 0)
            return -1;
        ksettings.batch_noninteractive = sw.no_batch_notice ? 0 : 1;
        if (!sw.banner)
            ksettings.batch_mode = 2;
    } else {
        ksettings.batch_noninteractive = 0;
    }

    // Level 7: numeric constants.
    ksettings.kernel_progress = 7;
    if (num_limits_init() != 0)
        return kernel_init_fail(1);

    ksettings.kernel_progress = 8;
    win_poll_now();

    // Level 10: the logo block.
    ksettings.kernel_progress = 10;
    if (sw.banner)
        write_banner();
    win_poll_now();

    // Level 12: kernel memory, string pools, the dataset store.
    ksettings.kernel_progress = 12;
    // The edition bounds what the switches and the stored values asked for:
    // maxvar is fixed at 2,048 in VZ and at most 32,767 in VY; matsize is at
    // most 800 in VZ. The limits that follow maxvar (macro and command
    // length) are sized from the bounded value.
    if (edition::code == 1) ksettings.maxvar = edition::maxvar_min;
    if (ksettings.maxvar > edition::maxvar_max) ksettings.maxvar = edition::maxvar_max;
    if (ksettings.matsize > edition::matsize_max) ksettings.matsize = edition::matsize_max;
    if (startup_memory_init() != 0)
        return kernel_init_fail(2);
    if (strval_pools_start(par_processors()) != 0)
        return kernel_init_fail(2);
    if (dsa_system_init() != 0)
        return kernel_init_fail(2);
    if (!dsa_sys.cur) {
        dsa_store *s = dsa_create(1, 0);
        if (!s)
            return kernel_init_fail(2);
        s->K_max = (uint32_t)ksettings.maxvar;
        if (dsa_start(s) != 0)
            return kernel_init_fail(2);
        dsa_set_noisy(s, 1);
    }

    // Level 13: the notes heading and the first notes.
    ksettings.kernel_progress = 13;
    if (sw.banner) {
        interp.output_level = 1;
        disp_text("\nNotes:\n");
        if (ksettings.batch_noninteractive)
            note_line("Korva is running in batch mode.");
    }

    // Level 14: system values.
    ksettings.kernel_progress = 14;
    if (sysvals_init() != 0)
        return kernel_init_fail(1);

    // Level 15: Unicode data and locale.
    ksettings.kernel_progress = 15;
    icu_data_dir_init();
    icu_locale_init();
    icu_data_check();

    // Level 17: the Kavu library list and the work stacks.
    ksettings.kernel_progress = 17;
    const char *kavulib = std::getenv("KAVULIB");
    num_limits.kavulib = kavulib && std::strlen(kavulib) < 32350 ? kavulib : "";

    // Level 18: the remaining notes, the memory note.
    ksettings.kernel_progress = 18;
    startup_notes();
    memory_init_note();

    // Level 19: the first command.
    ksettings.kernel_progress = 19;
    const std::string &cmd = ksettings.first_command;
    bool placed = false;
    if (ksettings.batch_mode || cmd.empty()) {
        size_t n = cmd.size() < interp.line_cap ? cmd.size() : interp.line_cap - 1;
        std::memcpy(interp.cmdline, cmd.data(), n);
        interp.cmdline[n] = '\0';
        parse_ctx_point(&interp.parse, interp.cmdline);
        placed = n > 0;
    } else {
        kbd_push_text(cmd.c_str());
        kbd_push_text("\r");
    }
    interp.more = ksettings.saved_more;
    if (interp.results_stream)
        interp.results_stream->more_enabled = interp.more ? 1 : 0;
    ksettings.started = 1;

    // Level 20: the remaining permanent settings.
    ksettings.kernel_progress = 20;
    prefs_load_settings();
    if (placed) {
        disp_newline();
        return 1;
    }
    if (!ksettings.batch_mode && !ksettings.update_check_off)
        update_notice();
    return 0;
}

int update_relaunch()
{
    ksettings.relaunch = 0;
    std::string path = update_install_dir();
    char dir[BATCH_NAME_SIZE];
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

int kernel_shutdown(int code)
{
    int level = ksettings.kernel_progress;
    interp.shutdown = 1;
    if (code == 0)
        cls_free_all();
    if (level >= 20) {
        postfile_close_all();
        snapshot_erase(1);
        s57_stream_close();
    }
    if (level >= 16) {
        // Kept graphs, the device of graphics-off drawing and their drawing
        // state go before the sersets.
        gr_device_free_all();
        gr_device_free(gr_static_device_if_made());
        serset_drop_current();
        for (int n = 0; n < 2000; ++n)
            serset_drop(n);
    }
    // The dataset stores that exist, whatever level start-up reached.
    if (dsa_sys.cur) {
        dsa_store *s = dsa_sys.cur;
        dsa_make_current(nullptr);
        dsa_destroy(s);
    }
    for (dsa_store *&slot : dsa_sys.registry)
        if (slot)
            dsa_destroy(slot);
    for (int k = 0; k < 64; ++k)
        strval_pool_trim(k);
    if (level >= 4)
        disp_flush();
    if (ksettings.stopped)
        return code;
    ksettings.stopped = 1;
    if (level >= 20)
        prefs_save_all();
    // Delete the numbered temporary files, the probe and the kind "B" file,
    // then the private folder itself.
    temp_files_drop(0);
    char probe[PATH_BUF_SIZE];
    if (temp_filename(probe, '_', 0, 0, sizeof probe) == 0)
        file_unlink(probe);
    if (!tempfiles.b_file.empty())
        file_unlink(tempfiles.b_file.c_str());
    temp_dir_remove();
    if (ksettings.relaunch) {
        update_relaunch();
        disp_flush();
        std::exit(code);
    }
    win_free_gdi();
    if (level >= 3)
        kmcl_terminal_shutdown();
    if (code == 900)
        std::exit(900);
    return code;
}
