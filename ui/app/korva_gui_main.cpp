// The desktop program korva-gui: the application's entry point.
#include "platform/thread_wait.h"
#include "ui/app/gui_app.h"

// Idle worker threads sleep rather than spin (see thread_wait.h).
THREAD_WAIT_AT_LOAD();

int main(int argc, char **argv)
{
    return gui_app_main(argc, argv);
}
