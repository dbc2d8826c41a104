// The open logs, the command log's copy of each command line, and the
// report of failed log writes through the log commands.
#include "kernel/output/log/log_records.h"

#include <unistd.h>

#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/output_state.h"

// Holds the open-log state and copies command lines to the end of the command log, looping over
// write until a whole line is out. A failed write clears write_ok, after which further lines are
// skipped while the descriptor stays open. Failure reports go through a hook.
log_module_state logs;
log_hooks log_hook;

bool log_write_all(int fd, const char *bytes, int32_t count)
{
    while (count > 0) {
        ssize_t got = ::write(fd, bytes, (size_t)count);
        if (got <= 0)
            return false;
        bytes += got;
        count -= (int32_t)got;
    }
    return true;
}

void cmdlog_write_line(const char *line)
{
    cmdlog_state &c = logs.cmdlog;
    if (c.fd == 0 || !c.on || !line)
        return;
    if (out_state.output_level < out_state.quiet_level)
        return;
    const char *p = line;
    while (*p == ' ')
        ++p;
    // The word must end after six letters, so "  cmdlog close" is skipped but "cmdlogs" is copied,
    // leading blanks included.
    if (std::strncmp(p, "cmdlog", 6) == 0 && (p[6] == ' ' || p[6] == '\0'))
        return;
    if (!c.write_ok)
        return;
    int n = (int)std::strlen(line);
    lseek(c.fd, 0, SEEK_END);
    if (!log_write_all(c.fd, line, n))
        c.write_ok = 0;
    if (c.write_ok && !log_write_all(c.fd, KMCL_LOG_EOL, 1))
        c.write_ok = 0;
}

void log_report_failures()
{
    if (log_hook.report_failures)
        log_hook.report_failures();
}
