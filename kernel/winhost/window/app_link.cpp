#include "kernel/winhost/window/app_link.h"

#include "kernel/winhost/window/gui_refresh.h"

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

// The host's event pump.
int app_pump(int timeout_ms)
{
    return app_link.pump ? app_link.pump(timeout_ms) : 0;
}

void gui_refresh_after_command()
{
    // The comparison runs also without a main window, so that the last-seen
    // counters stay current and the flags do not pile up.
    // The views refreshed here still see whether the set or order of the
    // variables changed (a sorted Variables pane goes back to the dataset's
    // order); the flag is down once they are done.
    const uint8_t rebuild = data_change_counters.rebuild;
    const gui_refresh_plan plan = gui_refresh_compare();
    if (app_link.refresh_after_command && app_link.main_frame) {
        data_change_counters.rebuild = rebuild;
        app_link.refresh_after_command(&plan);
        data_change_counters.rebuild = 0;
    }
}

int gui_projects_query_save()
{
    return app_link.projects_query_save ? app_link.projects_query_save() : 1;
}

int gui_sem_query_close_all()
{
    return app_link.sem_query_close_all ? app_link.sem_query_close_all() : 1;
}
