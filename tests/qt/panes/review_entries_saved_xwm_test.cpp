// A Review length kept with `set reventries N, permanently` in one session
// holds in the next from its first command: korva-gui started after a
// batch session stored it, lines typed into the Command window through the
// X server as a user types them, the Review read as it shows them. The
// desktop's Review exists before the kernel reads the stored settings, so
// the stored length must reach the pane itself, not only c(reventries).
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"

namespace {

CMainFrame *frame = nullptr;
// The two sessions' own home folder.
QTemporaryDir home;

// The commands the pane shows, oldest first.
QStringList shown_commands(CReviewView *pane)
{
    QStringList out;
    QAbstractItemModel *m = pane->report()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, REVIEW_COL_COMMAND).data().toString();
    return out;
}

}  // namespace

class ReviewEntriesSavedXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The session before: the length stored in the settings file that
        // this test's desktop reads too.
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        QProcess k;
        k.start(QStringLiteral(KORVA_BUILD_DIR "/korva"), {"-q"});
        k.write("set reventries 6, permanently\n");
        k.closeWriteChannel();
        QVERIFY(k.waitForFinished(30000));
        QCOMPARE(k.exitCode(), 0);
        QVERIFY((frame = desktop_start_shown()));
    }
    void storedLengthHolds();
};

void ReviewEntriesSavedXwmTest::storedLengthHolds()
{
    auto *pane = frame->findChild<CReviewView *>();
    QVERIFY(pane && pane->isVisible());
    QStringList typed;
    for (int i = 1; i <= 8; ++i) {
        typed << QStringLiteral("display %1").arg(i);
        QVERIFY2(desktop_x_type_command(typed.back()), qPrintable(typed.back()));
    }
    typed << QStringLiteral("display c(reventries)");
    QVERIFY(desktop_x_type_command(typed.back()));
    QTRY_VERIFY(desktop_results_after(0).contains(QStringLiteral("6")));
    // The last six lines, and only those.
    QTRY_COMPARE(shown_commands(pane), typed.mid(typed.size() - 6));
    qt_keep_picture(frame, QStringLiteral("review_entries_saved.png"));
}

QTEST_MAIN(ReviewEntriesSavedXwmTest)
#include "review_entries_saved_xwm_test.moc"
