// The CAP and NUM indicators of every status bar that has them, on a real X
// server under a window manager: Caps Lock and Num Lock pressed through the
// X server light them at once in the window being typed in and in the main
// window behind it; pressed again, they go out. The main window, the Viewer, the Variables Manager and the Data
// Editor grey an unlit indicator; the do-file editor leaves its pane blank.
#include <QtTest>

#include <QLabel>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/varmanage/var_editor.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

// What the X server says of the lock, as `xset q` prints it.
bool server_lock_on(const QString &name)
{
    QProcess p;
    p.start(QStringLiteral("xset"), {QStringLiteral("q")});
    if (!p.waitForFinished(10000))
        return false;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const int at = out.indexOf(name + QStringLiteral(":"));
    return at >= 0 && out.mid(at + name.size() + 1).trimmed().startsWith(QStringLiteral("on"));
}

// The window the line opens (or the main window for an empty line), shown
// and clicked into through the X server; null when it did not come.
QWidget *open_window(const QString &line)
{
    if (line.isEmpty()) {
        CCmdEdit *cmd = gui_command_window();
        if (!cmd || !ui_x_click(cmd->viewport(), QPoint(20, 8)))
            return nullptr;
        return QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000) ? frame : nullptr;
    }
    if (!desktop_x_type_command(line))
        return nullptr;
    QWidget *w = nullptr;
    auto shown = [&] {
        if (line.startsWith(QStringLiteral("doedit")))
            w = desktop_shown<CDoEditor>();
        else if (line.startsWith(QStringLiteral("varmanage")))
            w = desktop_shown<CVariableEditor>();
        else if (line.startsWith(QStringLiteral("edit")))
            w = desktop_shown<CDataEditor>();
        else
            w = desktop_shown<ViewerFrame>();
        return w && w->isActiveWindow();
    };
    if (!QTest::qWaitFor(shown, 20000) || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    // Into the window's middle, as a user clicks before typing.
    QWidget *target = w;
    if (auto *d = qobject_cast<CDoEditor *>(w); d && d->ActiveView())
        target = d->ActiveView()->viewport();
    return ui_x_click(target, QPoint(target->width() / 2, target->height() / 2)) ? w : nullptr;
}

// The window's indicator: lit or not, as a user sees it.
bool lit(QWidget *w, const char *name)
{
    if (auto *d = qobject_cast<CDoEditor *>(w)) {
        QLabel *l = d->statusPane(name[0] == 'C' ? DOEDIT_STATUS_CAPS : DOEDIT_STATUS_NUM);
        return l && l->isVisible() && l->text() == QLatin1String(name);
    }
    auto *l = w->findChild<QLabel *>(QStringLiteral("indicator%1").arg(QLatin1String(name)));
    return l && l->isVisible() && l->text() == QLatin1String(name) && l->isEnabled();
}

}  // namespace

class LockIndicatorsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { frame = desktop_start_shown(false); QVERIFY(frame); }
    // A row that failed half-way leaves no lock on for the next.
    void cleanup()
    {
        for (const char *lock : {"Caps", "Num"})
            if (server_lock_on(QStringLiteral("%1 Lock").arg(QLatin1String(lock))))
                ui_x_keys({QStringLiteral("%1_Lock").arg(QLatin1String(lock))});
    }
    void locksLightTheIndicators_data();
    void locksLightTheIndicators();
};

void LockIndicatorsXwmTest::locksLightTheIndicators_data()
{
    QTest::addColumn<QString>("line");   // what opens the window ("" for the main window)
    QTest::newRow("main window") << QString();
    QTest::newRow("Viewer") << QStringLiteral("help");
    QTest::newRow("Variables Manager") << QStringLiteral("varmanage");
    QTest::newRow("do-file editor") << QStringLiteral("doedit");
    QTest::newRow("Data Editor") << QStringLiteral("edit");
}

void LockIndicatorsXwmTest::locksLightTheIndicators()
{
    QFETCH(QString, line);
    if (!ui_x_available() || QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty())
        QSKIP("the keys are typed through the X server with xdotool, its state read with xset");
    QWidget *w = open_window(line);
    QVERIFY(w);
    QVERIFY(!server_lock_on(QStringLiteral("Caps Lock")) && !server_lock_on(QStringLiteral("Num Lock")));
    QTRY_VERIFY(!lit(w, "CAP") && !lit(w, "NUM"));
    // The Data Editor's bar ends with them, after its mode pane.
    if (auto *e = qobject_cast<CDataEditor *>(w)) {
        QLabel *mode = e->StatusPane(DE_STATUS_MODE);
        auto *cap = e->findChild<QLabel *>(QStringLiteral("indicatorCAP"));
        auto *num = e->findChild<QLabel *>(QStringLiteral("indicatorNUM"));
        QVERIFY(mode && cap && num && cap->isVisible() && num->isVisible());
        QVERIFY(mode->geometry().right() < cap->x() && cap->geometry().right() < num->x());
    }

    QVERIFY(ui_x_keys({QStringLiteral("Caps_Lock")}));
    QVERIFY(server_lock_on(QStringLiteral("Caps Lock")));
    QTRY_VERIFY(lit(w, "CAP"));
    QVERIFY(!lit(w, "NUM"));
    QVERIFY(ui_x_keys({QStringLiteral("Num_Lock")}));
    QVERIFY(server_lock_on(QStringLiteral("Num Lock")));
    QTRY_VERIFY(lit(w, "NUM"));
    QVERIFY(lit(w, "CAP"));
    // The main window's indicators, behind, say the same.
    if (w != frame)
        QVERIFY(lit(frame, "CAP") && lit(frame, "NUM"));
    // The screen with both locks lit, kept with the other pictures.
    QString name = QStringLiteral("locks-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    QDir().mkpath(QStringLiteral(KORVA_BUILD_DIR "/qt_shots"));
    w->screen()->grabWindow(0).save(QStringLiteral(KORVA_BUILD_DIR "/qt_shots/") + name);

    QVERIFY(ui_x_keys({QStringLiteral("Caps_Lock")}));
    QVERIFY(!server_lock_on(QStringLiteral("Caps Lock")));
    QTRY_VERIFY(!lit(w, "CAP"));
    QVERIFY(lit(w, "NUM"));
    QVERIFY(ui_x_keys({QStringLiteral("Num_Lock")}));
    QVERIFY(!server_lock_on(QStringLiteral("Num Lock")));
    QTRY_VERIFY(!lit(w, "NUM"));
    if (w != frame)
        w->close();
}

QTEST_MAIN(LockIndicatorsXwmTest)
#include "lock_indicators_xwm_test.moc"
