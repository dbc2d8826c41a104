// The Results window's status panes follow the logs: pane 1 the unnamed
// log, pane 2 the command log, each line typed into the Command window with
// real keys and the panes read once the prompt is back (the next line is
// read). A picture of the window is kept.
#include <QtTest>

#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "ui/mainframe/results_frame.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class LogStatusPanesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void panesFollowTheLogs();
};

void LogStatusPanesXvfbTest::panesFollowTheLogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    struct row {
        QString line;
        QString pane1, pane2;
    };
    const row rows[] = {
        {"log using \"" + folder + "/run\", text", "log on (text)", ""},
        {"log off", "log off (text)", ""},
        {"cmdlog using \"" + folder + "/cmds\"", "log off (text)", "cmdlog on"},
        {"log on", "log on (text)", "cmdlog on"},
        {"cmdlog off", "log on (text)", "cmdlog off"},
        {"log using \"" + folder + "/named\", name(other)", "log on (text)", "cmdlog off"},
        {"log close", "", "cmdlog off"},
        {"log using \"" + folder + "/marked\", kmcl", "log on (kmcl)", "cmdlog off"},
        {"cmdlog close", "log on (kmcl)", ""},
        {"log close _all", "", ""},
    };
    CResultsView *v = frame->GetResultsView();
    QVERIFY(v);
    for (const row &r : rows) {
        QCOMPARE(desktop_type_command(frame, r.line), 0);
        // The panes are brought up to date when the prompt comes back.
        desktop_type_command(frame, QStringLiteral("display"));
        QCOMPARE(v->StatusText(1), r.pane1);
        QCOMPARE(v->StatusText(2), r.pane2);
        if (r.line == QStringLiteral("cmdlog off")) {
            // The picture once the pane has room for its new text.
            auto *pane = v->findChild<QLabel *>(QStringLiteral("resultsStatus2"));
            QVERIFY(pane);
            QTest::qWaitFor([pane] { return pane->width() >= pane->sizeHint().width(); }, 2000);
            qt_keep_picture(frame, QStringLiteral("log_status_panes.png"));
        }
    }
}

QTEST_MAIN(LogStatusPanesXvfbTest)
#include "log_status_panes_xvfb_test.moc"
