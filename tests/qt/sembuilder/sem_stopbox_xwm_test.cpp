// The stop box that the SEM Builder's model shows through _sedi stopbox,
// on Xvfb with a window manager, while the user works in the builder: the
// box belongs to the builder's window (WM_TRANSIENT_FOR), the window
// manager keeps the builder above the main window while it is up, and the
// box closed with Return through the X server gives its answer.
#include <QtTest>

#include <QMessageBox>
#include <QPointer>

#include "kernel/interp/core/interp_state.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"

namespace {

CMainFrame *frame = nullptr;

}  // namespace

class SemStopboxXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("no X server with a window manager");
        frame = desktop_start_shown(false);
        QVERIFY(frame);
    }
    void boxOfTheBuilder_data();
    void boxOfTheBuilder();
    void cleanup()
    {
        SemBuilderDoc::ask_hook = [](QWidget *, const QString &) { return static_cast<int>(SEM_ANSWER_DONT_SAVE); };
        gui_sem_close_all();
        QTRY_VERIFY(SemBuilderFrame::frames().empty());
    }
};

void SemStopboxXwmTest::boxOfTheBuilder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    QTest::newRow("note") << "note" << 0;
    QTest::newRow("stop") << "stop" << 1;
}

void SemStopboxXwmTest::boxOfTheBuilder()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    QCOMPARE(qt_run("gdi init 6 4 255 255 255, sem name(b)"), 0);
    QCOMPARE(qt_run("gdi end"), 0);
    QPointer<SemBuilderFrame> builder;
    QTRY_VERIFY((builder = desktop_shown<SemBuilderFrame>()));
    builder->resize(700, 500);
    QVERIFY(QTest::qWaitForWindowExposed(builder));
    int left = 0, right = 0, top = 0;
    QTRY_VERIFY(ui_x_frame_extents(builder, &left, &right, &top));
    // The user is at work in the builder: its title bar clicked brings it
    // to the front.
    const QRect g = builder->geometry();
    QVERIFY(ui_x_pointer_to(QPoint(g.left() + g.width() / 2, g.top() - top / 2)));
    QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    auto above = [](WId upper, WId lower) {
        const QList<WId> s = ui_x_stacking();
        return s.contains(upper) && s.contains(lower) && s.indexOf(upper) > s.indexOf(lower);
    };
    QTRY_VERIFY(above(builder->winId(), frame->winId()));
    WId owner = 0;
    bool builder_on_top = false, closed = false;
    QString text;
    qt_when_modal([&](QWidget *box) {
        if (QTest::qWaitForWindowExposed(box)) {
            (void)QTest::qWaitFor([&] { return (owner = ui_x_transient_for(box)) != 0; }, 5000);
            builder_on_top = QTest::qWaitFor([&] { return above(builder->winId(), frame->winId()); }, 2000);
            if (auto *mb = qobject_cast<QMessageBox *>(box)) text = mb->text();
            box->activateWindow();
            (void)QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000);
            closed = ui_x_keys({QStringLiteral("Return")}) && QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
        }
        if (!closed) box->close();
    });
    const int rc = qt_run(("_sedi stopbox b " + kind + " \"from the model\"").toStdString());
    QCOMPARE(text, QStringLiteral("from the model"));
    QVERIFY(closed);
    QCOMPARE(owner, builder->winId());
    QVERIFY(builder_on_top);
    QCOMPARE(rc, answer);
}

QTEST_MAIN(SemStopboxXwmTest)
#include "sem_stopbox_xwm_test.moc"
