// The session: lines and keys handed to the kernel as if typed, Break,
// whether the kernel waits for input, and the notice after each command of
// which views the change counters say to bring up to date.
#pragma once
#include <cstdint>

// What the comparison of the kernel's change counters after a command
// found; the desktop gets it through app_link.refresh_after_command.
struct gui_refresh_plan {
    // Something changed: the last return code is not 0, a counter moved,
    // or a flag is set. A failed command alone refreshes the Data Editor
    // with both of its arguments false, which reports a failed cell edit.
    bool changed = false;
    // The Data Editor and the Properties pane are refreshed.
    bool data_editor = false;
    bool structure_changed = false;   // data-changed, contents, observations or sort order moved
    bool values_changed = false;      // rebuild, or display, names, value labels or labels moved
    // The Variables pane is rebuilt rather than refreshed in place.
    bool rebuild_variables = false;
    // The Variables Manager rebuilds its rows (with its notes dialog and
    // value-label manager).
    bool variables_manager = false;
    // The main frame's own value-label manager and notes dialog.
    bool value_label_manager = false;
    bool notes_dialog = false;
};

// Queues a text (UTF-8) on the kernel's keyboard queue, as if typed.
void host_session_push_text(const char *text);
// Queues one byte: 13 ends a line as Enter does; 255 before a line keeps
// it out of the Review pane.
void host_session_push_key(unsigned char c);
// Drops whatever is queued and not yet read.
void host_session_drop_queued();
// Asks the running command to stop, as Break does.
void host_session_break();
// The busy state: one notice, busy (1) or ready (0), goes to every
// subscribed window, busy once a command has run for 50 milliseconds and
// ready once the prompt is back with nothing queued. A window subscribes
// its handler while it exists.
using host_busy_handler = void (*)(int busy);
void host_session_busy_subscribe(host_busy_handler h);
void host_session_busy_unsubscribe(host_busy_handler h);
// The kernel is running a command (typed, from a dialog's script, or one
// the interface runs at once): the one answer the windows ask before they
// start something of their own.
bool host_session_busy();
// The kernel blocks on an empty keyboard queue, waiting for input.
int host_session_awaits_input();
// Kavu's interactive mode is on (a line "end" leaves it).
int host_session_kavu_mode();
// The session runs in batch mode (no window is shown).
int host_session_batch();
// Writes out the output the Results hold back.
void host_session_flush_output();
// The version in force, times 100.
int host_session_version();
// The edition the program was built as: "VX", "VY" or "VZ".
const char *host_session_edition();

// Prints the message of a return code as the kernel prints it where a fault
// is found; returns the code.
int host_session_report(int rc);
// Bytes the keyboard queue can still take, so that a line goes in whole or
// not at all.
int64_t host_session_queue_room();
// The system's simple beep.
void host_session_beep();
// Polls as the kernel's own long loops do: takes a Break and runs the
// host's pending events at the loops' rate. For a long loop of the desktop
// that must stay answerable.
void host_session_poll();
// Marks the session busy (1) for a long loop of the desktop that runs the
// host's events, so that the windows it lets run start nothing of their
// own meanwhile, or back to what it was; the mark before, for the loop to
// put back.
int host_session_hold_busy(int busy);
// The return code of the last line the kernel ran.
int host_session_last_rc();
// The most bytes a line the kernel reads (and a macro's line) holds.
uint64_t host_session_line_capacity();
// The session's debug setting is on (the kernel then notes what it had to
// leave out).
int host_session_debug();
// Writes a text to the Results as an error note.
void host_session_print_error(const char *text);
