// The desktop program korva-gui: the application's entry point.
#include "platform/std_files.h"
#include "platform/thread_wait.h"
#include "ui/app/gui_app.h"

// Descriptors 0 to 2 open and SIGXFSZ ignored before anything runs (see
// std_files.h).
STD_FILES_AT_LOAD();
// Idle worker threads sleep rather than spin (see thread_wait.h).
THREAD_WAIT_AT_LOAD();

int main(int argc, char **argv)
{
    return gui_app_main(argc, argv);
}
