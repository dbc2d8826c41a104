// more, beep, the two-billion observation notes and the overlapping move.
#include "kernel/interp/help/more_beep.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// The checks both commands make before they act: not under by, nothing
// after the command word.
int plain_command_check()
{
    if (interp.by_phase != 0)
        return err_report(190);
    tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (interp.parse.token[0] != '\0')
        return err_report(198);
    return 0;
}

// The terminal's bell stands in for the system beep: written to the
// controlling terminal only, so that piped output and logs stay clean.
void terminal_beep()
{
    if (isatty(STDERR_FILENO)) {
        ssize_t n = write(STDERR_FILENO, "\a", 1);
        (void)n;
    }
}

int64_t current_obs()
{
    return dsa_sys.cur ? (int64_t)dsa_nobs(dsa_sys.cur) : 0;
}

// The opening block shared by both notes, in the error style.
void limit_note_head()
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    disp_kmcl("too many observations\n");
    disp_kmcl("{p 4 4 2}\n");
    disp_kmcl("You have more than 2 billion observations\n");
    disp_kmcl("in memory.\n");
    disp_kmcl("{p_end}\n");
    disp_kmcl("\n");
    disp_kmcl("{p 4 4 2}\n");
}

// "({bf:<name>})" on a line of its own.
void limit_note_name(const char *name)
{
    std::string line = std::string("({bf:") + name + "})\n";
    disp_kmcl(line.c_str());
}

}  // namespace

int cmd_more(int arg)
{
    (void)arg;
    if (int rc = plain_command_check())
        return rc;
    if (interp.results_stream)
        kmcl_more_wait(interp.results_stream);
    return interp.break_flag ? 1 : 0;
}

int cmd_beep(int arg)
{
    (void)arg;
    if (int rc = plain_command_check())
        return rc;
    terminal_beep();
    return 0;
}

int limit_note_outdated_n(const char *name, int64_t n_obs)
{
    if (n_obs <= LIMIT_OBS_2BILLION)
        return 0;
    limit_note_head();
    disp_kmcl("You have run an out-of-date command\n");
    if (name)
        limit_note_name(name);
    disp_kmcl("that exists in Korva only so that old\n");
    disp_kmcl("do- and ado-files continue to work.\n");
    disp_kmcl("At the time that the command was released\n");
    disp_kmcl("the maximum number of observations was\n");
    disp_kmcl("2 billion or less.\n");
    disp_kmcl("Therefore, this command cannot work with datasets\n");
    disp_kmcl("with more then 2 billion observations.\n");
    disp_kmcl("If you drop some observations, the command will work.\n");
    disp_kmcl("{p_end}\n");
    return 459;
}

int limit_note_2billion_n(const char *name, int64_t n_obs)
{
    if (n_obs <= LIMIT_OBS_2BILLION)
        return 0;
    limit_note_head();
    if (name)
        limit_note_name(name);
    else
        disp_kmcl("This command\n");
    disp_kmcl("cannot be used with datasets containing more than\n");
    disp_kmcl("2 billion observations even if you use {bf:if}\n");
    disp_kmcl("or {bf:in} to request a subset of the observations\n");
    disp_kmcl("within the 2-billion restriction. To use a subset\n");
    disp_kmcl("of the data, {bf:save} the data, {bf:keep}\n");
    disp_kmcl("the subset, and then use the command.\n");
    disp_kmcl("{p_end}\n");
    return 459;
}

int limit_note_outdated(const char *name) { return limit_note_outdated_n(name, current_obs()); }
int limit_note_2billion(const char *name) { return limit_note_2billion_n(name, current_obs()); }

void mem_move_overlap(const void *source, void *destination, size_t count)
{
    // memmove copies as if through a temporary block, which serves both
    // directions; the callers move towards higher addresses.
    if (source == destination || count == 0)
        return;
    std::memmove(destination, source, count);
}
