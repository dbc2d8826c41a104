// Where a dialog opens, as the window system places it: on Xvfb with a
// window manager, the main window moved away from the screen's corner,
// the first dialog shown is centred over it (its frame measured by the
// window system, through xwininfo when it is installed), and the next one
// cascades from it; a dialog keeps the size its definition gives, which
// neither the window manager's buttons nor a double click on its title bar
// change.
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>

#include <fstream>

#include "kernel/interp/core/macro_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dialogs/dialog_registry.h"

namespace {

CMainFrame *frame = nullptr;

QString work_dir() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()); }

void write_dialog(const QString &name, const char *title)
{
    std::ofstream((work_dir() + QLatin1Char('/') + name + QStringLiteral(".dlg")).toStdString())
        << "VERSION 14.0\nPOSITION . . 320 180\nOK ok1\nCANCEL can1\n"
        << "DIALOG main, title(\"" << title << "\") tabtitle(\"Main\")\nBEGIN\n"
        << "  CHECKBOX c 10 10 200 ., label(\"Use weights\")\nEND\n";
}

QWidget *dialog_titled(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title && dialog_id_of(w))
            return w;
    return nullptr;
}

// The window's frame on the screen as the window system has it: xwininfo's
// absolute corner and size of the window with its frame, else Qt's own
// frame geometry.
QRect window_system_frame(QWidget *w)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        return w->frameGeometry();
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-frame"), QStringLiteral("-id"),
                                         QString::number(w->winId())});
    p.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    auto field = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        const auto m = re.match(out);
        return m.hasMatch() ? m.captured(1).toInt() : INT_MIN;
    };
    const int x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const int wd = field("Width"), ht = field("Height");
    if (x == INT_MIN || y == INT_MIN || wd == INT_MIN || ht == INT_MIN)
        return w->frameGeometry();
    return QRect(x, y, wd, ht);
}

}  // namespace

class DialogPlaceXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        frame->move(128, 80);
        frame->resize(1100, 800);
        QTRY_COMPARE(frame->frameGeometry().topLeft(), QPoint(128, 80));
        // The test's folder first on the ado-path, for its definitions.
        mac_store("S_ADO", (work_dir().toStdString() + ";BASE").c_str());
        write_dialog(QStringLiteral("placeone"), "Place one");
        write_dialog(QStringLiteral("placetwo"), "Place two");
    }
    void firstCentredThenCascading();
    void keepsItsSize();
    void cleanupTestCase() { qt_run("_dialog discard"); }
};

void DialogPlaceXwmTest::firstCentredThenCascading()
{
    QCOMPARE(qt_run("_dialog show placeone"), 0);
    QWidget *one = nullptr;
    QTRY_VERIFY((one = dialog_titled(QStringLiteral("Place one"))));
    QVERIFY(QTest::qWaitForWindowExposed(one));
    QTest::qWait(200);
    const QRect main = window_system_frame(frame), first = window_system_frame(one);
    qt_keep_picture(one, QStringLiteral("dialog_place.png"));
    const QString seen = QStringLiteral("main %1,%2 %3x%4, dialog %5,%6 %7x%8")
                             .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height())
                             .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height());
    // Inside the main window, its middle over the main window's middle
    // (it sits up to 50 pixels higher, and the definition's size is the
    // size it is centred by).
    QVERIFY2(main.contains(first), qPrintable(seen));
    QVERIFY2(std::abs(first.center().x() - main.center().x()) <= 30, qPrintable(seen));
    QVERIFY2(std::abs(first.center().y() - main.center().y()) <= 90, qPrintable(seen));

    // The next dialog cascades 25 pixels right of and below the first.
    QCOMPARE(qt_run("_dialog show placetwo"), 0);
    QWidget *two = nullptr;
    QTRY_VERIFY((two = dialog_titled(QStringLiteral("Place two"))));
    QVERIFY(QTest::qWaitForWindowExposed(two));
    QTest::qWait(200);
    const QRect second = window_system_frame(two);
    QCOMPARE(second.topLeft() - first.topLeft(), QPoint(25, 25));
}

void DialogPlaceXwmTest::keepsItsSize()
{
    QCOMPARE(qt_run("_dialog show placeone"), 0);
    QCOMPARE(qt_run("_dialog show placetwo"), 0);
    QWidget *one = nullptr, *two = nullptr;
    QTRY_VERIFY((one = dialog_titled(QStringLiteral("Place one"))));
    QTRY_VERIFY((two = dialog_titled(QStringLiteral("Place two"))));
    QVERIFY(QTest::qWaitForWindowExposed(one) && QTest::qWaitForWindowExposed(two));
    // Apart, so that a click on the title bar of one reaches that one.
    two->move(one->geometry().left(), one->frameGeometry().bottom() + 60);
    QTRY_VERIFY(!one->frameGeometry().intersects(two->frameGeometry()));
    int left = 0, right = 0, top = 0;
    QVERIFY(QTest::qWaitFor([&] { return ui_x_frame_extents(one, &left, &right, &top); }, 20000));
    QString actions;
    QTRY_VERIFY((actions = ui_x_prop(one->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")))
                    .contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
    for (const char *refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));
    const QRect before = window_system_frame(one);
    // A double click on the title bar maximises a window that may be
    // maximised. Then a click on the other dialog's title bar: once the
    // window manager has stacked that one on top, it has handled the
    // double click too.
    const QRect g = one->geometry();
    QVERIFY(ui_x_pointer_to(QPoint(g.left() + g.width() / 3, g.top() - top / 2)));
    QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    const QRect g2 = two->geometry();
    QVERIFY(ui_x_pointer_to(QPoint(g2.left() + g2.width() / 3, g2.top() - top / 2)));
    QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY(ui_x_stacking().indexOf(two->winId()) > ui_x_stacking().indexOf(one->winId()));
    qt_keep_picture(one, QStringLiteral("dialog_fixed_size.png"));
    const QString state = ui_x_prop(one->winId(), QStringLiteral("_NET_WM_STATE"));
    QVERIFY2(!state.contains(QLatin1String("MAXIMIZED")), qPrintable(state));
    QCOMPARE(window_system_frame(one), before);
}

QTEST_MAIN(DialogPlaceXwmTest)
#include "dialog_place_xwm_test.moc"
