// The open logs of the log and cmdlog commands: the unnamed log, named
// logs (named objects of kind 48 that exist exactly while their file is
// open) and the one command log. The commands (programs/log) open, pause,
// resume, close and query them; the line readers copy each command line to
// the command log and have failed writes reported at every prompt, and the
// macro functions read the unnamed log's file.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

constexpr int NOBJ_NAMED_LOG = 48;
constexpr int LOG_FILENAME_SIZE = 5287;
constexpr int LOG_NAME_SIZE = 130;

struct log_record {
    int32_t fd = 0;                     // 0 closed, else the open descriptor
    uint8_t kmcl = 0;                   // 1 KMCL, 0 plain text
    uint8_t on = 0;                     // 1 while output is copied
    uint8_t nomsg = 0;                  // no status blocks for this log
    char filename[LOG_FILENAME_SIZE] = {};  // absolute path as opened
    char name[LOG_NAME_SIZE] = {};      // log name, at most 32 characters
};

struct cmdlog_state {
    int32_t fd = 0;                     // 0 closed
    uint8_t on = 0;
    uint8_t write_ok = 0;               // cleared for good by a short write
    char filename[LOG_FILENAME_SIZE] = {};
};

struct log_module_state {
    log_record unnamed;                 // "<unnamed>"
    cmdlog_state cmdlog;
    std::string pane[3];                // status-bar panes 1 (log) and 2 (cmdlog)
    // The clock of the status blocks; tests put in a fixed one.
    void (*now)(int *year, int *month, int *day, int *hour, int *minute, int *second) = nullptr;

    log_module_state() { std::strcpy(unnamed.name, "<unnamed>"); }
};
extern log_module_state logs;

// Appends the command line just read to the command log when it is on
// (the line reader calls it after the echo of a command that is not
// hidden).
void cmdlog_write_line(const char *line);

// Writes all count bytes at the descriptor's position, call after call
// until done; false when a call fails (errno set) or writes nothing.
bool log_write_all(int fd, const char *bytes, int32_t count);

// Reports logs whose writes failed since the last call: each is reported
// once, in the error style, and stops (it is paused and detached; log
// close still closes it). The line readers call it at every prompt.
void log_report_failures();

// What reporting needs of the log commands, set by programs_register
// (which named logs exist and how one stops); null: no log commands, so
// no log to report.
struct log_hooks {
    void (*report_failures)() = nullptr;
};
extern log_hooks log_hook;
