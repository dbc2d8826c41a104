// The desktop's entries to the session's logs.
#include "include/korva/host/logs.h"

#include "kernel/output/log/log_records.h"
#include "kernel/programs/log/kmcl_log_cmd.h"

// Reports the state of the unnamed log, whether the log type is text, and the status pane texts,
// with an empty string for panes other than 1 and 2.
host_log_state host_log_unnamed()
{
    const log_record &log = logs.unnamed;
    return {log.fd != 0, log.on != 0, log.filename};
}

int host_log_type_text() { return log_type_is_text() ? 1 : 0; }

std::string host_log_status_pane(int pane) { return pane == 1 || pane == 2 ? logs.pane[pane] : std::string(); }
