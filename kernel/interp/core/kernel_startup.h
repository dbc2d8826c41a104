// Kernel start-up from the program's command line and the kernel shutdown,
// with the settings the whole kernel reads (limits, batch flags, progress).
#pragma once
#include <cstdint>
#include <string>

struct kernel_settings {
    int32_t maxvar = 5000;          // ceiling on the number of variables
    int32_t matsize = 400;          // largest matrix dimension of the estimators
    int32_t processors = 1;         // threads parallel loops may use
    uint8_t di_g = 0;               // set di_g
    uint8_t update_oride = 0;       // set update_oride: opens _dsasys, _datatest, __rmall
    uint8_t blockshell = 0;         // set blockshell: shell escapes refused
    // Start-up: the last stage begun (1 .. 20; 0 before start-up).
    int32_t kernel_progress = 0;
    int32_t batch_mode = 0;         // 0 interactive; 1 batch; 2 batch without banner
    uint8_t batch_exit_when_done = 0;
    uint8_t batch_noninteractive = 0;  // batch without -es: no dialogs, pauses or shells
    uint8_t win_invisible = 0;      // -i
    uint8_t update_check_off = 0;   // -noup, -q
    uint8_t started_with_file = 0;  // a file argument was given
    uint8_t started = 0;            // kernel_init has run in this process
    uint8_t stopped = 0;            // kernel_shutdown has run
    uint8_t relaunch = 0;           // an update asks for a new instance at shutdown
    // The update switches of the command line, for the whole run.
    uint8_t on_update_restart = 0;  // -OnUpdateRestart: started by update all to download and install
    uint8_t no_uac_update = 0;      // -NoUACUpdate
    uint8_t legacy_up = 0;          // -LegacyUp
    int32_t rng_kind = 1;           // generator: 1 default, 2 kiss32, 3 mt64, 4 mt64s
    int32_t startup_note = 1;       // number of the next start-up note
    uint8_t banner = 1;             // banner and notes shown
    uint8_t saved_more = 0;         // the more setting while start-up holds pausing off
    std::string first_command;      // the first command assembled from the file arguments
};

extern kernel_settings ksettings;

// The matsize and maxvar settings as the messages and the matrix work area
// read them.
inline int setting_matsize() { return ksettings.matsize; }
inline int setting_maxvar() { return ksettings.maxvar; }

// The numeric limits set once by num_limits_init, and what start-up keeps
// of the environment.
struct num_limits_state {
    double float_missing = 0, missing = 0, missing_z = 0, two_333 = 0, max_double = 0;
    double neg_max_double = 0, most_negative = 0, min_normal = 0, epsilon = 0, above_min = 0;
    double max_float = 0, neg_max_float = 0, float_epsilon = 0, two_pi = 0, ln_two_pi = 0;
    float float_missing_f = 0;
    std::string env_path, env_profile, kavulib;
};

extern num_limits_state num_limits;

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

constexpr int32_t MAXVAR_MAX = 120000;

// Reads one switch (the text after "-"); 0 when valid.
int kernel_switch(const char *text, kernel_switches *sw);
// Assembles the first command from the file arguments (Linux: an argument
// that follows a command word gets no command word of its own).
std::string startup_first_command(int count, char **args, const kernel_switches &sw);
// Queues message n (0 "Invalid option in File-Properties", 1 "Initialization
// failure.", 2 "Allocation failure.") and shows the queue; returns -1.
int kernel_init_fail(int n);
// Sets the numeric limits once per process; 1 when start-up already ran.
int num_limits_init();
// The numbered notes after the banner (level 18).
void startup_notes();

// -1 start-up failed; 1 a batch command is in the command line; 0 otherwise.
int kernel_init(int argc, char **argv);

// Shuts the kernel down, releasing what start-up built by its progress
// level; saving and deleting happen once. Returns code (900 ends the process).
int kernel_shutdown(int code);
// Starts a new instance of the program, <install>/korva (after an update
// replaced it); 0, or 700 after printing why it could not be started.
int update_relaunch();
