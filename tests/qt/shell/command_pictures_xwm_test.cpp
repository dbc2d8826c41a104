// The pictures of the tool buttons a user finds in the windows, opened as a
// user opens them under a window manager (the main window's tools clicked
// through the X server, a graph drawn by a command): a command that several
// windows offer (Open, Save, Print, Copy, Paste, ...) has one picture in all
// of them, a picture stands for one command wherever it shows, and the
// do-file editor's Paste is no check mark. A picture of each tool bar is
// kept.
#include <QtTest>

#include <QCryptographicHash>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <map>

#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"

namespace {

CMainFrame *frame = nullptr;

// What a button shows, as a digest of its picture at the bar's size.
QByteArray picture_of(const QIcon &icon, QSize size)
{
    QImage img = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes()),
                                    QCryptographicHash::Md5)
        .toHex();
}

// The command a tool is read as: its tip, when it is one of the commands
// the windows share (the mnemonic marks and the dots of a dialog left out).
QString command_of(QString tip)
{
    static const QStringList shared = {"Open", "Save", "Print", "Find", "Cut", "Copy", "Paste", "Undo", "Redo"};
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QLatin1String("...")))
        tip.chop(3);
    return shared.contains(tip) ? tip : QString();
}

QToolButton *main_tool(const QString &tip)
{
    for (QAction *a : frame->StandardToolBar()->actions())
        if (a->statusTip() == tip || a->toolTip() == tip)
            return qobject_cast<QToolButton *>(frame->StandardToolBar()->widgetForAction(a));
    return nullptr;
}

// Opens a window with the main window's tool of that tip, as a user does.
template <class T> T *open_with_tool(const QString &tip)
{
    if (T *w = desktop_shown<T>())
        return w;
    frame->activateWindow();
    QToolButton *b = main_tool(tip);
    if (!b || !QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000) ||
        !ui_x_click(b, QPoint(b->width() / 3, b->height() / 2)))
        return nullptr;
    // A tool that types a command (edit) has it run as the session runs
    // typed lines.
    QTest::qWaitFor([] {
        qt_run_queued_lines();
        return desktop_shown<T>() != nullptr;
    }, 20000);
    T *w = desktop_shown<T>();
    return w && QTest::qWaitForWindowExposed(w, 20000) ? w : nullptr;
}

}  // namespace

class CommandPicturesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
    }
    void onePicturePerCommand();
    // The graph window goes with its device.
    void cleanupTestCase() { graph_close_windows(); }
};

void CommandPicturesXwmTest::onePicturePerCommand()
{
    std::map<QString, QMainWindow *> windows{{QStringLiteral("main window"), frame}};
    windows["do-file editor"] = open_with_tool<CDoEditor>(QStringLiteral("New Do-file Editor"));
    windows["Data Editor"] = open_with_tool<CDataEditor>(QStringLiteral("Data Editor (Edit)"));
    QCOMPARE(qt_run("gdi init 6 4 255 255 255"), 0);
    QCOMPARE(qt_run("gdi line 100 100 20000 20000"), 0);
    QCOMPARE(qt_run("gdi end"), 0);
    QTRY_VERIFY(desktop_shown<GraphFrame>());
    windows["graph window"] = desktop_shown<GraphFrame>();
    for (const auto &[name, w] : windows)
        QVERIFY2(w, qPrintable(name));

    // command -> picture -> where it shows, and picture -> commands (the
    // tools of every bar, the Data Editor's snapshot pane's among them).
    std::map<QString, std::map<QByteArray, QStringList>> by_command;
    std::map<QByteArray, QStringList> by_picture;
    QByteArray paste, check_mark;
    for (const auto &[name, w] : windows) {
        QTRY_VERIFY(w->isVisible());
        for (QToolBar *bar : w->findChildren<QToolBar *>()) {
            if (!bar->isVisible())
                continue;
            for (QAction *a : bar->actions()) {
                auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
                const QString cmd = command_of(a->toolTip().isEmpty() ? a->text() : a->toolTip());
                if (!b || !b->isVisible() || cmd.isEmpty() || a->icon().isNull())
                    continue;
                const QByteArray pic = picture_of(a->icon(), bar->iconSize());
                by_command[cmd][pic] << name;
                if (!by_picture[pic].contains(cmd))
                    by_picture[pic] << cmd;
                if (name == QLatin1String("do-file editor") && cmd == QLatin1String("Paste")) {
                    paste = pic;
                    check_mark = picture_of(w->style()->standardIcon(QStyle::SP_DialogApplyButton), bar->iconSize());
                }
            }
            qt_keep_picture(bar, QStringLiteral("command_pictures_%1.png").arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
    }
    QStringList wrong;
    for (const auto &[cmd, pictures] : by_command)
        if (pictures.size() > 1) {
            QStringList where;
            for (const auto &[pic, names] : pictures)
                where << names.join(QLatin1Char('+'));
            wrong << QStringLiteral("%1 has %2 pictures (%3)").arg(cmd).arg(pictures.size()).arg(where.join(QLatin1String(" / ")));
        }
    for (const auto &[pic, cmds] : by_picture)
        if (cmds.size() > 1)
            wrong << QStringLiteral("one picture for %1").arg(cmds.join(QLatin1String(" and ")));
    QVERIFY2(by_command.count(QStringLiteral("Paste")) && by_command[QStringLiteral("Paste")].begin()->second.size() >= 2,
             "Paste shows in the do-file editor and the Data Editor");
    QVERIFY(!paste.isEmpty());
    QVERIFY2(paste != check_mark, "the do-file editor's Paste is a check mark");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
}

QTEST_MAIN(CommandPicturesXwmTest)
#include "command_pictures_xwm_test.moc"
