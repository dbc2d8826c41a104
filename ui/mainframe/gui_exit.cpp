// The exit path of the desktop program.
#include "ui/mainframe/gui_exit.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <string>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/viewer.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"

namespace {

enum exit_choice { EXIT_SAVE, EXIT_CLEAR };

// A programmed dialog (wdlg) is on screen.
bool window_dialog_on_screen() { return host_dialog_on_screen() != 0; }

void push_line(const char *text)
{
    host_session_push_text(text);
    host_session_push_key(13);
}

}  // namespace

int gui_exit()
{
    // 1. and 2. Windows that must be dealt with first.
    if (gui_graph_editor_editing()) {
        gui_msgbox(GUI_MB_INFO, nullptr, gui_msgbox_text("ALERT_CLOSE_GRAPH_EDITOR_BEFORE_EXIT").c_str(), nullptr,
                   (const char *)nullptr);
        return 0;
    }
    if (window_dialog_on_screen()) {
        gui_msgbox(4, nullptr, "You must exit the dialog box first.", nullptr, (const char *)nullptr);
        return 0;
    }
    // 3. The project manager asks its own; so do the do-file editors'
    // changed documents, whose edits would otherwise go with the program.
    if (!host_app_projects_query_save() || !gui_doedit_query_close_all())
        return 0;
    // 4. and 5. Changed data, or a command still running.
    exit_choice choice = EXIT_CLEAR;
    if (host_data_changed()) {
        if (QWidget *main = gui_main_frame(); main && main->isMinimized())
            main->showNormal();
        const std::string save = gui_msgbox_text("BTN_SAVE"), dont = gui_msgbox_text("BTN_DONT_SAVE"),
                          cancel = gui_msgbox_text("BTN_CANCEL");
        const int answer = gui_msgbox(GUI_MB_WARNING, nullptr,
                                      gui_msgbox_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_EXIT_1").c_str(),
                                      gui_msgbox_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_EXIT_2").c_str(), save.c_str(),
                                      dont.c_str(), cancel.c_str(), (const char *)nullptr);
        if (answer == 0)
            choice = EXIT_SAVE;
        else if (answer != 1)
            return 0;
    } else if (!host_session_awaits_input()) {
        // The first button ends the running command and the program; the
        // second, the default, keeps them.
        const std::string yes = gui_msgbox_text("BTN_YES"), no = gui_msgbox_text("BTN_NO");
        const int answer = gui_msgbox_ex(GUI_MB_QUESTION, nullptr, gui_msgbox_text("ALERT_BUSY_EXIT_CONFIRM").c_str(),
                                         nullptr, 0, 1, yes.c_str(), no.c_str(), (const char *)nullptr);
        if (answer != 0)
            return 0;
    }
    // The path-diagram builders ask their own and close their diagrams
    // once no later question can cancel the exit: a Cancel at the data
    // question keeps them open.
    if (!host_app_sem_query_close_all())
        return 0;
    // 6. The Viewers close and the Results are written out.
    host_viewer_close_all();
    host_session_flush_output();
    // 7. Nothing queued is run any more, and a running command stops.
    host_session_drop_queued();
    host_session_break();
    // 8. Kavu mode is left first.
    if (host_session_kavu_mode())
        push_line("end");
    // 9. The save dialog submits its save command; exit follows it.
    if (choice == EXIT_SAVE) {
        if (!file_save_dialog(nullptr, nullptr))
            return 0;
        push_line("exit");
    } else {
        push_line("exit, clear");
    }
    // 10. The window layer's dialogs are asked to close.
    if (QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : app->topLevelWidgets())
            if (w->property("dialog").isValid())
                w->close();
    return 1;
}
