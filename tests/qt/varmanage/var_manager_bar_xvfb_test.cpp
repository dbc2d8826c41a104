// The Variables Manager's status bar as a user sees it, opened from the
// main window's Window menu with data in memory (on a real X server, with
// the program set up as korva-gui sets itself up): four panes left to
// right, the state text, the number of variables, then the CAP and NUM
// key indicators, unlit. A picture is kept.
#include <QtTest>

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_editor.h"

class VarManagerBarXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void statusBarPanes()
    {
        CMainFrame *frame = desktop_start_shown();
        QVERIFY(frame);
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QCOMPARE(qt_run("generate y = 2"), 0);
        QCOMPARE(qt_run("generate z = 3"), 0);
        // Window > Variables Manager types the command for the session.
        desktop_effect e =
            desktop_observe([&] { QVERIFY(ui_click_menu_path(frame->menuBar(), {"Window", "Variables Manager"})); });
        QVERIFY2(e.text().contains(QLatin1String("varmanage")), qPrintable(e.text()));
        kbd_push_text("\xffvarmanage\r");
        qt_run_queued_lines();
        QTRY_VERIFY(desktop_shown<CVariableEditor>());
        CVariableEditor *vm = desktop_shown<CVariableEditor>();
        QVERIFY(QTest::qWaitForWindowExposed(vm));
        QStatusBar *bar = vm->statusBar();
        QVERIFY(bar && bar->isVisible());
        // The panes as they stand on the bar, left to right.
        QList<QLabel *> panes;
        for (QLabel *l : bar->findChildren<QLabel *>())
            if (l->isVisible())
                panes << l;
        std::sort(panes.begin(), panes.end(),
                  [bar](QLabel *a, QLabel *b) { return a->mapTo(bar, QPoint(0, 0)).x() < b->mapTo(bar, QPoint(0, 0)).x(); });
        QStringList texts;
        for (QLabel *l : panes)
            texts << l->text();
        QTRY_VERIFY(panes.size() == 4 && panes[1]->text().contains(QLatin1Char('3')));
        QVERIFY2(panes.size() == 4, qPrintable(texts.join(QLatin1String(" | "))));
        QCOMPARE(panes[2]->text(), QStringLiteral("CAP"));
        QCOMPARE(panes[3]->text(), QStringLiteral("NUM"));
        QVERIFY(!panes[2]->isEnabled() && !panes[3]->isEnabled());
        // The state text stretches; the indicators come after the count.
        QVERIFY(panes[0]->width() > panes[1]->width());
        qt_keep_picture(vm, QStringLiteral("var_manager_bar.png"));
        vm->close();
    }
};

QTEST_MAIN(VarManagerBarXvfbTest)
#include "var_manager_bar_xvfb_test.moc"
