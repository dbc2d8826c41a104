// The standard toolbar on the offscreen platform: its buttons and
// tooltips, the Break button around a running command, the idle update of
// the commands' states, and the report item that sorts by its number.
#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>

#include <cmath>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/output/log/log_records.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_menu.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/text_window.h"
#include "tests/qt/qt_test_util.h"

namespace {

int pumps = 0;
int fake_pump(int) { return ++pumps, 0; }

struct frame_guard {
    CMainFrame *f = nullptr;
    frame_guard()
    {
        QFile::remove(qEnvironmentVariable("KORVA_PREFS"));
        app_link.pump = fake_pump;
        f = main_frame_create();
        gui_build_main_menu(f);
    }
    ~frame_guard()
    {
        main_frame_destroy();
        app_link.pump = nullptr;
    }
    CKrToolBar *bar() const { return qobject_cast<CKrToolBar *>(f->StandardToolBar()); }
};

// The log's state as the log command leaves it.
struct log_guard {
    log_guard(int fd, int on)
    {
        logs.unnamed.fd = fd;
        logs.unnamed.on = (uint8_t)on;
    }
    ~log_guard()
    {
        logs.unnamed.fd = 0;
        logs.unnamed.on = 0;
    }
};

bool enabled(int id)
{
    main_update_commands(main_frame());
    QAction *a = main_menu_find(id);
    return a && a->isEnabled();
}

}  // namespace

class MainToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(4096) == 0);
    }
    void buttons();
    void breakButtonFollowsTheCommand();
    void enableButtonIsManual();
    void logItems_data();
    void logItems();
    void saveNeedsVariables();
    void windowDialogBlocks();
    void copyAndPaste();
    void idleChainsTheApplications();
    void graphEditorBarIgnoresRightClicks();
    void numTextItems_data();
    void numTextItems();
    void numTextSortsByNumber();
};

void MainToolbarTest::buttons()
{
    frame_guard g;
    CKrToolBar *bar = g.bar();
    QVERIFY(bar);
    QList<int> ids;
    for (QAction *a : bar->actions())
        ids << (a->isSeparator() ? 0 : a->data().toInt());
    QCOMPARE(ids, QList<int>({160, 46, 35999, 0, 79, 35699, 35899, 35499, 86, 87, 33187, 0, 88, 89}));
    // Tooltips and descriptions from the catalogue.
    struct tip {
        int id;
        const char *key;
    };
    for (const tip &t : {tip{160, "TB_FILE_OPEN"}, tip{46, "TB_FILE_SAVE"}, tip{35999, "TB_MAIN_PRINT_RESULTS"},
                         tip{35499, "TB_MAIN_NEW_DOFILE_EDITOR"}, tip{88, "TB_MAIN_SHOW_MORE"},
                         tip{89, "TB_MAIN_BREAK"}}) {
        QAction *a = bar->ButtonAction(t.id);
        QVERIFY(a);
        QCOMPARE(a->toolTip(), gui_text_ui_core(t.key));
        QCOMPARE(a->statusTip(), gui_text_ui_core(t.key));
        QVERIFY(a->toolTip() != QLatin1String(t.key));
    }
    // Split buttons run their command; the print button only opens its list.
    auto mode = [bar](int id) { return qobject_cast<QToolButton *>(bar->widgetForAction(bar->ButtonAction(id)))->popupMode(); };
    QCOMPARE(mode(35699), QToolButton::MenuButtonPopup);
    QCOMPARE(mode(88), QToolButton::MenuButtonPopup);
    QCOMPARE(mode(35999), QToolButton::InstantPopup);
    QVERIFY(!bar->ButtonAction(160)->menu());
    // A dropdown with nothing to list shows "none".
    QMenu *viewers = bar->ButtonAction(35699)->menu();
    emit viewers->aboutToShow();
    QCOMPARE(viewers->actions().size(), 1);
    QCOMPARE(viewers->actions()[0]->text(), gui_text_menu("ITEM_NONE"));
    // Reset gives the same layout again.
    bar->ButtonAction(160)->setVisible(false);
    bar->ResetQuietly();
    QCOMPARE(bar->actions().size(), ids.size());
    QVERIFY(bar->ButtonAction(160)->isVisible());
}

void MainToolbarTest::breakButtonFollowsTheCommand()
{
    frame_guard g;
    QAction *brk = g.bar()->ButtonAction(CMD_TB_BREAK);
    QVERIFY(!brk->isEnabled());
    // A running command polls the pump without waiting: Break goes on, and
    // the idle update (whose rules would leave it) does not turn it off.
    kbd_ring.waiting = 0;
    pumps = 0;
    app_pump(0);
    QCOMPARE(pumps, 1);
    QVERIFY(brk->isEnabled());
    main_update_commands(g.f);
    QVERIFY(brk->isEnabled());
    // A wait for input is no command.
    kbd_ring.waiting = 1;
    app_idle(0);
    QVERIFY(!brk->isEnabled());
    app_pump(0);
    QVERIFY(!brk->isEnabled());
    kbd_ring.waiting = 0;
}

void MainToolbarTest::enableButtonIsManual()
{
    frame_guard g;
    QAction *more = g.bar()->ButtonAction(CMD_TB_MORE);
    // The rule: More only during the more pause.
    main_update_commands(g.f);
    QVERIFY(!more->isEnabled());
    g.bar()->EnableButton(CMD_TB_MORE, true);
    main_update_commands(g.f);
    QVERIFY(more->isEnabled());
    g.bar()->EnableButton(4242, true);   // no such button: nothing happens
}

void MainToolbarTest::logItems_data()
{
    QTest::addColumn<int>("fd");
    QTest::addColumn<int>("on");
    QTest::addColumn<QString>("want");   // begin, close, suspend, resume
    QTest::newRow("no log") << 0 << 0 << "1000";
    QTest::newRow("log on") << 7 << 1 << "0110";
    QTest::newRow("log off") << 7 << 0 << "0101";
}

void MainToolbarTest::logItems()
{
    QFETCH(int, fd);
    QFETCH(int, on);
    QFETCH(QString, want);
    frame_guard g;
    log_guard lg(fd, on);
    QString got;
    for (int id : {CMD_LOG_BEGIN, CMD_LOG_CLOSE, CMD_LOG_SUSPEND, CMD_LOG_RESUME})
        got += enabled(id) ? '1' : '0';
    QCOMPARE(got, want);
}

void MainToolbarTest::saveNeedsVariables()
{
    frame_guard g;
    const uint32_t saved = dsa_sys.mirror.K;
    dsa_sys.mirror.K = 0;
    QVERIFY(!enabled(CMD_FILE_SAVE));
    QVERIFY(!enabled(CMD_FILE_SAVEAS));
    QVERIFY(!g.bar()->ButtonAction(CMD_FILE_SAVE)->isEnabled());
    dsa_sys.mirror.K = 3;
    QVERIFY(enabled(CMD_FILE_SAVE));
    QVERIFY(g.bar()->ButtonAction(CMD_FILE_SAVE)->isEnabled());
    dsa_sys.mirror.K = saved;
}

void MainToolbarTest::windowDialogBlocks()
{
    frame_guard g;
    QVERIFY(enabled(CMD_FILE_OPEN));
    QVERIFY(enabled(CMD_HELP_ABOUT));
    winpoll.window_dialog = 1;
    QVERIFY(!enabled(CMD_FILE_OPEN));
    QVERIFY(!enabled(CMD_HELP_ABOUT));
    QVERIFY(!enabled(CMD_LOG_BEGIN));
    // Not under the rule: the do-file editors and the Results window.
    QVERIFY(enabled(CMD_POPUP_DOEDIT_WINDOW));
    QVERIFY(enabled(CMD_WINDOW_RESULTS));
    winpoll.window_dialog = 0;
    QVERIFY(enabled(CMD_FILE_OPEN));
}

void MainToolbarTest::copyAndPaste()
{
    frame_guard g;
    g.f->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.f));
    QApplication::clipboard()->setText(QStringLiteral("display 1"));
    // The Command window: copy while its text is selected, paste, no table
    // forms.
    g.f->GetCommandWindow()->setFocus();
    QTRY_VERIFY(g.f->GetCommandWindow()->hasFocus());
    QVERIFY(!enabled(CMD_EDIT_COPY));
    QTest::keyClicks(g.f->GetCommandWindow(), QStringLiteral("di"));
    QTest::keyClick(g.f->GetCommandWindow(), Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(enabled(CMD_EDIT_COPY));
    QVERIFY(enabled(CMD_EDIT_PASTE));
    QVERIFY(!enabled(CMD_EDIT_COPY_TABLE));
    // Without text on the clipboard no paste.
    QApplication::clipboard()->clear();
    QVERIFY(!enabled(CMD_EDIT_PASTE));
    // The Results text without a selection: nothing to copy; with one, all
    // four copy forms.
    auto *text = g.f->findChild<TextWindow *>(QStringLiteral("resultsText"));
    QVERIFY(text);
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    for (int id : {CMD_EDIT_COPY, CMD_EDIT_COPY_TABLE, CMD_EDIT_COPY_HTML, CMD_EDIT_COPY_PICTURE})
        QVERIFY(!enabled(id));
    text->record()->sel_shown = 1;
    for (int id : {CMD_EDIT_COPY, CMD_EDIT_COPY_TABLE, CMD_EDIT_COPY_HTML, CMD_EDIT_COPY_PICTURE})
        QVERIFY2(enabled(id), qPrintable(QString::number(id)));
    text->record()->sel_shown = 0;
}

void MainToolbarTest::idleChainsTheApplications()
{
    // The application's own idle work still runs under the frame's.
    static int calls = 0;
    app_link.idle = [](int) { return ++calls, 0; };
    {
        frame_guard g;
        QCOMPARE(app_idle(0), 0);
        QCOMPARE(calls, 1);
    }
    QCOMPARE(app_idle(0), 0);
    QCOMPARE(calls, 2);   // the frame's routine is gone with the frame
    app_link.idle = nullptr;
}

void MainToolbarTest::graphEditorBarIgnoresRightClicks()
{
    QMainWindow w;
    auto *plain = new QToolBar(QStringLiteral("plain"), &w);
    auto *graph = new CCSToolBar(QStringLiteral("graph"), &w);
    plain->addAction(QStringLiteral("a"));
    graph->addAction(QStringLiteral("b"));
    w.addToolBar(plain);
    w.addToolBar(graph);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto right_click = [](QWidget *bar) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar, &e);
        QApplication::processEvents();
        QWidget *popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        return popup != nullptr;
    };
    // The window's bar menu for a plain bar, nothing for the graph editor's.
    QVERIFY(right_click(plain));
    QVERIFY(!right_click(graph));
}

void MainToolbarTest::numTextItems_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("want");
    QTest::newRow("larger") << 10.0 << 9.0 << 1;
    QTest::newRow("smaller") << 9.0 << 10.0 << -1;
    QTest::newRow("equal") << 2.5 << 2.5 << 0;
    QTest::newRow("this not a number") << (double)NAN << 1.0 << -1;
    QTest::newRow("other not a number") << 1.0 << (double)NAN << -1;
    QTest::newRow("negatives") << -3.0 << -4.0 << 1;
}

void MainToolbarTest::numTextItems()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, want);
    // The texts say the opposite of the numbers; only the numbers count.
    CXTPReportRecordItemNumText x(QStringLiteral("aaa"), a), y(QStringLiteral("zzz"), b);
    QCOMPARE(x.Compare(y), want);
    QCOMPARE(x.text(), QStringLiteral("aaa"));
}

void MainToolbarTest::numTextSortsByNumber()
{
    QStandardItemModel model;
    model.appendRow(new CXTPReportRecordItemNumText(QStringLiteral("ten"), 10));
    model.appendRow(new CXTPReportRecordItemNumText(QStringLiteral("nine"), 9));
    model.appendRow(new CXTPReportRecordItemNumText(QStringLiteral("eleven"), 11));
    model.appendRow(new CXTPReportRecordItemNumText);
    model.sort(0, Qt::AscendingOrder);
    QStringList got;
    for (int r = 0; r < model.rowCount(); ++r)
        got << model.item(r)->text();
    QCOMPARE(got, QStringList({"", "nine", "ten", "eleven"}));
    auto *c = static_cast<CXTPReportRecordItemNumText *>(model.item(1)->clone());
    QCOMPARE(c->Number(), 9.0);
    delete c;
}

QTEST_MAIN(MainToolbarTest)
#include "main_toolbar_test.moc"
