// The session: lines and keys handed to the kernel as if typed, Break,
// whether the kernel waits for input, and the notice after each command of
// which views the change counters say to bring up to date.
#pragma once
#include <cstdint>
#include <string>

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
// The line, typed or submitted, whose command the kernel runs now; empty
// while it runs none (or a hidden one).
std::string host_session_running_line();
// The kernel blocks on an empty keyboard queue, waiting for input.
int host_session_awaits_input();
// Kavu's interactive mode is on (a line "end" leaves it).
int host_session_kavu_mode();
// The session runs in batch mode (no window is shown).
int host_session_batch();
// Writes out the output the Results hold back.
void host_session_flush_output();
// The edition the program was built as: "VX", "VY" or "VZ".
const char *host_session_edition();

// The kernel waits for a single key (more, a pause): a line handed to it
// now would be read as that key.
int host_session_single_key_wait();
// Hands the Command window's text to the kernel as typed lines and empties
// the window; Enter alone when there is no Command window. A line longer
// than the kernel reads whole is refused whole ("command too long",
// r(1004)), never cut; when the keyboard queue has no room for the text,
// nothing goes in, the window keeps it and the beep sounds.
void host_session_submit_command_window();
// Queues the end of a line that is refused whole (longer than
// host_session_line_max): the kernel's line reader reports it as "command
// too long", r(1004), in its turn with the lines queued before it.
void host_session_push_refused_line();
// Bytes the keyboard queue has room for now.
int64_t host_session_queue_room();
// The longest line the kernel's line reader takes whole, in bytes; 0
// before its buffers are set up (no bound then but the queue's).
uint64_t host_session_line_max();
// The simple beep of a full keyboard queue.
void host_session_beep();
// The Break key pressed in a window that takes it, as the Command window
// takes it: the running command stops, or the break waits while breaks
// are held off.
void host_session_break_key();
// The kernel is starting up: it has not yet waited at the prompt.
int host_session_starting_up();
// Runs a command line for the interface at once, not through the keyboard
// queue (echo: the line is shown in the Results first): false when the
// kernel is busy and nothing ran, else true with its return code in *rc
// when rc is given.
bool host_session_run_now(const char *text, int *rc, int echo);
// The longest command line the kernel takes, in bytes; 0 before the
// session's buffers are set up.
uint64_t host_session_line_capacity();
// The return code of the last command (as c(rc) reads it), set by the
// desktop when it ends the program without a session.
void host_session_set_return_code(int rc);
// SIGTERM asked the session to end.
bool host_session_terminate_requested();
// The descriptor that becomes readable at each SIGTERM, -1 without one;
// an event loop that runs no wait of the kernel (a question's, a
// chooser's) watches it and then takes the request as the kernel's waits
// take it.
int host_session_signal_fd();
void host_session_take_signals();
// Standard input has ended for good: the session ends at the next wait.
void host_session_end_input();
// Bytes waiting on the keyboard queue.
int64_t host_session_keys_queued();
// The terminal host's input pump: waits at most timeout_ms for terminal
// input and queues one line when the queue is empty; 1 when a line was
// queued, 0 on a time-out or a Break, -1 at the end of input.
int host_session_pump_terminal(int timeout_ms);
// Nothing is queued and the kernel is not busy (host_session_busy); the
// same read whole from another thread than the kernel's.
bool host_session_idle();
bool host_session_idle_seen();
// The keyboard queue exists.
bool host_session_queue_ready();
// Ends a session whose process is about to end, as the exit command ends
// it, without freeing the datasets and the string pools: 1 when the
// kernel's own shutdown had begun already (it ends the process itself),
// else 0 once the preferences are saved and the temporary files removed.
int host_session_end_unfreed();
// Prints the message of a return code, as the kernel reports it; the code.
int host_session_report(int rc);
// The kernel waits for a key behind a prompt: the more pause, a single-key
// wait.
bool host_session_key_wait();
// How far start-up has come (its progress level; past 18 the session runs).
int host_session_progress();
// Shows the current folder in the status bar (the status-bar handler the
// window layer installed; nothing without one).
void host_session_show_cwd();
// Runs a command text at once, without macro expansion (the parse context
// is put back afterwards); its return code.
int host_session_run_unexpanded(const char *text);
// Writes an error text (KMCL) to the Results in the error style.
void host_session_print_error(const char *kmcl);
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
// host_session_line_capacity, the session's buffers set up first where
// they are not yet, so never 0.
uint64_t host_session_line_capacity_ensured();
// The session's debug setting is on (the kernel then notes what it had to
// leave out).
int host_session_debug();
// Writes a plain text (no KMCL) to the Results in the error style.
void host_session_print_error_text(const char *text);

// ---- the Data Editor's paste and filters ----------------------------------
// A plain text written to the Results at an output level (0 text, 1 result,
// 3 error style).
void host_session_print_at(int level, const std::string &text);
// Runs the desktop's idle processing until it has nothing more to do.
void host_session_idle_work();
