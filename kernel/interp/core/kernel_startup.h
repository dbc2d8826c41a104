// Kernel start-up from the program's command line and the kernel shutdown.
// Both walk a table of pieces by slot: each area puts its pieces into the
// slots in its registration routine, and the walk runs the slots in the
// order written below, whatever order the areas registered in. An empty
// slot is skipped (that area is not in the program).
#pragma once
#include <cstdint>
#include <string>

// The switch record filled by kernel_switch.
struct kernel_switches {
    uint8_t x = 0;
    uint8_t banner = 1;
    int32_t batch = 0;
    int32_t kmcl_log = 0;
    uint8_t exit_when_done = 0;
    uint8_t strip_url = 0;
    uint8_t no_batch_notice = 0;
};

// What the pieces of one start-up share.
struct startup_run {
    int argc = 0;
    char **argv = nullptr;
    int first = 1;          // the first argument after the switches
    kernel_switches sw;
    // The first batch switch as it was typed, which the message for a
    // missing batch command names.
    std::string batch_switch = "-b";
    bool placed = false;    // the first command waits in the command line
};

// The start-up slots in the order they run, each under the progress level
// it belongs to (startup_slot_level).
enum startup_slot : int {
    START_RESET,            // 1: the start values of the settings
    START_WINDOW,           // 1: the window layer, the proxy, the signals
    START_SWITCHES,         // 1: the remembered sizes, the command-line switches
    START_RESULTS,          // 3: the early settings, the Results stream
    START_FIRST_COMMAND,    // 4: the first command from the file arguments
    START_UPDATE_GUARD,     // 4: an update instance runs only its update command
    START_SYSDIR,           // 4: the installation folder
    START_BATCH,            // 6: batch mode
    START_BATCH_LOG,        // 6: the batch log
    START_BATCH_NOTICE,     // 6: the batch notice and the quiet batch
    START_LIMITS,           // 7: the numeric constants
    START_POLL,             // 8: a Break poll
    START_BANNER,           // 10: the logo block
    START_MEMORY,           // 12: kernel memory
    START_STRINGS,          // 12: the string pools
    START_DATASET,          // 12: the dataset store
    START_NOTES_HEAD,       // 13: the notes heading
    START_SYSVALS,          // 14: the system values
    START_UNICODE,          // 15: Unicode data and locale
    START_KAVULIB,          // 17: the Kavu library list
    START_NOTES,            // 18: the notes
    START_RNG_NOTE,         // 18: the note of the random-number stream
    START_MEMORY_NOTE,      // 18: the memory note
    START_FIRST_LINE,       // 19: the first command into the command line
    START_TYPE_AHEAD,       // 19: or into the keyboard queue
    START_MORE,             // 19: pausing back on; start-up has run
    START_PREFS,            // 20: the remaining permanent settings
    START_UPDATE_NOTICE,    // 20: the notice of a newer update
    START_COUNT
};

// A start-up piece: 0 to go on; otherwise start-up stops and the walk
// returns the value.
using startup_piece = int (*)(startup_run &run);

// The shutdown slots in the order they run.
enum shutdown_slot : int {
    SHUT_LEVEL,             // the progress level start-up reached
    SHUT_CLASSES,           // class instances
    SHUT_FILES,             // open postfiles, snapshots, open streams
    SHUT_GRAPHS,            // kept graphs, devices, sersets
    SHUT_DATASETS,          // the dataset stores
    SHUT_STRINGS,           // the string pools
    SHUT_FLUSH,             // the output
    SHUT_ONCE,              // what follows runs once per process
    SHUT_PREFS,             // saving the window layer's preferences
    SHUT_TEMP_FILES,        // the temporary files and their folder
    SHUT_RELAUNCH,          // a new instance after an update
    SHUT_RESULTS,           // the Results stream
    SHUT_EXIT,              // the exit code that ends the process
    SHUT_COUNT
};

// What the pieces of one shutdown share.
struct shutdown_run {
    int code = 0;           // the code kernel_shutdown returns
    int level = 0;          // the progress level start-up reached
};

// A shutdown piece: 0 to go on; otherwise the rest of the walk is skipped.
using shutdown_piece = int (*)(shutdown_run &run);

// The tables the program walks.
extern startup_piece startup_pieces[START_COUNT];
extern shutdown_piece shutdown_pieces[SHUT_COUNT];

// Puts the core's own pieces into the tables (from core_register).
void core_startup_register();

// The progress level of a start-up slot.
int startup_slot_level(int slot);

// What start-up needs of the host and of the settings.
struct startup_hooks {
    // Queues a message for the user; null shows the queue.
    void (*message_box)(const char *text);
    // Records the progress level start-up has reached.
    void (*set_level)(int level);
    // The host's own step at each new level (the desktop program shows its
    // Results window as soon as the Results stream exists, before the
    // banner is written); null: none.
    void (*host_level)(int level);
};
extern startup_hooks startup_hook;

// Queues a message for the user through the host (null shows the queue).
void startup_message(const char *text);

// Runs the slots of a table in order (level: set_level before each slot
// whose level differs from the last one's); the first non-zero value
// of a piece, or 0.
int startup_walk(startup_piece const *pieces, startup_run &run, void (*set_level)(int));
// Runs the slots of a table in order until a piece returns non-zero.
void shutdown_walk(shutdown_piece const *pieces, shutdown_run &run);

// Queues message n (0 "Invalid option in File-Properties", 1 "Initialization
// failure.", 2 "Allocation failure.") and shows the queue; returns -1.
int kernel_init_fail(int n);
// Sets the numeric limits once per process; 1 when start-up already ran.
int num_limits_init();

// Shuts the kernel down, releasing what start-up built by its progress
// level; saving and deleting happen once. Returns code (900 ends the process).
int kernel_shutdown(int code);
// Ends the session as the exit command ends it when the process is about
// to end, without freeing the datasets and the string pools: the output,
// the open files and the graphs first; then, unless the kernel's own
// shutdown has begun (1: it ends the process itself), once per process the
// preferences, the temporary files and a relaunch, and 0.
int kernel_shutdown_unfreed();
