// Shared set-up of the dialog window tests: the kernel readied for
// commands, a folder on the ado-path for definition files, the desktop's
// dialog host, the actions' PROGRAM runs recorded by name, beeps counted,
// and the widgets behind a dialog's members.
#pragma once
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/qt/qt_test_util.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_registry.h"

struct dialog_fixture {
    static inline std::string dir;
    static inline std::vector<std::string> runs;   // PROGRAMs the actions ran
    static inline int beeps = 0;
    static inline std::string cmdwin;              // what the Command window was given
    static inline int (*real_run)(cls_item *, const char *, bool) = nullptr;

    static bool start()
    {
        // The build folder is the installation (its marker and ado folders),
        // so that BASE on the ado-path holds the interface texts a user's
        // dialog shows (the bar's button captions among them).
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        if (!qt_kernel_start())
            return false;
        char tmpl[] = "/tmp/korva_dlgwinXXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        dir = tmpl;
        adopath_init();
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (dir + ";BASE").c_str());
        dialog_host_install();
        dlg_host.beep = [] { ++beeps; };
        dlg_host.cmdwin_put_text = [](const char *t) { cmdwin = t; };
        dlg_host.cmdwin_submit = [] {};
        real_run = dlg_action_hook.run_program;
        dlg_action_hook.run_program = [](cls_item *d, const char *name, bool report) {
            runs.push_back(name);
            return real_run ? real_run(d, name, report) : 0;
        };
        return true;
    }
    static void finish()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    static void write(const std::string &name, const std::string &text)
    {
        std::ofstream(dir + "/" + name + ".dlg") << text;
    }
    static int run(const std::string &line) { return cmd_exec_builtin_string(line.c_str()); }
    static cls_item *obj(const std::string &path) { return cls_follow_quiet(cls_find_simple(path.c_str())); }
    static double num(const std::string &path)
    {
        cls_item *it = obj(path);
        return cls_kind_of(it) == CLS_DOUBLE ? cls_get_double(it) : -999;
    }
    static std::string str(const std::string &path)
    {
        cls_item *it = obj(path);
        return cls_kind_of(it) == CLS_STRING ? cls_get_string(it) : "<none>";
    }
    // The widget a window member of the object at path holds (null when
    // it holds none or the window is gone).
    static QWidget *widget(const std::string &path, const char *member = "cwnd")
    {
        return dialog_widget(dlg_member_window(obj(path), member));
    }
    // The dialog's window.
    static QWidget *window(const std::string &dialog) { return widget(dialog, DLG_HWND); }
    static bool on_screen(const std::string &dialog) { return dlg_object_on_screen(obj(dialog)); }
    // Closes a dialog left on the screen.
    static void close(const std::string &dialog)
    {
        if (on_screen(dialog))
            run("_dialog discard " + dialog);
    }
    // Shows a folder in a file chooser once its list holds the folder's
    // entries: the chooser reads folders on a thread of its own, and a name
    // selected or typed before that is matched against the list of the
    // folder shown before.
    static void show_folder(QFileDialog *d, const QString &dir)
    {
        auto *model = d->findChild<QFileSystemModel *>();
        bool loaded = false;
        QMetaObject::Connection c;
        if (model)
            c = QObject::connect(model, &QFileSystemModel::directoryLoaded,
                                 [&loaded, dir](const QString &path) { loaded = loaded || path == dir; });
        d->setDirectory(dir);
        if (model) {
            (void)QTest::qWaitFor([&] { return loaded || !model->canFetchMore(model->index(dir)); }, 20000);
            QObject::disconnect(c);
        }
        QApplication::processEvents();
    }
    // After a program's last test: the dialogs discarded, the folder of
    // definition files removed.
    static void close_down()
    {
        run("_dialog discard");
        finish();
    }
    // Between tests: the dialogs discarded, the actions' recorded runs and
    // what the Command window was given forgotten.
    static void between_tests()
    {
        run("_dialog discard");
        runs.clear();
        cmdwin.clear();
    }
};
