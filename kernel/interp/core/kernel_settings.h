// The settings the whole kernel reads: limits, batch flags, start-up
// progress and the switches of the command line for the whole run.
#pragma once
#include <cstdint>
#include <string>

struct kernel_settings {
    int32_t maxvar = 5000;          // ceiling on the number of variables
    int32_t matsize = 400;          // largest matrix dimension of the estimators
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
    uint8_t starting_up = 0;        // from start-up until the kernel first waits at the prompt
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

// The largest maxvar setting.
constexpr int32_t MAXVAR_MAX = 120000;

// The matsize and maxvar settings as the messages and the matrix work area
// read them.
inline int setting_matsize() { return ksettings.matsize; }
inline int setting_maxvar() { return ksettings.maxvar; }
