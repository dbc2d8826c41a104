// Every dialog, chooser and question stays over the window it was asked
// from when the user clicks in that window, and is never lost; a question
// or modal dialog offers no minimise and no maximise. One row for each
// window and its owner, each opened by the user's own keys and clicks on
// the desktop as korva-gui starts it, under a window manager (openbox), and
// read back from the window manager: the stacking it keeps
// (_NET_CLIENT_LIST_STACKING) once it has taken a click in the owner, its
// state (_NET_WM_STATE), and the actions it allows the window
// (_NET_WM_ALLOWED_ACTIONS), not the flags the program asks for.
// The Data Editor session names the kernel's headers, which come before
// Qt's keywords are defined.
#include "tests/qt/dataeditor/de_session.h"

#include <QtTest>

#include <QAbstractNativeEventFilter>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <cstring>
#include <memory>

#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

namespace {

CMainFrame *frame = nullptr;

// The mouse presses the X server has delivered to the program, core or
// XInput 2. The window manager holds the button on every window it frames
// and passes the press on once it has acted on it (focused, raised): a
// press that has arrived is one the window manager has taken.
class press_count : public QAbstractNativeEventFilter {
public:
    int presses = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto *e = static_cast<const uint8_t *>(message);
        const uint8_t kind = e[0] & 0x7f;
        uint16_t generic = 0;
        if (kind == 35)   // an extension's event: XInput 2's XI_ButtonPress is 4
            std::memcpy(&generic, e + 8, sizeof generic);
        if (kind == 4 || (kind == 35 && generic == 4))
            ++presses;
        return false;
    }
};
press_count *presses = nullptr;

bool hidden(QWidget *w)
{
    return ui_x_prop(w->winId(), QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

// A window of the class that is on screen, brought to the front as a user
// brings it (through the window manager), active.
template <class T> T *shown_in_front()
{
    T *w = desktop_shown<T>();
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    ui_xdotool({"windowactivate", "--sync", QString::number(w->winId())});
    return QTest::qWaitFor([w] { return w->isActiveWindow(); }, 20000) ? w : nullptr;
}

// A point of the owner's own area that the window over it leaves free.
QPoint free_point(QWidget *owner, QWidget *top)
{
    const QRect area = owner->geometry(), over = top->frameGeometry().adjusted(-12, -12, 12, 12);
    for (double fy : {0.85, 0.5, 0.15})
        for (double fx : {0.1, 0.9, 0.5}) {
            const QPoint p(area.left() + int(area.width() * fx), area.top() + int(area.height() * fy));
            if (!over.contains(p))
                return p;
        }
    return QPoint(-1, -1);
}

// The middle of the name of the variable's row in the main window's
// Variables pane, on the screen.
QPoint variable_name_point(const QString &name)
{
    auto *pane = frame->findChild<CVariableView *>();
    QTreeView *report = pane ? pane->report() : nullptr;
    if (!report || !report->isVisible())
        return QPoint(-1, -1);
    QAbstractItemModel *m = report->model();
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, VAR_COL_NAME).data().toString() == name)
            return report->viewport()->mapToGlobal(report->visualRect(m->index(row, VAR_COL_NAME)).center());
    return QPoint(-1, -1);
}

struct asker {
    QWidget *owner = nullptr;                 // the window asked from
    std::function<bool()> act;                // the user's input that opens the window
    std::function<QWidget *()> opened;        // a window that is not modal: found once open
    std::function<void(QWidget *)> before;    // a modal window met on the way (answered here)
    std::function<QPoint()> click;            // where in the owner the user clicks (else a free point)
};

asker ready(const QString &row)
{
    if (row.startsWith(QLatin1String("programmed dialog"))) {
        frame->activateWindow();
        return {frame,
                [] {
                    // Typed into the Command window, as a user types it.
                    CCmdEdit *cmd = frame->GetCommandWindow();
                    if (!ui_x_click(cmd, QPoint(cmd->width() / 2, 10)) ||
                        !QTest::qWaitFor([cmd] { return cmd->hasFocus(); }, 20000))
                        return false;
                    cmd->setText(QString());
                    return ui_xdotool({"type", "--delay", "20", "_dialog show ostack"}) && ui_x_keys({"Return"});
                },
                [] { return desktop_dialog_window("ostack"); }, {},
                [] { return variable_name_point(QStringLiteral("price")); }};
    }
    if (row.startsWith(QLatin1String("exit question"))) {
        frame->activateWindow();
        if (!QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000))
            return {};
        return {frame, [] { return ui_x_keys({"ctrl+q"}); }};
    }
    if (row.startsWith(QLatin1String("Data Editor"))) {
        if (!desktop_shown<CDataEditor>())
            qt_run_typed("edit");
        auto *e = shown_in_front<CDataEditor>();
        if (!e)
            return {};
        if (row.endsWith(QLatin1String("File > Open")))
            return {e, [] { return ui_x_keys({"ctrl+o"}); }};
        if (row.endsWith(QLatin1String("File > Save As")))
            return {e, [] { return ui_x_keys({"ctrl+shift+s"}); }};
        // Save As to a file that cannot be written (its folder is a plain
        // file; a folder such as /proc would have the chooser read what it
        // lists, and some of it never ends): the chooser takes the name,
        // and the save's failure is reported.
        const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
        QFile plain(work + "/plain.txt");
        if (!plain.open(QIODevice::WriteOnly) || plain.write("x\n") != 2)
            return {};
        plain.close();
        const QString target = work + "/plain.txt/nope.dta";
        return {e, [] { return ui_x_keys({"ctrl+shift+s"}); }, {}, [target](QWidget *chooser) {
                    auto *field = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                    if (!field || !QTest::qWaitFor([field] { return field->hasFocus(); }, 20000))
                        return;
                    ui_xdotool({"type", "--delay", "20", target});
                    if (QTest::qWaitFor([field, target] { return field->text() == target; }, 20000))
                        ui_file_name_enter(chooser, field);
                }};
    }
    if (row.startsWith(QLatin1String("programmed modal child"))) {
        // The parent dialog, and its button that opens the child.
        if (!desktop_dialog_window("opar") && qt_run("_dialog show opar") != 0)
            return {};
        QWidget *parent = desktop_dialog_window("opar");
        auto *more = qobject_cast<QPushButton *>(desktop_dialog_control("opar_dlg.main.b"));
        if (!parent || !more || !QTest::qWaitForWindowExposed(parent))
            return {};
        ui_xdotool({"windowactivate", "--sync", QString::number(parent->winId())});
        // The click in the parent lands on its page, near its top right
        // corner, away from its buttons.
        return {parent, [more] { return ui_x_click(more, more->rect().center()); },
                [] {
                    cls_item *kid = cls_follow_quiet(cls_find_simple("opar_c1"));
                    return kid ? dialog_widget(dlg_member_window(kid, DLG_HWND)) : nullptr;
                },
                {}, [parent] { return parent->mapToGlobal(QPoint(parent->width() - 12, 12)); }};
    }
    if (row.startsWith(QLatin1String("SEM Builder"))) {
        if (!desktop_shown<SemBuilderFrame>())
            qt_run_typed("sembuilder");
        auto *s = shown_in_front<SemBuilderFrame>();
        SemBuilderView *v = s ? s->ActiveView() : nullptr;
        if (!v)
            return {};
        // The text tool by its key, then a click on the empty diagram.
        return {s, [v] {
                    return ui_x_click(v, QPoint(20, 20)) && ui_x_keys({"t"}) &&
                           ui_x_click(v, QPoint(v->width() / 2, v->height() / 2));
                }};
    }
    return {};
}

}  // namespace

class OwnerStackingXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        presses = new press_count;
        qApp->installNativeEventFilter(presses);
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define("ostack", "VERSION 14.0\nPOSITION . . 330 100\n"
                                                "OK ok1, uaction(command) target(cmdwin)\nCANCEL can1\n"
                                                "DIALOG main, title(\"Pick\")\nBEGIN\n"
                                                "  VARNAME dep 10 10 300 ., label(Dependent)\nEND\n"
                                                "PROGRAM command\nBEGIN\n  put \"summarize \"\n"
                                                "  varlist main.dep\nEND\n"));
        // A dialog whose button opens a modal child dialog.
        QVERIFY(desktop_dialog_define("opar", "VERSION 14.0\nPOSITION . . 300 160\nOK ok1\nCANCEL can1\n"
                                              "DIALOG main, title(\"Parent\")\nBEGIN\n"
                                              "  BUTTON b 10 10 . ., label(More) onpush(script open_kid)\nEND\n"
                                              "SCRIPT open_kid\nBEGIN\n  create CHILD okid AS k\nEND\n"));
        QVERIFY(desktop_dialog_define("okid", "VERSION 14.0\nPOSITION . . 160 60\nOK ok1\nCANCEL can1\n"
                                              "DIALOG main, title(\"Kid\")\nBEGIN\n  EDIT t 10 10 120 .\nEND\n"));
        for (const char *l : {"clear", "set obs 3", "generate price = _n"})
            qt_run_typed(l);
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
    }
    void cleanupTestCase()
    {
        sem_qt_close_all();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && w->isWindow())
                w->hide();
    }
    void staysOverItsOwner_data();
    void staysOverItsOwner();
};

void OwnerStackingXwmTest::staysOverItsOwner_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("modal");
    QTest::newRow("programmed dialog, Command window") << QStringLiteral("programmed dialog") << false;
    QTest::newRow("exit question, main window") << QStringLiteral("exit question") << true;
    QTest::newRow("Data Editor, File > Open") << QStringLiteral("Data Editor, File > Open") << true;
    QTest::newRow("Data Editor, File > Save As") << QStringLiteral("Data Editor, File > Save As") << true;
    QTest::newRow("Data Editor, a save that fails") << QStringLiteral("Data Editor, a save that fails") << true;
    QTest::newRow("SEM Builder, Add Text") << QStringLiteral("SEM Builder, Add Text") << true;
    QTest::newRow("programmed modal child dialog, its parent dialog") << QStringLiteral("programmed modal child")
                                                                      << true;
}

void OwnerStackingXwmTest::staysOverItsOwner()
{
    QFETCH(QString, row);
    QFETCH(bool, modal);
    const asker a = ready(row);
    QVERIFY2(a.owner && a.act, "the window to ask from did not open");
    QWidget *owner = a.owner->window();
    const QString shot = QString(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), "_");

    bool checked = false, owned = false, over = false, main_below = true, shown = false;
    QString what, actions, order_seen;
    WId top_id = 0;
    const auto check = [&](QWidget *top) {
        what = desktop_window_name(top);
        top_id = top->winId();
        QTest::qWaitFor([top] { return !ui_x_prop(top->winId(), QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty(); },
                        20000);
        QTest::qWaitFor([top] { return !ui_x_prop(top->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).isEmpty(); },
                        20000);
        actions = ui_x_prop(top->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        owned = ui_x_transient_for(top) == owner->winId();
        // The user clicks in the owner, where the window over it leaves it
        // free, once the window manager has taken the click.
        const QPoint at = a.click ? a.click() : free_point(owner, top);
        const int before = presses->presses;
        if (at.x() >= 0 && ui_x_pointer_to(at) && ui_xdotool({"click", "1"}))
            QTest::qWaitFor([before] { return presses->presses > before; }, 20000);
        const QList<WId> order = ui_x_stacking();
        order_seen.clear();
        for (WId id : order)
            order_seen += QString::number(id, 16) + ' ';
        over = order.indexOf(top->winId()) > order.indexOf(owner->winId()) && order.indexOf(owner->winId()) >= 0;
        if (owner != frame)
            main_below = order.indexOf(frame->winId()) < order.indexOf(owner->winId());
        shown = top->isVisible() && !hidden(top) && !hidden(owner);
        qt_keep_screen(top, QStringLiteral("owner_stacking_%1.png").arg(shot));
        // Closed as a user closes it: Escape in a modal window, the close
        // box of the dialog.
        QPointer<QWidget> going(top);
        if (modal && !a.opened) {
            top->activateWindow();
            QTest::qWaitFor([going] { return !going || going->isActiveWindow(); }, 5000);
            ui_x_keys({"Escape"});
        } else {
            ui_x_click_close_box(top);
        }
        // A dialog's window is deleted once it has closed.
        if (!QTest::qWaitFor([going] { return !going || !going->isVisible(); }, 10000) && going)
            going->close();
        checked = true;
    };
    // A row that ends without its window leaves its watch behind: the
    // watch then does nothing in the rows after it.
    const auto live = std::make_shared<bool>(true);
    struct row_end {
        std::shared_ptr<bool> live;
        ~row_end() { *live = false; }
    } ending{live};
    if (modal && !a.opened) {
        if (a.before)
            qt_when_modal([&, live](QWidget *w) {
                if (!*live)
                    return;
                a.before(w->window());
                qt_when_modal([&, live](QWidget *box) {
                    if (*live)
                        check(box->window());
                });
            });
        else
            qt_when_modal([&, live](QWidget *box) {
                if (*live)
                    check(box->window());
            });
    }
    QVERIFY(a.act());
    // The lines the windows hand over run, as the session runs them.
    QElapsedTimer clock;
    clock.start();
    while (!checked && clock.elapsed() < 60000) {
        // A line handed over runs; the prompt after it (a hidden line that
        // does nothing) then refreshes the windows, as the session's prompt
        // does after every command.
        if (kbd_ring_count() > 0) {
            qt_run_queued_lines();
            de_session::end_line();
            qt_run_queued_lines();
        }
        if (a.opened) {
            QWidget *w = a.opened();
            if (w && w->isVisible() && QTest::qWaitForWindowExposed(w))
                check(w->window());
        }
        QTest::qWait(50);
    }
    QVERIFY2(checked, "no window came up");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    qt_run_queued_lines();
    const QString where = QStringLiteral("%1 (0x%2) and %3 (0x%4), stacking %5")
                              .arg(what, QString::number(top_id, 16), desktop_window_name(owner),
                                   QString::number(owner->winId(), 16), order_seen);
    QVERIFY2(owned, qPrintable(what + " does not belong to " + desktop_window_name(owner)));
    QVERIFY2(over, qPrintable("after a click in the owner, not over it: " + where));
    QVERIFY2(main_below, qPrintable("the main window came up over the owner: " + where));
    QVERIFY2(shown, qPrintable(what + " or its owner went off the screen"));
    // A parent dialog goes with its row.
    if (row.startsWith(QLatin1String("programmed modal child")) && ui_x_click_close_box(owner))
        QTRY_VERIFY(!desktop_dialog_window("opar"));
    if (modal) {
        QVERIFY2(!actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")), qPrintable(what + ": " + actions));
        QVERIFY2(!actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")), qPrintable(what + ": " + actions));
    }
}

QTEST_MAIN(OwnerStackingXwmTest)
#include "owner_stacking_xwm_test.moc"
