// Kernel start-up from the program's command line and the kernel shutdown.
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
