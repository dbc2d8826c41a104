// The Variables Manager's list driven through the X server, as a user
// drives it under a window manager: a right-click on a row, then a click on
// an item of the menu that opens.
#pragma once
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_list.h"

// Right-clicks the row (its name cell) through the X server and, once the
// menu is up, clicks its item with the caption; act, when given, runs on
// the modal window the item opens. False when the item was not clicked
// (not in the menu, or greyed: the menu is closed then).
inline bool vm_x_row_menu(CVariableEditorView *view, int row, const QString &caption,
                          const std::function<void(QWidget *)> &act = {})
{
    const QRect cell = view->visualRect(view->model()->index(row, VM_COL_NAME));
    const QPoint at = view->viewport()->mapToGlobal(cell.center());
    bool clicked = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        QAction *item = ui_menu_entry(menu->actions(), caption);
        if (!item || !item->isEnabled()) {
            menu->close();
            return;
        }
        if (act)
            qt_when_modal(act);
        clicked = true;
        const QRect g = menu->actionGeometry(item);
        QTest::mouseMove(menu, g.center());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, g.center());
    });
    poll.start();
    ui_x_pointer_to(at);
    QTest::qWait(50);
    ui_xdotool({QStringLiteral("click"), QStringLiteral("3")});
    // The wait ends as soon as the menu was answered; the bound is for a
    // loaded machine.
    for (int i = 0; i < 700 && poll.isActive(); ++i)
        QTest::qWait(30);
    poll.stop();
    return clicked;
}
