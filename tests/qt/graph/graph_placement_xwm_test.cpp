// Where the graph window comes up under a window manager, the graph drawn
// by a command typed through the X server: with nothing stored, at the
// graph window's default placement; with a placement stored by an earlier
// run, there, though no graph window has been open in this one. The
// rectangle is read back from the X server (xwininfo), not from Qt.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_prefs.h"

namespace {

// The window's client rectangle as the X server holds it; an empty one
// when xwininfo cannot tell.
QRect x_rect(QWidget *w)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    if (!p.waitForFinished(10000))
        return QRect();
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    auto value = [&out](const char *label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

QRect rect_of(const gui_rect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

}  // namespace

class GraphPlacementXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xdotool, xwininfo and an X server are needed");
        QVERIFY(desktop_start_shown());
        QVERIFY(desktop_x_type_command(QStringLiteral("set obs 5")));
        QVERIFY(desktop_x_type_command(QStringLiteral("generate x = _n")));
    }

    // A row that failed leaves no frame to the next one.
    void cleanup()
    {
        for (GraphFrame *f : GraphFrame::frames())
            delete f;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theGraphWindowOpensWhereItsPlacementSays_data()
    {
        QTest::addColumn<QRect>("stored");   // empty: nothing stored
        QTest::newRow("nothing stored: the default") << QRect();
        QTest::newRow("stored by an earlier run") << QRect(300, 200, 640, 480);
    }

    void theGraphWindowOpensWhereItsPlacementSays()
    {
        QFETCH(QRect, stored);
        CGraphPrefManager &m = CGraphPrefManager::Instance();
        QRect expected = stored;
        if (stored.isEmpty()) {
            QByteArray none;
            QVERIFY(!m.GetBinary(CGraphPrefManager::PLACEMENT, &none) || none.isEmpty());
            gui_placement d;
            m.SetDefaults(&d);
            expected = rect_of(d.normal);
        } else {
            // What an earlier run left in the preferences file.
            gui_placement p;
            p.normal = {stored.left(), stored.top(), stored.left() + stored.width(), stored.top() + stored.height()};
            m.WriteBinary(CGraphPrefManager::PLACEMENT, gui_placement_bytes(p));
        }
        QVERIFY(GraphFrame::frames().empty());
        QVERIFY(desktop_x_type_command(QStringLiteral("graph7 x")));
        QTRY_VERIFY_WITH_TIMEOUT(!GraphFrame::frames().empty() && GraphFrame::frames().front()->isVisible(), 20000);
        GraphFrame *f = GraphFrame::frames().front();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QTRY_COMPARE_WITH_TIMEOUT(x_rect(f), expected, 10000);
        qt_keep_picture(f, QStringLiteral("graph_placement_%1.png").arg(stored.isEmpty() ? "default" : "stored"));
        // Closed by the window manager's close (Alt+F4 to the active window).
        f->activateWindow();
        QTRY_VERIFY(f->isActiveWindow());
        QVERIFY(ui_x_keys({QStringLiteral("alt+F4")}));
        QTRY_VERIFY_WITH_TIMEOUT(GraphFrame::frames().empty(), 20000);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(GraphPlacementXwmTest)
#include "graph_placement_xwm_test.moc"
