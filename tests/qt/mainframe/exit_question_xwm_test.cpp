// The exit question as a user meets it on Xvfb with a window manager: the
// data changed, File > Exit chosen with the X pointer, and while "Do you
// want to save the changes you made to the data?" is up the close box of
// another window (the main window's, the Data Editor's) is clicked
// through the X server, as a user clicks it. The close request is refused
// (the question stays, raised), every window keeps its X window, and after
// Escape on the question (Cancel) the main window is still there, on the
// server and on screen, with the data still changed.
#include <QtTest>

#include <QMessageBox>
#include <QProcess>
#include <QWindow>

#include "include/korva/host/dataset.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"

namespace {

CMainFrame *frame = nullptr;

// The window still has its X window: Qt's native window, and the server
// knows its id.
bool on_server(QWidget *w)
{
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->handle())
        return false;
    return ui_xdotool({QStringLiteral("getwindowname"), QString::number(w->winId())});
}

}  // namespace

class ExitQuestionXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 1"), 0);
        QCOMPARE(qt_run("generate x = 1"), 0);
        QVERIFY(host_data_changed());
    }
    void closeRequestWhileAsked_data();
    void closeRequestWhileAsked();
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

void ExitQuestionXwmTest::closeRequestWhileAsked_data()
{
    QTest::addColumn<QString>("closed");
    QTest::newRow("main window") << "main";
    QTest::newRow("Data Editor") << "dataeditor";
}

void ExitQuestionXwmTest::closeRequestWhileAsked()
{
    QFETCH(QString, closed);
    QPointer<QWidget> target = frame;
    if (closed == QLatin1String("dataeditor")) {
        qt_run_typed("edit");
        QTRY_VERIFY_WITH_TIMEOUT(desktop_shown<CDataEditor>(), 20000);
        target = desktop_shown<CDataEditor>();
        QVERIFY(QTest::qWaitForWindowExposed(target));
        // The main window on top again, where File > Exit is chosen.
        frame->raise();
        frame->activateWindow();
        QVERIFY(ui_x_activate(frame));
    }
    const QPointer<QWidget> main = frame;

    QString asked;
    bool question_stayed = false, kept_on_server = false, main_on_server = false;
    qt_when_modal([&](QWidget *box) {
        if (auto *mb = qobject_cast<QMessageBox *>(box))
            asked = mb->text();
        QVERIFY(ui_x_activate(box));
        QTest::qWait(100);
        qt_keep_picture(box, QStringLiteral("exit_question_%1.png").arg(closed));
        // The user's close box on the other window while the question is up.
        ui_x_click_close_box(target);
        // A close that goes through takes the window off the server at
        // once; give it the time a loaded machine needs to show.
        QTest::qWaitFor([&] { return !on_server(target); }, 2000);
        kept_on_server = on_server(target);
        main_on_server = on_server(main);
        question_stayed = box->isVisible();
        if (target)
            qt_keep_picture(target, QStringLiteral("exit_question_%1_after_close_box.png").arg(closed));
        // The question is answered from the keyboard: Escape is Cancel.
        box->activateWindow();
        QVERIFY(ui_x_activate(box));
        ui_x_keys({QStringLiteral("Escape")});
    });
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {"File", "Exit"}));
    QTRY_VERIFY2_WITH_TIMEOUT(!asked.isEmpty(), "File > Exit asked nothing", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY2(asked.contains(QLatin1String("save the changes")), qPrintable(asked));
    QVERIFY2(question_stayed, "the close request took the question away");
    QVERIFY2(kept_on_server, "the window closed while the question was up");
    QVERIFY2(main_on_server, "the main window left the server while the question was up");
    // Cancel keeps the session with its windows and its data.
    QVERIFY(main);
    QVERIFY2(on_server(main), "no main window after Cancel");
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible() && main->windowHandle()->isExposed(), 20000);
    QVERIFY(target && on_server(target));
    QVERIFY(host_data_changed());
    qt_keep_picture(main, QStringLiteral("exit_question_%1_main_after_cancel.png").arg(closed));
    // And the main window still closes as its close box asks: the question
    // comes again.
    QString again;
    qt_when_modal([&](QWidget *box) {
        if (auto *mb = qobject_cast<QMessageBox *>(box))
            again = mb->text();
        QVERIFY(ui_x_activate(box));
        ui_x_keys({QStringLiteral("Escape")});
    });
    main->activateWindow();
    QVERIFY(ui_x_activate(main));
    QVERIFY(ui_x_click_close_box(main));
    QTRY_VERIFY2_WITH_TIMEOUT(!again.isEmpty(), "the close box asked nothing", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY(on_server(main));
}

QTEST_MAIN(ExitQuestionXwmTest)
#include "exit_question_xwm_test.moc"
