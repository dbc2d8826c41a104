// The SEM Builder's Context Bar on a real X server: the bar of an
// endogenous latent variable shows its name field, intercept box, error
// label, rotate buttons and Properties side by side; typing a name and a
// click on a rotate button reach the test-local model object with their
// four arguments. The picture is kept for a look.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <string>
#include <vector>

#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "ui/sembuilder/sem_context_bar.h"

namespace {

// Runs each queued line as the interpreter would (macros expanded).
void run_queued()
{
    for (const std::string &line : sem_qt_ring_lines())
        if (!line.empty()) cmd_exec_expanded(line.c_str(), 0, 0);
}

}  // namespace

class SemContextBarXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(sem_qt_define_logger());
    }
    void cleanupTestCase() { sem_qt_close_all(); }

    void theLatentBarShowsItsControlsAndSendsWhatTheUserDoes()
    {
        gr_device *dev = nullptr;
        SemBuilderFrame *f = sem_qt_shown_frame(&dev, 900, 640);
        QVERIFY(f);
        QCOMPARE(qt_run(".__SEMG = .null.new"), 0);
        QCOMPARE(qt_run(".__SEMG.Declare dbsettings = .null.new"), 0);
        QCOMPARE(qt_run(".__SEMG.dbsettings.Declare string lname = \"Ability\""), 0);
        QCOMPARE(qt_run(".__SEMG.dbsettings.Declare string isexog = \"0\""), 0);
        QCOMPARE(qt_run(".__SEMG.dbsettings.Declare string cns_cons = \"c1\""), 0);
        QCOMPARE(qt_run("_sedi toolbar b sg__latvar"), 0);
        QTest::qWait(200);
        QToolBar *bar = f->contextBar();
        std::vector<SemBarControl *> shown;
        for (QAction *a : bar->actions())
            if (auto *wa = qobject_cast<QWidgetAction *>(a))
                if (auto *c = qobject_cast<SemBarControl *>(wa->defaultWidget())) shown.push_back(c);
        QCOMPARE(shown.size(), size_t(6));
        // Each control is on show, left of the next one, none overlapping.
        for (size_t i = 0; i < shown.size(); ++i) {
            QVERIFY2(shown[i]->isVisible(), qPrintable(QString::number(shown[i]->id())));
            if (i > 0) QVERIFY(shown[i]->geometry().left() >= shown[i - 1]->geometry().right());
        }
        SemBarControl *name = sem_bar::Control(bar, SEM_BAR_NAME);
        QCOMPARE(name->edit->text(), QStringLiteral("Ability"));
        QVERIFY(name->caption->geometry().right() < name->edit->geometry().left());
        QCOMPARE(sem_bar::Control(bar, SEM_BAR_CNS_CONS)->edit->text(), QStringLiteral("c1"));
        qt_keep_picture(f, QStringLiteral("sem_context_bar_latent.png"));
        bar->grab().save(QStringLiteral("/tmp/shots/sem_context_bar_only.png"));

        // The user types a new name and presses Enter, then clicks the
        // rotate-left button.
        sem_qt_ring();
        name->edit->selectAll();
        QTest::keyClicks(name->edit, QStringLiteral("Skill"));
        QTest::keyClick(name->edit, Qt::Key_Return);
        QTest::qWait(50);
        QToolButton *left = sem_bar::Control(bar, SEM_BAR_ROTATE_LEFT)->button;
        QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
        QTest::qWait(50);
        run_queued();
        const kv_outcome shown_calls = kv_test_run("sg__global.calls");
        QVERIFY2(shown_calls.shown.find("b|SetName|Skill|set latent variable name") != std::string::npos,
                 shown_calls.shown.c_str());
        QVERIFY2(shown_calls.shown.find("b|RotateError|left|rotate error") != std::string::npos,
                 shown_calls.shown.c_str());
    }
};

QTEST_MAIN(SemContextBarXvfbTest)
#include "sem_context_bar_xvfb_test.moc"
