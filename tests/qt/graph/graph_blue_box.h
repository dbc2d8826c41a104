// A graph for the graph window's tests on the shown desktop: a blue box
// over most of the page on a white background, typed into the Command
// window through the X server.
#pragma once
#include <QString>
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "ui/graph/graph_frame.h"

// The box drawn and its graph window exposed; false when a step fails.
inline bool graph_type_blue_box()
{
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi shadergb = 0 0 255", "gdi shadepattern = pattern10",
                             "gdi shadechange", "gdi rectangle 2000 2000 30000 19000", "gdi end"})
        if (!desktop_x_type_command(QString::fromLatin1(line))) return false;
    if (!QTest::qWaitFor([] { return !GraphFrame::frames().empty() && GraphFrame::frames().front()->isVisible(); },
                         20000))
        return false;
    return QTest::qWaitForWindowExposed(GraphFrame::frames().front());
}
