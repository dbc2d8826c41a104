// Each line typed in the Command window gets its own return code in the
// Review pane, and only a failed line is drawn in red: on the desktop as
// korva-gui starts it, the lines typed with keys and run as the main loop
// runs them, the Review read as it shows them. A command that tells the
// Review something while it runs (set reventries changes its length) must
// not hand it the code of the line before.
#include <QtTest>

#include <QBrush>
#include <QTreeView>

#include "kernel/interp/core/host_services.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"

namespace {

CMainFrame *frame = nullptr;

// Types the line into the Command window with the keys and Enter, then
// runs it as the main loop runs a typed line, its code handed to the
// Review at the next prompt.
void type_and_run(const QString &line)
{
    CCmdEdit *cmd = frame->GetCommandWindow();
    QTest::mouseClick(cmd->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    QTest::keyClicks(cmd, line);
    QTest::keyClick(cmd, Qt::Key_Return);
    qt_run_queued_lines([] { host_review_command_done(interp.last_rc); });
    QCoreApplication::processEvents();
}

struct shown_row {
    QString command, rc;
    bool red = false;
};

// The pane's last n rows as it shows them: the command, the code column
// and whether the command is drawn in red.
QList<shown_row> last_rows(CReviewView *pane, int n)
{
    QList<shown_row> out;
    QAbstractItemModel *m = pane->report()->model();
    for (int r = std::max(0, m->rowCount() - n); r < m->rowCount(); ++r) {
        shown_row s;
        s.command = m->index(r, REVIEW_COL_COMMAND).data().toString();
        s.rc = m->index(r, REVIEW_COL_RC).data().toString();
        const QVariant fg = m->index(r, REVIEW_COL_COMMAND).data(Qt::ForegroundRole);
        s.red = fg.canConvert<QBrush>() && fg.value<QBrush>().color() == QColor(255, 0, 0);
        out << s;
    }
    return out;
}

}  // namespace

class ReviewCodesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void eachLineItsOwnCode_data();
    void eachLineItsOwnCode();
};

void ReviewCodesXwmTest::eachLineItsOwnCode_data()
{
    // The lines typed one after another, each with the code the Review
    // must show for it ("" for success).
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("a failure, then set reventries")
        << QStringList{"nosuchcmd", "set reventries 100", "display 1"} << QStringList{"199", "", ""};
    QTest::newRow("set reventries out of range after a success")
        << QStringList{"display 2", "set reventries 4", "display 3"} << QStringList{"", "198", ""};
    QTest::newRow("a failure, set reventries, a failure")
        << QStringList{"nosuchcmd", "set reventries 200", "nosuchcmd"} << QStringList{"199", "", "199"};
    QTest::newRow("two settings after a failure")
        << QStringList{"nosuchcmd", "set reventries 300", "set reventries 5000"} << QStringList{"199", "", ""};
}

void ReviewCodesXwmTest::eachLineItsOwnCode()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, codes);
    auto *pane = frame->findChild<CReviewView *>();
    QVERIFY(pane && pane->isVisible());
    for (const QString &line : lines)
        type_and_run(line);
    const QList<shown_row> rows = last_rows(pane, (int)lines.size());
    QCOMPARE(rows.size(), lines.size());
    for (int i = 0; i < (int)lines.size(); ++i) {
        QCOMPARE(rows[i].command, lines[i]);
        QVERIFY2(rows[i].rc == codes[i], qPrintable(lines[i] + ": code " + rows[i].rc));
        QVERIFY2(rows[i].red == !codes[i].isEmpty(), qPrintable(lines[i] + (rows[i].red ? ": red" : ": not red")));
    }
    qt_keep_picture(frame, QStringLiteral("review_codes_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
}

QTEST_MAIN(ReviewCodesXwmTest)
#include "review_codes_xwm_test.moc"
