// Names put into the Command window from the main window's Variables pane
// by clicks on a variable's paste icon, as korva-gui shows the pane under a
// window manager, every click sent through the X server as a user's is: a
// click inserts the name with the blanks the caret asks for, a double click
// inserts it and runs the line, and a click after a double click inserts
// its name again (the double click leaves no click to be skipped behind).
#include <QtTest>

#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/panes/var_pane_cell.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class VarPanePasteClicksXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        qt_run_typed("clear");
        qt_run_typed("set obs 2");
        qt_run_typed("generate price = _n");
        qt_run_typed("generate mpg = 2");
        qt_run_typed("generate weight = 3");
        qt_run_typed("count");
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
        auto *pane = frame->findChild<CVariableView *>();
        QVERIFY(pane);
        QTRY_VERIFY(var_pane_cell(pane, QStringLiteral("weight"), VAR_COL_PASTE).x() >= 0);
    }
    void pasteIconClicks_data();
    void pasteIconClicks();
};

void VarPanePasteClicksXwmTest::pasteIconClicks_data()
{
    QTest::addColumn<QString>("typed");      // typed into the Command window first
    QTest::addColumn<QStringList>("gestures");  // "click NAME" or "double NAME", in turn
    QTest::addColumn<QString>("ran");        // the line handed to the kernel ("" none)
    QTest::addColumn<QString>("left");       // the Command window's text afterwards
    QTest::newRow("click") << "summarize" << QStringList{"click price"} << "" << "summarize price";
    QTest::newRow("two clicks") << "summarize" << QStringList{"click price", "click weight"} << ""
                                << "summarize price weight";
    QTest::newRow("after a full stop") << "x." << QStringList{"click mpg"} << "" << "x.mpg";
    QTest::newRow("double click") << "summarize" << QStringList{"double mpg"} << "summarize mpg" << "";
    QTest::newRow("double click, then a click") << "summarize" << QStringList{"double mpg", "click weight"}
                                                << "summarize mpg" << "weight";
    QTest::newRow("double click, then two clicks")
        << "" << QStringList{"double price", "click mpg", "click weight"} << "price" << "mpg weight";
}

void VarPanePasteClicksXwmTest::pasteIconClicks()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, gestures);
    QFETCH(QString, ran);
    QFETCH(QString, left);
    auto *pane = frame->findChild<CVariableView *>();
    QVERIFY(pane);
    QTRY_VERIFY(pane->isVisible());
    CCmdEdit *cmd = frame->GetCommandWindow();
    QVERIFY(ui_x_click(cmd, QPoint(cmd->width() / 2, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(cmd->hasFocus(), 20000);
    cmd->setText(QString());
    QStringList keys;
    for (QChar c : typed)
        keys << (c == '.' ? QStringLiteral("period") : QString(c));
    if (!keys.isEmpty())
        QVERIFY(ui_x_keys(keys));
    QTRY_COMPARE_WITH_TIMEOUT(cmd->text(), typed, 20000);
    qt_keys_drained();

    QWidget *viewport = pane->report()->viewport();
    QString got;
    for (const QString &g : gestures) {
        const QStringList words = g.split(' ');
        const QPoint icon = var_pane_cell(pane, words[1], VAR_COL_PASTE);
        QVERIFY(icon.x() >= 0);
        const QString before = cmd->text();
        if (words[0] == QLatin1String("click")) {
            QVERIFY(ui_x_click(viewport, icon));
            // The click is done once the name is in the Command window.
            QTRY_VERIFY_WITH_TIMEOUT(cmd->text() != before, 20000);
        } else {
            QVERIFY(ui_x_double_click(viewport, icon));
            QTRY_VERIFY_WITH_TIMEOUT(!(got += QString::fromStdString(qt_keys_drained())).isEmpty(), 20000);
        }
        // Past the double-click time, so that the next gesture is one of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
    got += QString::fromStdString(qt_keys_drained());
    QCOMPARE(got, ran.isEmpty() ? QString() : ran + "\r");
    QCOMPARE(cmd->text(), left);
}

QTEST_MAIN(VarPanePasteClicksXwmTest)
#include "var_pane_paste_clicks_xwm_test.moc"
