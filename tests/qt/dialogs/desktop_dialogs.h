// Programmed dialogs on the running desktop, as the tests that drive them
// with the user's input find them: a definition file written where the
// ado-path looks first, the dialog's window and its controls' widgets.
#pragma once
#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include <fstream>
#include <string>

#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "ui/dialogs/dialog_registry.h"

// The definition written as NAME.dlg into the test's work folder, and that
// folder put first on the ado-path; false when a step fails.
inline bool desktop_dialog_define(const std::string &name, const std::string &definition)
{
    const std::string dir = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString();
    std::ofstream out(dir + "/" + name + ".dlg");
    out << definition;
    if (!out)
        return false;
    const char *was = mac_value("S_ADO");
    return mac_store("S_ADO", (dir + ";" + (was ? was : "BASE")).c_str()) == 0;
}

// The window of the open dialog NAME (its object NAME_dlg), or null.
inline QWidget *desktop_dialog_window(const std::string &name)
{
    return dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple((name + "_dlg").c_str())), DLG_HWND));
}

// The widget that a control's window member holds: path as
// "NAME_dlg.page.control".
inline QWidget *desktop_dialog_control(const std::string &path)
{
    return dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple(path.c_str())), "cwnd"));
}

// The expression builder's window while it is shown, or null. It holds no
// modality of its own (only its owner is disabled), so it is found by its
// name among the program's windows.
inline QWidget *desktop_expression_builder()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("expression_builder") && w->isVisible())
            return w;
    return nullptr;
}
