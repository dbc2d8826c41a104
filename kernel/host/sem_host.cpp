// The desktop's entry to the path-diagram builder's window hooks.
#include "include/korva/host/sem_host.h"

#include "kernel/graphics/semcanvas/sem_host.h"

sem_window_host &host_sem_hooks() { return sem_host; }
