// A tool's tip in a window's status bar, under a window manager with the X
// pointer moved by xdotool: the tip shows while the pointer rests on the
// tool, and once the pointer has left it the bar shows what it shows
// otherwise (the main window its working folder), also when the pointer
// left while a menu held it: the tool's own drop-down list, or a menu of
// the bar opened from the keys. Pictures of each window after the pointer
// left are kept.
#include <QtTest>

#include <QDir>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/results_frame.h"
#include "ui/textwin/text_window.h"

namespace {

CMainFrame *frame = nullptr;

// The X pointer moved to the widget's point (xdotool's --sync waits for a
// move, so a pointer already there stays).
bool pointer_to(QWidget *w, QPoint at) { return ui_x_pointer_to(ui_x_screen_point(w, at)); }

// The window's tool button whose tip is the text, or null.
QToolButton *tool_with_tip(QMainWindow *w, const QString &tip)
{
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->statusTip() == tip)
                if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)); b && b->isVisible())
                    return b;
    return nullptr;
}

// The do-file editor, opened with the main window's tool as a user opens it.
QMainWindow *doedit_window()
{
    if (auto *d = desktop_shown<CDoEditor>())
        return d;
    frame->activateWindow();
    QToolButton *b = tool_with_tip(frame, QStringLiteral("New Do-file Editor"));
    if (!b || !ui_x_click(b, QPoint(b->width() / 3, b->height() / 2)))
        return nullptr;
    if (!QTest::qWaitFor([] { return desktop_shown<CDoEditor>() != nullptr; }, 20000))
        return nullptr;
    CDoEditor *d = desktop_shown<CDoEditor>();
    return QTest::qWaitForWindowActive(d, 20000) ? d : nullptr;
}

}  // namespace

class StatusTipsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        // Save is on with data in memory.
        QCOMPARE(qt_run("set obs 2"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QTRY_VERIFY(frame->statusBar()->findChild<QLabel *>(QStringLiteral("statusMessage")));
    }
    void tipGivesWay_data();
    void tipGivesWay();
    void linkDescriptionGivesWay();
    void cleanupTestCase()
    {
        if (auto *d = desktop_shown<CDoEditor>())
            d->close();
    }
};

void StatusTipsXwmTest::tipGivesWay_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("away");
    // plain: the pointer moves off the tool; list: the tool's drop-down
    // list opened with a click on its arrow, the pointer moved off while
    // it shows, the list closed with Escape; keys: Alt and the first
    // menu's letter typed with the pointer on the tool, the pointer moved
    // off while the menu shows, Escape.
    QTest::newRow("main Save, plain") << "main" << "Save" << "plain";
    QTest::newRow("main Save, menu from the keys") << "main" << "Save" << "keys";
    QTest::newRow("main Print, its list") << "main" << "Print" << "list";
    QTest::newRow("main New Viewer, its list") << "main" << "New Viewer" << "list";
    QTest::newRow("main New Do-file Editor, its list") << "main" << "New Do-file Editor" << "list";
    QTest::newRow("do-file editor Open, plain") << "doedit" << "Open" << "plain";
    QTest::newRow("do-file editor Open, menu from the keys") << "doedit" << "Open" << "keys";
}

void StatusTipsXwmTest::tipGivesWay()
{
    QFETCH(QString, window);
    QFETCH(QString, tip);
    QFETCH(QString, away);
    QMainWindow *w = window == QLatin1String("main") ? frame : doedit_window();
    QVERIFY(w);
    w->activateWindow();
    w->raise();
    QTRY_VERIFY(w->isActiveWindow());
    QStatusBar *bar = w->statusBar();
    QToolButton *tool = tool_with_tip(w, tip);
    QVERIFY2(tool, qPrintable(tip));
    // Where the pointer goes after: the middle of the window's document.
    QWidget *rest = window == QLatin1String("main") ? static_cast<QWidget *>(frame->GetResultsView()) : w->centralWidget();
    QVERIFY(rest);
    QVERIFY(pointer_to(rest, rest->rect().center()));
    QTRY_VERIFY(bar->currentMessage().isEmpty());

    const QPoint on = away == QLatin1String("list") ? QPoint(tool->width() - 3, tool->height() / 2) : tool->rect().center();
    QVERIFY(pointer_to(tool, on));
    QTRY_COMPARE(bar->currentMessage(), tip);
    if (away == QLatin1String("list")) {
        // The list runs its own loop inside the click: the pointer moves
        // and Escape is typed once it shows.
        bool shown = false;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!m || !m->isVisible())
                return;
            poll.stop();
            shown = true;
            pointer_to(rest, rest->rect().center());
            QTest::qWait(100);
            ui_x_keys({QStringLiteral("Escape")});
        });
        poll.start();
        QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(!poll.isActive() && !QApplication::activePopupWidget());
        QVERIFY(shown);
    } else if (away == QLatin1String("keys")) {
        QAction *first = w->menuBar()->actions().value(0);
        QVERIFY(first && first->menu());
        const QString text = first->text();
        const int amp = text.indexOf(QLatin1Char('&'));
        QVERIFY(amp >= 0);
        QVERIFY(ui_x_keys({QStringLiteral("alt+") + text.at(amp + 1).toLower()}));
        QVERIFY(ui_wait_menu(first));
        QVERIFY(pointer_to(rest, rest->rect().center()));
        QTest::qWait(100);
        QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
        // Alt alone may leave the bar's first caption marked: Escape again.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(ui_x_keys({QStringLiteral("Escape")}));
    } else {
        QVERIFY(pointer_to(rest, rest->rect().center()));
    }
    // The pointer rests on the document: no tip, the bar's own texts.
    QTRY_COMPARE(bar->currentMessage(), QString());
    if (w == frame) {
        QLabel *folder = bar->findChild<QLabel *>(QStringLiteral("statusMessage"));
        QVERIFY(folder);
        QTRY_VERIFY(folder->isVisible());
        QCOMPARE(folder->text(), QDir::currentPath());
    }
    qt_keep_picture(w, QStringLiteral("status_tip_%1.png")
                           .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "_")));
}

void StatusTipsXwmTest::linkDescriptionGivesWay()
{
    // A link in the Results: its command shows while the pointer is on it,
    // and the working folder once the pointer is off it.
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QCOMPARE(qt_run("display \"{help summarize:see summarize}\""), 0);
    TextWindow *t = results_text_window();
    QVERIFY(t);
    int32_t line = -1;
    for (int32_t i = desktop_results_total(); i > 0 && line < 0; --i)
        if (const uint8_t *r = textwin_line(t->record(), i))
            if (QString::fromUtf8(kmcl_line_text(r), kmcl_line_text_length(r)).startsWith(QLatin1String("see summarize")))
                line = i;
    QVERIFY(line > 0);
    QTRY_VERIFY(line - 1 >= t->record()->top && line - 1 < t->record()->top + t->record()->rows);
    const textwin &rec = *t->record();
    const QPoint on(rec.left_margin + 3 * rec.cell_width, rec.top_margin + (line - 1 - rec.top) * rec.cell_height +
                                                               rec.cell_height / 2);
    QStatusBar *bar = frame->statusBar();
    QLabel *folder = bar->findChild<QLabel *>(QStringLiteral("statusMessage"));
    QVERIFY(pointer_to(t, on + QPoint(0, 4 * rec.cell_height)));
    QVERIFY(pointer_to(t, on));
    QTRY_VERIFY(bar->currentMessage() == QLatin1String("help summarize") ||
                (folder->isVisible() && folder->text() == QLatin1String("help summarize")));
    qt_keep_picture(frame, QStringLiteral("status_link_on.png"));
    QVERIFY(pointer_to(t, on + QPoint(0, 4 * rec.cell_height)));
    QTRY_COMPARE(bar->currentMessage(), QString());
    QTRY_VERIFY(folder->isVisible());
    QTRY_COMPARE(folder->text(), QDir::currentPath());
    qt_keep_picture(frame, QStringLiteral("status_link_off.png"));
}

QTEST_MAIN(StatusTipsXwmTest)
#include "status_tips_xwm_test.moc"
