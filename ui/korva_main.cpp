// The terminal host of the kernel: the application's run step. It has no
// main window; the kernel reads its command lines from standard input (a
// terminal with a prompt, or a do-file fed on standard input) and renders
// its output on standard output.
#include "include/korva/host/startup.h"
#include "platform/std_files.h"
#include "platform/thread_wait.h"

// Descriptors 0 to 2 open and SIGXFSZ ignored before anything runs (see
// std_files.h).
STD_FILES_AT_LOAD();
// Idle worker threads sleep rather than spin (see thread_wait.h).
THREAD_WAIT_AT_LOAD();

int main(int argc, char **argv)
{
    return host_start_kernel(argc, argv);
}
