// Kernel start-up and shutdown on the terminal host, and the settings the
// interpreter reads (maxvar and the buffers that follow it, processors, the
// internal switches).
#pragma once
#include <cstdint>

struct kernel_settings {
    int32_t maxvar = 5000;          // ceiling on the number of variables
    int32_t processors = 1;         // threads parallel loops may use
    uint8_t di_g = 0;               // set di_g
    uint8_t update_oride = 0;       // set update_oride: opens _dsasys, _datatest, __rmall
    uint8_t batch_mode = 0;         // 0 interactive; 1 batch; 2 batch without the initial echo
    uint8_t no_final_wait = 0;      // batch: no "Done" wait at the end
    uint8_t hide_window = 0;        // batch: the main window stays hidden
    uint8_t started_with_file = 0;  // a file to open was named on the command line
    uint8_t batch_noninteractive = 0;  // batch run without a user: no progress prompts
    uint8_t started = 0;            // kernel_init has run
    uint8_t stopped = 0;            // kernel_shutdown has run
};

extern kernel_settings ksettings;

constexpr int32_t MAXVAR_MAX = 120000;

// Sets maxvar and what follows it: the command-line buffer of
// L = 129 x maxvar + 216 bytes (it keeps its text) and the macro buffers of
// mac_capacity_setup. 0, or 909 when memory is refused.
int maxvar_resize(int32_t maxvar);

// Starts the kernel: buffers, output device, system values and Break.
// Negative when start-up failed; positive when an initial command was left
// in the command-line buffer; 0 otherwise.
int kernel_init(int argc, char **argv);

// Shuts the kernel down (once): the shutdown flag is set and pending output
// is flushed. Returns code.
int kernel_shutdown(int code);
