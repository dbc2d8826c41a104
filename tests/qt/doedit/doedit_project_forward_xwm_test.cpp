// A project held by a do-file editor that the window manager has minimised,
// asked for again on a real X server: by `doedit "project"` typed in the
// Command window, and by File > Open > Project... of another editor with
// the name typed into the chooser. The editor that holds it comes back on
// screen and in front, as the window manager reports it (WM_STATE and
// _NET_WM_STATE), and no second editor takes the project. A picture is kept.
#include <QtTest>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/projmanager/project_manager.h"
#include "ui/shell/gui_file_helpers.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

// The editors whose project is path.
QList<CDoEditor *> holding(const QString &path)
{
    QList<CDoEditor *> out;
    for (CDoEditor *f : CDoEditor::Frames())
        if (f->projectPane() && f->projectPane()->project && gui_same_path(f->projectPane()->GetProjectPath(), path))
            out << f;
    return out;
}

// Iconic, as the window manager keeps it.
bool iconic(QWidget *w)
{
    return ui_x_prop(w->winId(), QStringLiteral("WM_STATE")).contains(QStringLiteral("Iconic")) ||
           ui_x_prop(w->winId(), QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

}  // namespace

class DoeditProjectForwardXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(doedit_session_start(work, frame));
    }
    void minimisedHolderComesForward_data();
    void minimisedHolderComesForward();
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        delete work;
    }
};

void DoeditProjectForwardXwmTest::minimisedHolderComesForward_data()
{
    QTest::addColumn<bool>("from_editor");
    QTest::addColumn<QString>("name");
    QTest::newRow("doedit typed in the Command window") << false << "typed.krpr";
    QTest::newRow("Open Project of another editor") << true << "opened.krpr";
}

void DoeditProjectForwardXwmTest::minimisedHolderComesForward()
{
    QFETCH(bool, from_editor);
    QFETCH(QString, name);
    const QString path = work->filePath(name);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<korvaproject name=\"held\"><group name=\"g\"></group></korvaproject>\n");
    }
    QCOMPARE(desktop_type_command(frame, QStringLiteral("doedit \"%1\"").arg(path)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(holding(path).size() == 1, 20000);
    QPointer<CDoEditor> holder = holding(path).front();
    QVERIFY(QTest::qWaitForWindowExposed(holder));

    // Another editor, for the Open Project row, opened before the holder
    // is minimised.
    QPointer<CDoEditor> other;
    if (from_editor) {
        const std::vector<CDoEditor *> before = CDoEditor::Frames();
        QCOMPARE(desktop_type_command(frame, QStringLiteral("doedit")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CDoEditor::Frames().size() == before.size() + 1, 20000);
        for (CDoEditor *f : CDoEditor::Frames())
            if (std::find(before.begin(), before.end(), f) == before.end())
                other = f;
        QVERIFY(other);
        QVERIFY(QTest::qWaitForWindowExposed(other));
    }

    // Minimised through the window manager, as a user minimises it; a
    // minimise asked before the window manager framed the window is lost,
    // so it is asked again until it holds.
    int left = 0, right = 0, top = 0;
    QTRY_VERIFY_WITH_TIMEOUT(ui_x_frame_extents(holder, &left, &right, &top), 20000);
    for (int k = 0; k < 10 && !iconic(holder); ++k) {
        QVERIFY(ui_xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(holder->winId())}));
        (void)QTest::qWaitFor([&] { return iconic(holder); }, 2000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(iconic(holder) && holder->isMinimized(), 20000);

    if (!from_editor) {
        QCOMPARE(desktop_type_command(frame, QStringLiteral("doedit \"%1\"").arg(path)), 0);
    } else {
        other->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(other->isActiveWindow(), 20000);
        // The chooser, once up: the project's name typed and Return.
        bool typed = false;
        QTimer *watch = ui_when_other_modal(other, [&](QWidget *w) {
            auto *chooser = qobject_cast<QFileDialog *>(w);
            auto *name = chooser ? chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            QTRY_VERIFY_WITH_TIMEOUT(chooser->isActiveWindow(), 20000);
            name->setFocus();
            QTest::keyClicks(name, path);
            QTest::keyClick(name, Qt::Key_Return);
            typed = true;
        });
        QVERIFY(ui_click_menu_path(other->menuBar(), {"File", "Open", "Project..."}));
        QTRY_VERIFY_WITH_TIMEOUT(typed, 30000);
        delete watch;
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(holder && !iconic(holder), "the editor that holds the project stayed minimised", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(holder->isVisible() && !holder->isMinimized(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(holder->isActiveWindow(), 20000);
    QCOMPARE(holding(path).size(), 1);
    if (other)
        QVERIFY(!other->projectPane()->project);
    qt_keep_picture(holder, QStringLiteral("doedit_project_forward.png"));
    if (other)
        other->close();
}

QTEST_MAIN(DoeditProjectForwardXwmTest)
#include "doedit_project_forward_xwm_test.moc"
