// The restart question of update all in the desktop, as a user meets it on
// Xvfb with a window manager: with an update waiting on a local site,
// "update all" asks in a message box over the main window whether Korva
// may close and start again. No, clicked with the X pointer, starts
// nothing: the program is not started again, no exit is queued and the
// main window stays.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWindow>

#include <string>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/update/update_all.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/mainframe/update_site.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;
std::vector<std::vector<std::string>> started;

// A restart that is only recorded; it fails, so that a restart that should
// not have happened queues no exit of the test's own program.
int record_start(const std::vector<std::string> &argv)
{
    started.push_back(argv);
    return 1;
}

}  // namespace

class UpdateQuestionXwmTest : public QObject {
    Q_OBJECT
    QTemporaryDir site;
    update_spawner saved_spawn = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(update_site_make(site));
        saved_spawn = update_spawn;
        update_spawn = record_start;
        QVERIFY((frame = desktop_start_shown()));
    }
    void noToTheRestart()
    {
        QString asked;
        bool over_main = false;
        qt_when_modal([&](QWidget *box) {
            if (auto *mb = qobject_cast<QMessageBox *>(box)) {
                asked = mb->text() + QLatin1Char('\n') + mb->informativeText();
                over_main = box->parentWidget() && box->parentWidget()->window() == frame;
                QTest::qWaitForWindowActive(box);
                qt_keep_picture(box, QStringLiteral("update_restart_question.png"));
                bool clicked = false;
                for (QAbstractButton *b : mb->buttons())
                    if (b->text().remove(QLatin1Char('&')) == QLatin1String("No"))
                        clicked = ui_x_click(b, b->rect().center());
                // A box without a No button is closed, so that the test
                // fails instead of waiting.
                if (!clicked)
                    QTimer::singleShot(2000, box, [box] { box->close(); });
            } else {
                box->close();
            }
        });
        // The installation is a folder of its own, so that korva processes
        // of other tests running beside this one are no instances of it.
        QTemporaryDir install;
        QVERIFY(install.isValid());
        const auto kept = sysdirs.korva;
        sysdirs.korva = install.path().toStdString() + "/";
        qt_run_typed("update all, from(\"" + site.path().toStdString() + "\")");
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
        sysdirs.korva = kept;
        QVERIFY2(asked.contains(QLatin1String("Continue?")), qPrintable("asked: " + asked));
        QVERIFY2(over_main, "the question does not stand over the main window");
        QVERIFY2(started.empty(), "the program was started again after No");
        QVERIFY2(qt_keys_drained().find("exit") == std::string::npos, "an exit was queued after No");
        QVERIFY(frame->isVisible());
        QCOMPARE(interp.last_rc, 0);
    }
    void cleanupTestCase()
    {
        if (saved_spawn)
            update_spawn = saved_spawn;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QApplication::processEvents();
    }
};

QTEST_MAIN(UpdateQuestionXwmTest)
#include "update_question_xwm_test.moc"
