// Do-file editors opened one after another by `doedit` typed in the
// Command window, on a real X server under a window manager: each window,
// its frame and title bar included, lies 25 pixels right of and below the
// one before, and one that would pass the foot of the screen's work area
// starts again 25 pixels below the work area's top.
#include <QtTest>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

// The outer rectangle of the window as the X server has it: the client
// area's corner and size with the frame the window manager put around it.
bool outer_rect(QWidget *w, QRect *r)
{
    QPoint client;
    int left = 0, right = 0, top = 0;
    if (!ui_x_window_origin(w, &client) || !ui_x_frame_extents(w, &left, &right, &top))
        return false;
    // The frame's foot is as wide as its sides.
    *r = QRect(client.x() - left, client.y() - top, w->width() + left + right, w->height() + top + left);
    return true;
}

}  // namespace

class DoeditCascadeXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(doedit_session_start(work, frame)); }
    void cleanupTestCase() { delete work; }
    void eachEditorCascadesFromTheOneBefore();
};

void DoeditCascadeXwmTest::eachEditorCascadesFromTheOneBefore()
{
    if (!ui_x_available())
        QSKIP("the window manager's frames are read back with xwininfo and xprop");
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const int step = (int)std::lround(25 * std::max(1.0, screen->logicalDotsPerInch() / 96.0));
    QList<CDoEditor *> seen;
    QList<QRect> outer;
    for (int i = 0; i < 4; ++i) {
        // Typed into the Command window (the editors before may lie over
        // it on the screen).
        QCOMPARE(desktop_type_command(frame, QStringLiteral("doedit")), 0);
        CDoEditor *d = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (CDoEditor *f : CDoEditor::Frames())
                    if (f->isVisible() && !seen.contains(f))
                        return (d = f) != nullptr;
                return false;
            },
            20000));
        seen << d;
        QRect r;
        QVERIFY(QTest::qWaitFor([&] { return outer_rect(d, &r); }, 20000));
        outer << r;
    }
    bool wrapped = false;
    for (int i = 1; i < outer.size(); ++i) {
        const QRect &before = outer[i - 1], &now = outer[i];
        QCOMPARE(now.left(), before.left() + step);
        // The window keeps its size; past the foot it starts again at the top.
        QCOMPARE(now.size(), before.size());
        if (before.bottom() + step > area.bottom()) {
            QCOMPARE(now.top(), area.top() + step);
            wrapped = true;
        } else {
            QCOMPARE(now.top(), before.top() + step);
        }
    }
    // The editors are tall enough for one of them to start again at the top.
    QVERIFY(wrapped);
    qt_keep_picture(frame->window(), QStringLiteral("doedit_cascade.png"));
}

QTEST_MAIN(DoeditCascadeXwmTest)
#include "doedit_cascade_xwm_test.moc"
