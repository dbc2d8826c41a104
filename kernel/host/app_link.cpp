// The desktop's entries to the table of main-window hooks.
#include "include/korva/host/app_link.h"

#include "kernel/winhost/console/win_command.h"
#include "kernel/winhost/window/app_link.h"

app_link_state &host_app_link() { return app_link; }

int host_app_projects_query_save() { return gui_projects_query_save(); }

int host_app_sem_query_close_all() { return gui_sem_query_close_all(); }

void host_app_refresh_after_command() { gui_refresh_after_command(); }

int host_app_window_command(void *target, uint32_t number, intptr_t lparam) { return win_command(target, number, lparam); }
