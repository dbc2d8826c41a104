// A column shown by the user in the main Variables pane (right click on the
// pane's header, Type) goes away again when a built-in arrangement is
// loaded from Edit > Preferences > Load Preference Set, which resets every
// window preference: the pane takes its columns as they were when it was
// made, with its own check-box column still hidden.
#include <QtTest>

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"

class PaneColumnsResetXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *frame = nullptr;

private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }

    void loadedArrangementHidesShownColumn()
    {
        QVERIFY(desktop_x_type_command(QStringLiteral("set obs 2")));
        QVERIFY(desktop_x_type_command(QStringLiteral("generate a = 1")));
        auto *pane = frame->findChild<CVariableView *>();
        QVERIFY(pane);
        QHeaderView *h = pane->report()->header();
        QTRY_VERIFY(h->isVisible());
        QVERIFY(h->isSectionHidden(VAR_COL_TYPE));
        QVERIFY(h->isSectionHidden(VAR_COL_SHOW));

        // A right click on the header with the X pointer, then Type.
        const QPoint at(h->sectionViewportPosition(VAR_COL_NAME) + 5, h->height() / 2);
        // The header's menu runs a loop of its own: Type is clicked from a
        // timer inside it.
        bool clicked = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (clicked || !menu || !menu->isVisible()) return;
            QAction *type = ui_menu_entry(menu->actions(), QStringLiteral("Type"));
            if (!type) return;
            clicked = true;
            poll.stop();
            ui_x_click(menu, menu->actionGeometry(type).center());
        });
        poll.start();
        QVERIFY(ui_x_pointer_to(ui_x_screen_point(h, at)));
        QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_VERIFY(clicked);
        QTRY_VERIFY(!h->isSectionHidden(VAR_COL_TYPE));

        QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Preferences"),
                                                         QStringLiteral("Load Preference Set"),
                                                         QStringLiteral("Widescreen Layout (default)")}));
        QTRY_VERIFY(h->isSectionHidden(VAR_COL_TYPE));
        QVERIFY(h->isSectionHidden(VAR_COL_SHOW));
        QVERIFY(!h->isSectionHidden(VAR_COL_NAME));
        QVERIFY(!h->isSectionHidden(VAR_COL_LABEL));
        qt_keep_screen(frame, QStringLiteral("pane_columns_reset.png"));
    }
};

QTEST_MAIN(PaneColumnsResetXwmTest)
#include "pane_columns_reset_xwm_test.moc"
