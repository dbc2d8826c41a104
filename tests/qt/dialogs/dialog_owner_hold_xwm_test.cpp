// A window that a dialog opens over itself holds back that dialog alone,
// on the desktop as korva-gui starts it, under a window manager, every
// click and key sent through the X server as a user's are:
// - a modal child dialog: its parent takes no click or key until the child
//   closes (by OK, Escape or its close box), the child itself takes them;
// - the expression builder: the dialog that opened it takes no input, while
//   the main window's Variables pane puts a name into the builder's
//   expression field and another dialog's builder button is answered with
//   the box that only one builder may be open.
#include <QtTest>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <functional>

#include "kernel/dialogs/expbuilder/exp_builder.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/panes/var_pane_cell.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

QWidget *window_member(const std::string &path, const char *member)
{
    return dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple(path.c_str())), member));
}

QLineEdit *field(const std::string &path) { return qobject_cast<QLineEdit *>(window_member(path, "cwnd2")); }

QAbstractButton *push(const std::string &path)
{
    return qobject_cast<QAbstractButton *>(window_member(path, "cwnd"));
}

// The window of the dialog object called name (a child's has no "_dlg").
QWidget *object_window(const char *name) { return window_member(name, DLG_HWND); }

// The paste cell of the variable's row in the Variables pane, in its viewport.
QPoint paste_cell(CVariableView *pane, const QString &name) { return var_pane_cell(pane, name, VAR_COL_PASTE); }

// The index of the window in the window manager's stacking order, or -1.
int stacking_index(QWidget *w) { return (int)ui_x_stacking().indexOf(w->winId()); }

// Runs steps on the builder once it is up: its loop runs inside the click
// that opened it, so the steps run from that loop. A builder a failed step
// leaves open is closed all the same.
void when_builder_up(std::function<void(QWidget *)> steps)
{
    auto *timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, [timer, steps] {
        QWidget *b = desktop_expression_builder();
        if (!b)
            return;
        timer->stop();
        timer->deleteLater();
        steps(b);
        if (exp_open_mark)
            exp_builder_close(exp_open_mark);
    });
    timer->start();
}

}  // namespace

class DialogOwnerHoldXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "holdpar", "VERSION 14.0\nPOSITION . . 320 120\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Parent\")\nBEGIN\n"
                       "  BUTTON b 10 10 80 ., label(More) onpush(script open_kid)\n"
                       "  EDIT e 10 40 250 .\nEND\n"
                       "SCRIPT PREINIT\nBEGIN\n  create STRING kidcmd\nEND\n"
                       "SCRIPT open_kid\nBEGIN\n  create CHILD holdkid AS k\n  k.setExitString kidcmd\n"
                       "  k.setOkAction \"script got\"\nEND\n"
                       "SCRIPT got\nBEGIN\n  main.e.setvalue class kidcmd.value\nEND\n"));
        QVERIFY(desktop_dialog_define("holdkid", "VERSION 14.0\nPOSITION . . 220 80\nOK ok1\nCANCEL can1\n"
                                                 "DIALOG main, title(\"Kid\")\nBEGIN\n  EDIT t 10 10 150 .\nEND\n"
                                                 "PROGRAM command\nBEGIN\n  put \"opt(\" main.t \")\"\nEND\n"));
        for (const char *name : {"holdexa", "holdexb"})
            QVERIFY(desktop_dialog_define(
                name, std::string("VERSION 14.0\nPOSITION . . 320 80\nOK ok1\nCANCEL can1\n"
                                  "DIALOG main, title(\"") +
                          name + "\")\nBEGIN\n  EXP e 10 10 290 ., label(\"Create...\") default(price > 1)\nEND\n"));
        qt_run_typed("clear");
        qt_run_typed("set obs 3");
        qt_run_typed("generate price = _n");
        qt_run_typed("generate y = 2");
        qt_run_typed("count");
        for (int count = 0; count < 20 && app_idle(count); ++count) {
        }
        auto *pane = frame->findChild<CVariableView *>();
        QVERIFY(pane);
        QTRY_VERIFY(paste_cell(pane, QStringLiteral("y")).x() >= 0);
    }

    // The child closed three ways; each time the parent is held while it is
    // up and takes input again after.
    void modalChildHoldsItsParent_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close box";
    }
    void modalChildHoldsItsParent()
    {
        QFETCH(QString, close);
        QCOMPARE(qt_run("_dialog show holdpar"), 0);
        QWidget *parent = desktop_dialog_window("holdpar");
        QVERIFY(parent && ui_show(parent));
        QVERIFY(ui_x_move(parent, QPoint(frame->geometry().left() + 300, frame->geometry().top() + 200)));
        auto *edit = qobject_cast<QLineEdit *>(desktop_dialog_control("holdpar_dlg.main.e"));
        auto *more = qobject_cast<QAbstractButton *>(desktop_dialog_control("holdpar_dlg.main.b"));
        QVERIFY(edit && more);
        edit->setText(QStringLiteral("old"));
        QVERIFY(ui_x_click(more, more->rect().center()));
        QTRY_VERIFY(object_window("holdpar_c1") && object_window("holdpar_c1")->isVisible());
        QWidget *kid = object_window("holdpar_c1");
        QVERIFY(QTest::qWaitForWindowExposed(kid));
        // Beside the parent, so that a click on the parent reaches it.
        QVERIFY(ui_x_move(kid, QPoint(parent->frameGeometry().right() + 20, parent->geometry().top())));
        QTRY_VERIFY(!parent->frameGeometry().intersects(kid->frameGeometry()));
        QTRY_VERIFY(!parent->isEnabled());
        QVERIFY(kid->isEnabled());
        // The parent's field clicked and typed into, then the child's: the
        // child's key arrives, and the parent's, sent before it, never did.
        QVERIFY(ui_x_click(edit, QPoint(edit->width() - 6, edit->height() / 2)));
        QVERIFY(ui_x_keys({"z", "z"}));
        auto *t = qobject_cast<QLineEdit *>(desktop_dialog_control("holdpar_c1.main.t"));
        QVERIFY(t);
        t->clear();
        QVERIFY(ui_x_click(t, QPoint(t->width() / 2, t->height() / 2)));
        QTRY_VERIFY(t->hasFocus());
        QVERIFY(ui_x_keys({"k"}));
        QTRY_COMPARE(t->text(), QStringLiteral("k"));
        QCOMPARE(edit->text(), QStringLiteral("old"));
        if (close == QLatin1String("OK"))
            QVERIFY(ui_x_keys({"Return"}));
        else if (close == QLatin1String("Escape"))
            QVERIFY(ui_x_keys({"Escape"}));
        else
            QVERIFY(ui_x_click_close_box(kid));
        QTRY_VERIFY(!object_window("holdpar_c1"));
        QTRY_VERIFY(parent->isEnabled());
        QCOMPARE(edit->text(), close == QLatin1String("OK") ? QStringLiteral("opt(k)") : QStringLiteral("old"));
        // And the parent takes the user's keys again.
        QVERIFY(ui_x_click(edit, QPoint(edit->width() - 6, edit->height() / 2)));
        QTRY_VERIFY(edit->hasFocus());
        edit->end(false);
        QVERIFY(ui_x_keys({"q"}));
        QTRY_VERIFY(edit->text().endsWith(QLatin1Char('q')));
        QCOMPARE(qt_run("_dialog discard"), 0);
    }

    void builderHoldsOnlyItsOwner()
    {
        QCOMPARE(qt_run("_dialog show holdexa"), 0);
        QCOMPARE(qt_run("_dialog show holdexb"), 0);
        QWidget *owner = desktop_dialog_window("holdexa");
        QWidget *other = desktop_dialog_window("holdexb");
        QVERIFY(owner && other && ui_show(owner) && ui_show(other));
        // Both beside the main window's Variables pane, not over it.
        QVERIFY(ui_x_move(owner, QPoint(frame->geometry().left() + 250, frame->geometry().top() + 150)));
        QVERIFY(ui_x_move(other, QPoint(frame->geometry().left() + 250, frame->geometry().top() + 450)));
        auto *pane = frame->findChild<CVariableView *>();
        QVERIFY(pane && pane->isVisible());
        QTRY_VERIFY(paste_cell(pane, QStringLiteral("y")).x() >= 0);
        QLineEdit *target = field("holdexa_dlg.main.e");
        QVERIFY(target);
        bool held = false, inserted = false, refused = false, still_open = false;
        int stacked_above = 0;
        when_builder_up([&](QWidget *b) {
            QVERIFY(QTest::qWaitForWindowExposed(b));
            // Away from the Variables pane and the other dialog.
            QVERIFY(ui_x_move(b, QPoint(frame->geometry().left() + 20, frame->geometry().top() + 60)));
            QTRY_VERIFY(!owner->isEnabled());
            QVERIFY(b->isEnabled() && other->isEnabled());
            held = true;
            QTRY_VERIFY(stacking_index(b) > stacking_index(owner));
            stacked_above = 1;
            // A window that holds another back cannot be minimised away.
            QTRY_VERIFY(ui_x_prop(b->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
                            .contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
            QVERIFY(!ui_x_prop(b->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
                         .contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")));
            // The expression field clicked at its end, then the Variables
            // pane's paste cell of y.
            auto *edit = b->findChild<QPlainTextEdit *>(QStringLiteral("expression"));
            QVERIFY(edit);
            QTRY_COMPARE(edit->toPlainText(), QStringLiteral("price > 1"));
            QVERIFY(ui_x_click(edit, QPoint(edit->width() - 30, 8)));
            QTRY_VERIFY(edit->hasFocus());
            edit->moveCursor(QTextCursor::End);
            QVERIFY(ui_x_click(pane->report()->viewport(), paste_cell(pane, QStringLiteral("y"))));
            QTRY_COMPARE(edit->toPlainText(), QStringLiteral("price > 1 y "));
            inserted = true;
            // The owner's close box, which the window manager still draws:
            // the owner stays and the builder keeps its text. The click on
            // the other dialog after it is handled later, so by the time
            // that dialog is active the close box's message has come.
            const QPointer<QWidget> owner_alive = owner, builder_alive = b;
            const QPointer<QPlainTextEdit> edit_alive = edit;
            QVERIFY(ui_x_click_close_box(owner));
            QVERIFY(ui_x_click(other, QPoint(4, 4)));
            QTRY_VERIFY(other->isActiveWindow());
            QVERIFY2(owner_alive && owner_alive->isVisible(), "the close box closed the dialog that the builder holds");
            QVERIFY2(builder_alive && edit_alive, "the builder closed with its owner");
            QCOMPARE(desktop_expression_builder(), b);
            QCOMPARE(edit_alive->toPlainText(), QStringLiteral("price > 1 y "));
            // The other dialog's builder button: the one-builder box, answered
            // with Enter; this builder stays.
            QString box_text;
            QTimer *watch = ui_when_other_modal(b, [&box_text](QWidget *box) {
                for (QLabel *l : box->findChildren<QLabel *>())
                    box_text += l->text();
                ui_x_keys({"Return"});
            });
            QAbstractButton *second = push("holdexb_dlg.main.e");
            QVERIFY(second);
            QVERIFY(ui_x_click(second, second->rect().center()));
            QTRY_VERIFY(box_text.contains(QStringLiteral("Only one expression builder")));
            delete watch;
            refused = true;
            QTRY_VERIFY(!QApplication::activeModalWidget());
            still_open = desktop_expression_builder() == b && exp_open_mark != nullptr;
            auto *ok = b->findChild<QPushButton *>(QStringLiteral("button%1").arg(EXP_ID_OK));
            QVERIFY(ok);
            QVERIFY(ui_x_click(ok, ok->rect().center()));
        });
        QAbstractButton *open = push("holdexa_dlg.main.e");
        QVERIFY(open);
        QVERIFY(ui_x_click(open, open->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(held && !exp_open_mark && !desktop_expression_builder(), 30000);
        QVERIFY(stacked_above);
        QVERIFY(inserted);
        QVERIFY(refused);
        QVERIFY(still_open);
        QTRY_COMPARE(target->text(), QStringLiteral("price > 1 y "));
        QTRY_VERIFY(owner->isEnabled());
        qt_keep_screen(frame, QStringLiteral("owner_hold_builder.png"));
        QCOMPARE(qt_run("_dialog discard"), 0);
    }
};

QTEST_MAIN(DialogOwnerHoldXwmTest)
#include "dialog_owner_hold_xwm_test.moc"
