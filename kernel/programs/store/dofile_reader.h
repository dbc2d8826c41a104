// The do-file command reader: turns the character stream of a do-file (or
// a dialog-definition file) into one logical command at a time, removing
// comments, expanding tabs, joining continued lines and honouring the ";"
// delimiter mode, and echoing the source text. Also the command prompt
// ". " and the profiler's record of program times.
#pragma once
#include <cstdint>
#include <string>

// A source of characters: read returns one character (a signed byte
// value) and sets *status to 0, -1 at the end of the file or -2 after a
// read failure.
struct dofile_source {
    int (*read)(void *self, int *status) = nullptr;
    void *self = nullptr;
    uint8_t echo = 1;          // the source text is echoed to the Results
    // A dynamic document's dd_do block: a command that is a dynamic tag
    // is not echoed, and a reading fault is left in fault (1000 for a
    // command too long, 691 for a failed read) after its message.
    uint8_t dyndoc = 0;
    // Without dyndoc a command too long for the buffer is read to its end
    // and left as an empty line with fault 1000 (no message, no end of
    // file), for the caller to refuse it as a failed command.
    int32_t fault = 0;
    // When set, the echo is appended here (line ends as "\n") instead of
    // being shown, for the caller to show later with dofile_echo_show.
    std::string *echo_to = nullptr;
};

// Progress of the outermost do-file of an unattended batch run.
struct dofile_progress_state {
    const void *outermost = nullptr;  // the outermost do-file's reader
    int64_t size = 0;                 // its size in bytes, taken when opened
    int64_t count = 0;                // characters read from it
    int32_t last_percent = -1;        // the percentage last shown
    std::string title;                // the main window's title it set
};

extern dofile_progress_state dofile_progress;

// Notes the outermost do-file of the run and its size (the do-file runner
// calls it when that file is opened).
void dofile_progress_begin(const void *reader, int64_t size);

// Reads the next command into buf (size bytes, NUL-terminated). Returns
// its length, or 0 with *end_flag set when the source is exhausted or
// reading must stop.
int dofile_gui_read(char *buf, dofile_source *source, int64_t size, int delimit_mode, int *end_flag);

// Shows an echo held back through dofile_source::echo_to, in the command
// style, as the reader would have shown it.
void dofile_echo_show(const std::string &echo);

// Prints the prompt ". " in the command style (a new line first when
// blank_line is set) and flushes the Results stream.
int echo_command_line(int blank_line);

// Adds a program's elapsed seconds (and, with count, one call) to the
// profiler's class object. 0, or the return code.
int profiler_record(const char *scope, double seconds, int count);
