// The session's logs as the desktop's menus and dialogs show them.
#pragma once
#include <string>

// The unnamed log: open, copying output (on) or suspended, and the file it
// writes.
struct host_log_state {
    bool open = false;
    bool on = false;
    std::string filename;
};
host_log_state host_log_unnamed();
// A new log is a plain text log by default (set logtype text), else KMCL.
int host_log_type_text();
// The text the log commands keep for a status pane of the Results window:
// pane 1 the unnamed log ("log on (text)", "log off (kmcl)", ...), pane 2 the
// command log ("cmdlog on", "cmdlog off"); empty while the file is closed
// and for any other pane.
std::string host_log_status_pane(int pane);
