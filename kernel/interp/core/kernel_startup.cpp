// Kernel start-up from the command line and the shutdown that releases by
// the stage reached: the walks of the two tables, and the pieces of the core
// itself.
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/num_limits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/kmcl/kmcl_terminal.h"

startup_hooks startup_hook = {};

// Without a hook the text is dropped. A null text is passed through unchanged, so a hook has to
// accept null.
void startup_message(const char *text)
{
    if (startup_hook.message_box)
        startup_hook.message_box(text);
}

namespace {

// Three words that hold non-zero values when the program is loaded; start-up
// zeroes them, so a second start-up in the same process is refused.
int32_t load_guard_a = 1;
int32_t load_guard_b[2] = {1, 1};
int32_t load_guard_c = 1;

// The fourth logo line leaves its {it: directive open; write_banner completes it with the edition
// name and the closing brace.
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
    // One flag serves the whole loop, so what kmcl_write_lines stores in it carries over from one
    // line to the next.
    uint8_t cr = 0;
    for (const char *line : logo_block) {
        std::string l = line;
        if (l.rfind("{res} | . ", 0) == 0)
            l += std::string(edition::name) + "}";
        l += "\n";
        kmcl_write_lines(&cr, s, l.c_str(), (int32_t)l.size());
    }
}

// A refused or repeated initialization becomes -1 here, which ends the start-up walk.
int start_limits(startup_run &)
{
    return num_limits_init() != 0 ? kernel_init_fail(1) : 0;
}

int start_poll(startup_run &)
{
    win_poll_now();
    return 0;
}

int start_banner(startup_run &run)
{
    if (run.sw.banner)
        write_banner();
    win_poll_now();
    return 0;
}

// A value of 32350 bytes or more counts as unset; it is not truncated.
int start_kavulib(startup_run &)
{
    const char *kavulib = std::getenv("KAVULIB");
    num_limits.kavulib = kavulib && std::strlen(kavulib) < 32350 ? kavulib : "";
    return 0;
}

// The level test skips output that start-up never reached; returning 0 lets the shutdown walk go
// on.
int shut_flush(shutdown_run &run)
{
    if (run.level >= 4)
        disp_flush();
    return 0;
}

int shut_results(shutdown_run &run)
{
    if (run.level >= 3)
        kmcl_terminal_shutdown();
    return 0;
}

int shut_exit(shutdown_run &run)
{
    if (run.code == 900)
        std::exit(900);
    return 0;
}

// Indexed by start-up slot, so the order must follow the START_ constants. Levels never decrease,
// and some numbers (2, 5, 9, 11, 16) have no slot.
constexpr int8_t slot_levels[] = {
    1, 1, 1,            // reset, window, switches
    3,                  // results
    4, 4, 4,            // first command, update guard, installation folder
    6, 6, 6,            // batch, batch log, batch notice
    7, 8, 10,           // limits, poll, banner
    12, 12, 12,         // memory, strings, dataset
    13, 14, 15, 17,     // notes heading, system values, Unicode, Kavu library
    18, 18, 18,         // notes, stream note, memory note
    19, 19, 19,         // first line, type-ahead, more
    20, 20,             // permanent settings, update notice
};
// This catches a missing or extra entry, but not two entries in the wrong order.
static_assert(std::size(slot_levels) == START_COUNT, "one level for every start-up slot");

}  // namespace

// Empty until the areas register (the core's own pieces too, in
// core_register).
startup_piece startup_pieces[START_COUNT] = {};
shutdown_piece shutdown_pieces[SHUT_COUNT] = {};

void core_startup_register()
{
    startup_pieces[START_LIMITS] = start_limits;
    startup_pieces[START_POLL] = start_poll;
    startup_pieces[START_BANNER] = start_banner;
    startup_pieces[START_KAVULIB] = start_kavulib;
    shutdown_pieces[SHUT_FLUSH] = shut_flush;
    shutdown_pieces[SHUT_RESULTS] = shut_results;
    shutdown_pieces[SHUT_EXIT] = shut_exit;
}

int startup_slot_level(int slot)
{
    return slot >= 0 && slot < START_COUNT ? slot_levels[slot] : 0;
}

// Runs the pieces in slot order and returns the first non-zero result, leaving later slots unrun.
int startup_walk(startup_piece const *pieces, startup_run &run, void (*set_level)(int))
{
    int level = 0;
    for (int slot = 0; slot < START_COUNT; ++slot) {
        // The level is announced once per group and before its first piece runs, even if that slot
        // is empty. Slots 0 to 2 announce 1 once, then slot 3 announces 3. A piece that fails
        // therefore leaves its own level as the last one begun.
        if (slot_levels[slot] != level) {
            level = slot_levels[slot];
            if (set_level)
                set_level(level);
            if (startup_hook.host_level)
                startup_hook.host_level(level);
        }
        if (!pieces[slot])
            continue;
        if (int rc = pieces[slot](run))
            return rc;
    }
    return 0;
}

// A piece ends the walk by returning non-zero; the caller is not told.
void shutdown_walk(shutdown_piece const *pieces, shutdown_run &run)
{
    for (int slot = 0; slot < SHUT_COUNT; ++slot)
        if (pieces[slot] && pieces[slot](run) != 0)
            return;
}

int kernel_init_fail(int n)
{
    static const char *const msgs[3] = {"Invalid option in File-Properties",
                                        "Initialization failure.", "Allocation failure."};
    // Numbers outside 0 to 2 fall back to message 1, so 7 shows "Initialization failure."
    startup_message(msgs[n < 0 || n > 2 ? 1 : n]);
    startup_message(nullptr);
    return -1;
}

int num_limits_init()
{
    if (load_guard_a == 0 || (load_guard_b[0] == 0 && load_guard_b[1] == 0) || load_guard_c == 0)
        return 1;
    // Cleared before any other work, so that a second call returns 1 without touching the limits.
    load_guard_a = 0;
    load_guard_b[0] = load_guard_b[1] = 0;
    load_guard_c = 0;
    // The digits after x are a hexadecimal power of two: +7f is 127, giving 2^127, and +14d is
    // 333, giving 2^333.
    num_from_text(&num_limits.float_missing, "1.0x+7f");
    num_limits.float_missing_f = (float)num_limits.float_missing;
    num_from_text(&num_limits.missing, "1.0x+3ff");
    num_from_text(&num_limits.missing_z, "1.01ax+3ff");
    num_from_text(&num_limits.two_333, "1.0x+14d");
    // The exponent 3fe is one below that of missing (3ff), so the largest ordinary double lies
    // just under 2^1023 and every missing value compares greater.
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

// Runs only selected pieces: the results terminal is not shut down and shut_exit is not reached.
// Returns 1 if the kernel had already stopped, else 0.
int kernel_shutdown_unfreed()
{
    interp.exit_request = 1;
    interp.quit_request = 1;
    shutdown_run run;
    // Results are ignored in this group, and the pieces share one run, so shut_flush tests the
    // level as the earlier pieces left it.
    for (int slot : {SHUT_LEVEL, SHUT_FILES, SHUT_GRAPHS, SHUT_FLUSH})
        if (shutdown_pieces[slot])
            shutdown_pieces[slot](run);
    if (ksettings.stopped)
        return 1;
    // A non-zero result skips the remaining pieces, yet the function still returns 0.
    for (int slot : {SHUT_ONCE, SHUT_PREFS, SHUT_TEMP_FILES, SHUT_RELAUNCH})
        if (shutdown_pieces[slot] && shutdown_pieces[slot](run) != 0)
            break;
    return 0;
}

// The shutdown flag is set before the walk so that the pieces see it. The code comes back
// unchanged, except that 900 ends the process if the walk reaches shut_exit.
int kernel_shutdown(int code)
{
    shutdown_run run;
    run.code = code;
    interp.shutdown = 1;
    shutdown_walk(shutdown_pieces, run);
    return code;
}
