#include "kernel/winhost/window/app_link.h"

app_link_state app_link;

int app_idle(int count)
{
    return app_link.idle ? app_link.idle(count) : 0;
}

void gui_build_main_menu(void *frame)
{
    if (app_link.build_main_menu && frame)
        app_link.build_main_menu(frame);
}

// app: the host's event pump.
int app_pump(int timeout_ms)
{
    return app_link.pump ? app_link.pump(timeout_ms) : 0;
}

uint8_t gui_full_refresh_flag = 0;

void gui_refresh_after_command()
{
    if (app_link.refresh_after_command && app_link.main_frame)
        app_link.refresh_after_command();
    gui_full_refresh_flag = 0;
}

int gui_projects_query_save()
{
    return app_link.projects_query_save ? app_link.projects_query_save() : 1;
}

int gui_sem_query_close_all()
{
    return app_link.sem_query_close_all ? app_link.sem_query_close_all() : 1;
}
