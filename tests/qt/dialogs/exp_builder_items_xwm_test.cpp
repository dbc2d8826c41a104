// The expression builder's item list as a user drives it on the desktop,
// under a window manager, every click and key sent through the X server:
// the EXP control's button opens the builder, the user selects the
// expression field's text, picks a category in the tree and double-clicks
// one of its items.
// - An item that inserts nothing (the "<None>" of an empty list) deletes
//   the selected text and puts nothing in its place.
// - An item that inserts a text puts it in place of the selection, and the
//   whole inserted text is left selected, also when it holds a character
//   outside the basic plane (two units of the toolkit's text).
// - The EXP control's own field keeps where its caret was when the focus
//   left it, in characters: text inserted by the control's member program
//   lands there, also after such a character.
#include <QtTest>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

#include "kernel/dialogs/expbuilder/exp_builder.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

QWidget *window_member(const std::string &path, const char *member)
{
    return dialog_widget(dlg_member_window(cls_follow_quiet(cls_find_simple(path.c_str())), member));
}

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

QTreeWidgetItem *category_item(QTreeWidget *tree, int category)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == category)
            return *it;
    return nullptr;
}

}  // namespace

class ExpBuilderItemsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_dialog_define(
            "expitems", "VERSION 14.0\nPOSITION . . 320 80\nOK ok1\nCANCEL can1\n"
                        "DIALOG main, title(\"Items\")\nBEGIN\n"
                        "  EXP e 10 10 290 ., label(\"Create...\") default(price > 1)\nEND\n"));
        qt_run_typed("clear");
        qt_run_typed("set obs 3");
        qt_run_typed("generate price = _n");
        // A variable named by one letter outside the basic plane.
        qt_run_typed("generate \xf0\x9d\x91\xa5 = 1");
        qt_run_typed("ereturn clear");
        qt_run_typed("scalar drop _all");
        qt_run_typed("count");
    }

    // The category (its number in the default tree), the item double-clicked
    // (its row), and the field's text after: the whole text was selected.
    void doubleClickReplacesTheSelection_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");
        QTest::newRow("no estimation scalars") << 43 << 0 << QString();
        QTest::newRow("no returned matrices") << 49 << 0 << QString();
        QTest::newRow("no string scalars") << 74 << 0 << QString();
        QTest::newRow("a variable") << 38 << 0 << QStringLiteral(" price ");
        QTest::newRow("an operator") << 2 << 0 << QStringLiteral(" + ");
        QTest::newRow("a name outside the basic plane") << 38 << 1 << QStringLiteral(" \U0001D465 ");
    }
    void doubleClickReplacesTheSelection()
    {
        QFETCH(int, category);
        QFETCH(int, row);
        QFETCH(QString, after);
        QCOMPARE(qt_run("_dialog show expitems"), 0);
        QWidget *dlg = desktop_dialog_window("expitems");
        QVERIFY(dlg && ui_show(dlg));
        auto *target = qobject_cast<QLineEdit *>(window_member("expitems_dlg.main.e", "cwnd2"));
        auto *open = qobject_cast<QAbstractButton *>(window_member("expitems_dlg.main.e", "cwnd"));
        QVERIFY(target && open);
        bool reached = false;
        when_builder_up([&](QWidget *b) {
            QVERIFY(QTest::qWaitForWindowExposed(b));
            QVERIFY(ui_x_activate(b));
            auto *edit = b->findChild<QPlainTextEdit *>(QStringLiteral("expression"));
            auto *tree = b->findChild<QTreeWidget *>(QStringLiteral("categories"));
            auto *list = b->findChild<QListWidget *>(QStringLiteral("items"));
            QVERIFY(edit && tree && list);
            QTRY_COMPARE(edit->toPlainText(), QStringLiteral("price > 1"));
            // The category clicked in the tree (shown first, as a user
            // scrolls and opens its branch).
            QTreeWidgetItem *item = category_item(tree, category);
            QVERIFY(item);
            tree->scrollToItem(item);
            QTRY_VERIFY(tree->visualItemRect(item).isValid());
            QVERIFY(ui_x_click(tree->viewport(), tree->visualItemRect(item).center()));
            QTRY_COMPARE(tree->currentItem(), item);
            QTRY_VERIFY(list->count() > row);
            // The field's whole text selected with the keys.
            QVERIFY(ui_x_click(edit, QPoint(edit->width() / 2, 10)));
            QTRY_VERIFY(edit->hasFocus());
            QVERIFY(ui_x_keys({"ctrl+a"}));
            QTRY_COMPARE(edit->textCursor().selectedText(), QStringLiteral("price > 1"));
            // The item double-clicked.
            const QRect r = list->visualItemRect(list->item(row));
            QVERIFY(ui_x_double_click(list->viewport(), r.center()));
            QTRY_COMPARE(edit->toPlainText(), after);
            QCOMPARE(edit->textCursor().selectedText(), after);
            QVERIFY(b->isVisible());
            qt_keep_screen(b, QStringLiteral("exp_builder_items.png"));
            reached = true;
            auto *ok = b->findChild<QPushButton *>(QStringLiteral("button%1").arg(EXP_ID_OK));
            QVERIFY(ok);
            QVERIFY(ui_x_click(ok, ok->rect().center()));
        });
        QVERIFY(ui_x_click(open, open->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(!exp_open_mark && !desktop_expression_builder(), 30000);
        QVERIFY(reached);
        QTRY_COMPARE(target->text(), after);
        QCOMPARE(qt_run("_dialog discard"), 0);
    }

    // The field's caret placed after the letter outside the basic plane (at
    // "\U0001D465>|1") by the keys, the focus taken to the Command window,
    // where the control's insert program is typed.
    void memberInsertLandsAtTheCaret()
    {
        QCOMPARE(qt_run("_dialog show expitems"), 0);
        QWidget *dlg = desktop_dialog_window("expitems");
        QVERIFY(dlg && ui_show(dlg));
        auto *field = qobject_cast<QLineEdit *>(window_member("expitems_dlg.main.e", "cwnd2"));
        QVERIFY(field);
        field->setText(QString::fromUtf8("\xf0\x9d\x91\xa5>1"));
        QVERIFY(ui_x_activate(dlg));
        QVERIFY(ui_x_click(field, QPoint(field->width() - 6, field->height() / 2)));
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(ui_x_keys({"End", "Left"}));
        QTRY_COMPARE(field->cursorPosition(), 3);
        QVERIFY(desktop_x_type_command(QStringLiteral(".expitems_dlg.main.e.insert \"q\"")));
        QTRY_COMPARE(field->text(), QString::fromUtf8("\xf0\x9d\x91\xa5>q1"));
        // The picture once the windows have drawn what changed.
        QTest::qWait(300);
        qt_keep_screen(dlg, QStringLiteral("exp_field_insert.png"));
        QCOMPARE(qt_run("_dialog discard"), 0);
    }
};

QTEST_MAIN(ExpBuilderItemsXwmTest)
#include "exp_builder_items_xwm_test.moc"
