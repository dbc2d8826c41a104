// What the graph window's tests on a running desktop share: a graph drawn
// in a tab of the graph window by the graph commands and made an object of
// the test's own class, a folder of the test's class files that the
// ado-path looks in first, and an item of the graph window's menus chosen
// with the mouse.
#pragma once
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"

// A red line drawn in a tab of the graph window, the graph named `name`
// and made an object of the class `cls` under that name, so that the
// editor can be started on it; null when a step fails.
inline gr_device *graph_draw_object(const char *name, const char *cls)
{
    for (const char *l : {"gdi init 6 4 255 255 255", "gdi linergb = 255 0 0", "gdi penchange",
                          "gdi line 2000 2000 30000 30000", "gdi end"})
        if (qt_run(l) != 0)
            return nullptr;
    QApplication::processEvents();
    gr_device *dev = gr_device_find(GR_KIND_WINDOW, "");
    if (!dev || !dev->win_view)
        return nullptr;
    std::snprintf(dev->name, sizeof dev->name, "%s", name);
    return qt_run(std::string(".") + name + " = ." + cls + ".new") == 0 ? dev : nullptr;
}

// The class files (each a file name and its text) written into the folder
// `leaf` of the private temporary folder, and that folder put first on the
// ado-path; false when a step fails.
inline bool graph_classes_first(const char *leaf, const std::vector<std::pair<std::string, std::string>> &files)
{
    if (tempfiles.dir.empty() && temp_dir_make() != 0)
        return false;
    const QString classes = QString::fromStdString(tempfiles.dir) + QLatin1Char('/') + QLatin1String(leaf);
    if (!QDir().mkpath(classes))
        return false;
    for (const auto &[file, text] : files) {
        std::ofstream out(classes.toStdString() + "/" + file);
        out << text;
        if (!out)
            return false;
    }
    const std::string path = classes.toStdString() + ";" + mac_value("S_ADO");
    return mac_store("S_ADO", path.c_str()) == 0;
}

// Clicks the graph window's menu bar on the menu and, in the menu that
// opens, the first item whose caption starts with start; false when the
// menu did not open or no item was clicked (the menus are closed then).
inline bool graph_choose_item(GraphFrame *g, const QString &menu, const QString &start)
{
    QAction *top = ui_menu_entry(g->menuBar()->actions(), menu);
    QMenu *open = top ? ui_click_bar(g->menuBar(), top) : nullptr;
    if (!open)
        return false;
    for (QAction *a : open->actions())
        if (!a->isSeparator() && ui_caption(a).startsWith(start)) {
            bool ok = false;
            ui_click_in_menu(open, a, &ok);
            return ok;
        }
    ui_close_menus();
    return false;
}

// The graph windows closed, and their graphs with them.
inline void graph_close_windows()
{
    for (GraphFrame *f : GraphFrame::frames())
        delete f;
    QApplication::processEvents();
}
