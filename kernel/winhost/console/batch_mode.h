// Batch mode: taking the batch command apart to name the log, opening the
// log and attaching it to the Results stream, the end of a batch run, the
// start-up message queue, and the folder of the program file.
#pragma once
#include <cstdint>

constexpr int BATCH_NAME_SIZE = 5287;   // 5,286 bytes and the terminator

struct batch_state {
    char log_name[BATCH_NAME_SIZE] = {};   // batch_log_name
    char job_name[BATCH_NAME_SIZE] = {};   // batch_job_name
    int32_t log_fd = -1;                   // batch_log_fd; -1 when not open
    uint8_t log_failed = 0;                // the log could not be written any more (reported)
    // The start-up message queue: four slots, empty when free.
    char slots[4][BATCH_NAME_SIZE] = {};
    int32_t boxes_shown = 0;               // message boxes shown
};

extern batch_state batch;

// Sets the log and job names from the batch command; 1 when there is no
// command, else 0.
int batch_parse_command(const char *command, int kmcl_log);
// Names, opens and attaches the batch log, and silences the Results
// stream's device: in batch mode the session's output goes to the log
// only, nothing to standard output. 0, or 1 after the failure was
// reported (start-up then ends). typed is the batch switch as given on the
// command line ("-b", "-s", "-e" ...), which a missing command names.
int batch_start(const char *command, int kmcl_log, const char *typed = "-b");
// The Results stream's device in batch mode: it shows nothing and never
// pauses.
int32_t batch_results_device(void *data, const void *line, int32_t event);
// A log write on fd failed with err (0: a short write). True when fd is the
// batch log: the failure is then reported on standard error, once.
bool batch_log_failure(int fd, int err);
// Reports the batch log once when it can no longer be written: a failed
// write the log set recorded, or a file that has been removed. True when
// the log has failed.
bool batch_log_check();
// Closes the batch log after the kernel has shut down; true when the log
// could not be written in full (reported), so that the run fails.
bool batch_log_close();
// With a text: queues it; with null: shows the queue (one line on
// standard error on this host).
void win_message_box(const char *text);
// The program file's folder with its trailing separator into buffer
// (5,286 bytes); false on success, true when it cannot be had.
bool win_module_dir(char *buffer);
