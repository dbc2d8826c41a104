// The desktop program's application object.
#include "ui/doedit/doedit_frame.h"
#include "ui/app/gui_app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>

#include "include/korva/host/app_link.h"
#include "include/korva/host/language.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/startup.h"
#include "ui/app/gui_activation.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/app/gui_pump.h"
#include "ui/automation/automation_server.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/mainframe/main_frame.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/mainframe/prefs_save.h"
#include "ui/mainframe/update_prompt.h"
#include "ui/graph/graph_clipboard.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_prefs_dialog.h"
#include "ui/graph/graph_render.h"
#include "ui/graph/oldgprefs.h"
#include "ui/sembuilder/sem_install.h"
#include "ui/progdlg/prog_dialog.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_status_tips.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/importdlg/haver_import_dialog.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/varmanage/var_editor.h"
#include "platform/c_locale.h"

void gui_setup_environment()
{
    // Best effort: a failure leaves the environment as it was.
    const char *policy = std::getenv("OMP_WAIT_POLICY");
    if (!policy)
        setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
}

void gui_app_read_command_line(int argc, char **argv)
{
    gui_cmdline_reset(&gui_app.cmdline);
    gui_cmdline_parse(&gui_app.cmdline, argc, argv);
    const gui_cmdline &cl = gui_app.cmdline;
    gui_app.server_mode = 0;
    gui_app.register_flag = 0;
    gui_app.unregister_flag = 0;
    app_link_state &link = host_app_link();
    link.main_show_mode = 0;
    if (cl.run_embedded || cl.run_automated) {
        // A server's window stays hidden until its client shows it.
        gui_app.server_mode = 1;
        link.main_show_mode = 1;
    } else if (cl.shell_command == GUI_SHELL_UNREGISTER) {
        gui_app.unregister_flag = 1;
    } else if (cl.shell_command == GUI_SHELL_REGISTER) {
        gui_app.register_flag = 1;
    }
    link.automation_server = gui_app.server_mode;
}

int gui_app_registration()
{
    if (gui_app.unregister_flag) {
        const int rc = gui_unregister_server() == 0 ? 0 : 1;
        host_session_set_return_code(rc);
        if (rc == 0 && !gui_app.cmdline.run_embedded)
            std::printf("The automation server's registration was removed.\n");
        return rc;
    }
    if (gui_app.register_flag) {
        const int rc = gui_register_server(std::string()) == 0 ? 0 : 1;
        host_session_set_return_code(rc);
        return rc;
    }
    return -1;
}

void gui_choose_platform()
{
    if (gui_cmdline_batch(&gui_app.cmdline)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void gui_setup_themes()
{
    gui_app.themes_possible = QStyleFactory::keys().size() > 0 ? 1 : 0;
    gui_app.app_themed = gui_app.themes_possible;
    if (!gui_app.themes_possible)
        return;
    char value[64];
    if (host_pref_get("set_w", "xptheme", nullptr, value, sizeof value) && host_lang_integer_text(value) == 0)
        gui_app.xptheme = (uint8_t)(std::atoi(value) != 0);
    if (gui_app.app_themed && gui_app.xptheme) {
        host_pref_set_xptheme(gui_app.xptheme);
        return;
    }
    host_pref_set_xptheme(0);
    gui_app.app_themed = 0;
    if (QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyle(QStyleFactory::create("Windows"));
}

namespace {

// The user's Documents folder when it exists, else empty.
std::string personal_folder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QDir(docs).exists())
        return std::string();
    return docs.toUtf8().toStdString();
}

}  // namespace

void gui_install_windows()
{
    gui_pump_install();
    gui_services_install();
    // A tool's tip in a status bar gives way once the pointer has left it.
    gui_status_tips_install();
    // The graph windows' hooks of the kernel: rendering, the clipboard and
    // the preference dialogs.
    graph_render_install();
    graph_clipboard_install();
    graph_prefs_dialog_install();
    oldgprefs_install();
    dialog_host_install();
    viewer_install();
    gui_prefs_save_install();
    general_prefs_install();
    // The start-up question about checking for updates, over the main window.
    update_prompt_install();
    // The main frame's services to the windows below it.
    main_frame_services_install();
    varmgr_install();
    data_editor_install();
    import_excel_install();
    vlabel_install();
    haver_import_install();
    gui_create_recent_lists();
    doedit_frame_install();
    gui_notes_install();
    prog_dialog_install();
    // Graph windows open as tabs of the graph frames.
    graph_frame_install();
    // Path diagrams open in SEM Builder frames.
    sem_builder_install();
}

int gui_app_main(int argc, char **argv)
{
    gui_setup_environment();
    gui_app_read_command_line(argc, argv);
    const int registration = gui_app_registration();
    if (registration >= 0) {
        gui_cmdline_reset(&gui_app.cmdline);
        return registration;
    }

    // Qt gets none of the arguments: every one is the program's or the
    // kernel's (the platform and the like come from the environment).
    gui_choose_platform();
    static int qt_argc = 1;
    static char program_name[] = "korva-gui";
    static char *qt_argv[] = {program_name, nullptr};
    QApplication app(qt_argc, qt_argv);
    // The application object has set the C library's locale from the
    // environment (LANG=de_DE.UTF-8 gives numbers a decimal comma): this
    // thread, on which the kernel runs, goes back to the "C" locale, and so
    // does the process's LC_NUMERIC.
    c_locale_hold();
    QApplication::setApplicationName(QStringLiteral("korva-gui"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string personal = personal_folder();
    gui_choose_startup_dir(&gui_app.cmdline, personal.c_str());

    // The automation object serves at every start. A user's session goes
    // on without it (no session bus, or another copy holds the name); a
    // server that cannot be reached has nothing to do.
    if (gui_automation_start(gui_app.server_mode) != 0 && gui_app.server_mode) {
        std::fprintf(stderr, "korva-gui: the automation object could not be registered on the session bus\n");
        gui_cmdline_reset(&gui_app.cmdline);
        return 1;
    }
    gui_setup_themes();

    gui_install_windows();
    // The main window, where there is a screen to show it on; batch mode
    // and the offscreen platform go on reading standard input instead.
    if (!gui_cmdline_batch(&gui_app.cmdline) && QGuiApplication::platformName() != QLatin1String("offscreen"))
        main_frame_create();
    const int rc = host_start_kernel(gui_app.cmdline.argc, gui_app.cmdline.argv);
    // The lists are read again before they are written: the kernel adds to
    // their sections itself (a dataset saved from the Data Editor, a use
    // typed), and a list not read since the menu was last opened would
    // write its older entries over them.
    gui_recent_lists_reload();
    gui_write_recent_lists();
    gui_destroy_recent_lists();
    main_frame_destroy();
    doedit_frame_remove();
    gui_prefs_save_remove();
    gui_automation_stop();
    gui_pump_remove();
    gui_cmdline_reset(&gui_app.cmdline);
    return rc;
}
