// The expression builder on a real X server: its window and widgets as
// laid out, the keypad and items typing into the expression field, OK
// writing back over the target, Cancel leaving it, Enter and Escape
// changing nothing, a second builder refused, and a picture of it.
// The texts header comes before Qt's, whose "slots" keyword it would meet.
#include "kernel/interp/settings/l10n_texts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <functional>

#include "kernel/dialogs/expbuilder/exp_builder.h"
#include "kernel/dialogs/expbuilder/exp_ref_tables.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/exp_builder_window.h"
#include "ui/dialogs/exp_dialog.h"
#include "ui/panes/pane_links.h"

namespace {

using F = dialog_fixture;

QWidget *builder() { return desktop_expression_builder(); }

template <class T> T *part(const char *name)
{
    QWidget *b = builder();
    return b ? b->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

QPushButton *button(int32_t id) { return part<QPushButton>(qPrintable(QStringLiteral("button%1").arg(id))); }

// Runs the builder over target while the steps act on it; exp_dialog's answer.
bool run_builder(QWidget *target, std::function<void()> steps)
{
    const dlg_window t = dialog_id_of(target);
    QTimer::singleShot(0, [steps] {
        QTRY_VERIFY(builder() && builder()->isVisible());
        steps();
        // A failed step leaves the builder open: end its loop all the same.
        if (exp_open_mark)
            exp_builder_close(exp_open_mark);
    });
    return exp_dialog(nullptr, t);
}

QTreeWidgetItem *category_item(QTreeWidget *tree, int category)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == category)
            return *it;
    return nullptr;
}

}  // namespace

class ExpBuilderXvfbTest : public QObject {
    Q_OBJECT
    QWidget *holder = nullptr;
    QPlainTextEdit *target = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(F::start());
        mac_store("S_ADO", (F::dir + ";" + KORVA_SOURCE_DIR + "/ado/base/;BASE").c_str());
        l10n_cache_clear();
        exp_ref_tables_reset();
        // The target: another window's edit field, given without a control
        // (as the data editor's filter gives its own).
        holder = new QWidget;
        target = new QPlainTextEdit(holder);
        target->setObjectName("target");
        holder->show();
        dialog_register(target, nullptr, 0, 7, DLG_CHILD_EDIT);
    }
    void cleanupTestCase()
    {
        delete holder;
        F::finish();
    }

    void laidOutKeypadItemsAndOk()
    {
        target->setPlainText("price > 0");
        bool seen = false;
        const bool shown = run_builder(target, [&] {
            QWidget *b = builder();
            QCOMPARE(b->windowTitle(), QStringLiteral("Expression builder"));
            // It holds no modality of its own: the other windows (the
            // Variables pane among them) keep taking input.
            QVERIFY(!b->isModal());
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            auto *edit = part<QPlainTextEdit>("expression");
            auto *tree = part<QTreeWidget>("categories");
            auto *list = part<QListWidget>("items");
            auto *desc = part<QPlainTextEdit>("description");
            auto *label = part<QLabel>("category_label");
            QVERIFY(edit && tree && list && desc && label);
            QCOMPARE(edit->toPlainText(), QStringLiteral("price > 0"));
            QVERIFY(desc->isReadOnly());
            // The default mode: no "Parameters" row, "Operators" first.
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Operators"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                QVERIFY(tree->topLevelItem(i)->text(0) != QStringLiteral("Parameters"));
            QCOMPARE(edit->geometry(), QRect(10, 10, 306, 59));
            QCOMPARE(list->geometry(), QRect(148, 95, 130, 134));
            // "&&" shows one ampersand and inserts one.
            QCOMPARE(button(EXP_ID_KEYPAD_FIRST + 4 * 13)->text(), QStringLiteral("&&"));
            QTextCursor c = edit->textCursor();
            c.movePosition(QTextCursor::End);
            edit->setTextCursor(c);
            QTest::mouseClick(button(EXP_ID_KEYPAD_FIRST + 4 * 13), Qt::LeftButton);
            QTest::mouseClick(button(EXP_ID_OPERATOR_FIRST + 4 * 10), Qt::LeftButton);
            QCOMPARE(edit->toPlainText(), QStringLiteral("price > 0&( )"));
            QCOMPARE(edit->textCursor().position(), 11);   // between "(" and " )"
            // Mathematical functions: abs() selected, described, inserted
            // by a double click, the insertion selected.
            tree->setCurrentItem(category_item(tree, 9));
            QCOMPARE(label->text(), QStringLiteral("Category: Functions > Mathematical"));
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(desc->toPlainText(), QStringLiteral("abs(x):  the absolute value of x"));
            QCOMPARE(b->focusWidget(), edit);
            const QRect r = list->visualItemRect(list->item(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QCOMPARE(edit->toPlainText(), QStringLiteral("price > 0&( abs(x)  )"));
            QCOMPARE(edit->textCursor().selectedText(), QStringLiteral(" abs(x) "));
            // Enter and Escape change nothing: the selection stays, the
            // builder stays open.
            QTest::keyClick(edit, Qt::Key_Escape);
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(edit->toPlainText(), QStringLiteral("price > 0&( abs(x)  )"));
            QVERIFY(b->isVisible());
            // A second builder is refused while this one is open.
            QTimer::singleShot(0, [] {
                QTRY_VERIFY(QApplication::activeModalWidget() &&
                            QApplication::activeModalWidget()->objectName() != "expression_builder");
                QWidget *box = QApplication::activeModalWidget();
                QVERIFY(box->findChild<QLabel *>() != nullptr);
                QTest::keyClick(box, Qt::Key_Return);
            });
            QVERIFY(!exp_dialog(nullptr, dialog_id_of(target)));
            QVERIFY(b->isVisible());
            QTest::qWait(50);
            qt_keep_picture(b, "exp_builder.png");
            const QImage shot = b->grab().toImage();
            QVERIFY(!shot.isNull());
            seen = true;
            QVERIFY(button(EXP_ID_OK)->isEnabled());
            QVERIFY(b->isEnabled());
            QTest::mouseClick(button(EXP_ID_OK), Qt::LeftButton);
        });
        QVERIFY(shown);
        QVERIFY(seen);
        QCOMPARE(target->toPlainText(), QStringLiteral("price > 0&( abs(x)  )"));
    }

    void expControlButtonOpensTheBuilder()
    {
        F::write("ex", "VERSION 14.0\nPOSITION . . 320 120\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Exp\")\nBEGIN\n"
                       "  EXP e 10 10 290 ., label(\"Expression\") default(\"mpg > 20\") onchange(program changed)\n"
                       "  EXP m 10 40 290 ., label(\"Matrix\") matrixonly\n"
                       "END\nPROGRAM changed\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show ex"), 0);
        QWidget *w = F::window("ex_dlg");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *field = qobject_cast<QLineEdit *>(F::widget("ex_dlg.main.e", "cwnd2"));
        auto *push = qobject_cast<QAbstractButton *>(F::widget("ex_dlg.main.e", "cwnd"));
        QVERIFY(field && push);
        // OK: the field and value take the expression, onchange runs.
        F::runs.clear();
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(builder() && builder()->objectName() == "expression_builder");
            auto *edit = part<QPlainTextEdit>("expression");
            QCOMPARE(edit->toPlainText(), QStringLiteral("mpg > 20"));
            // Without a main window there is no Variables pane to target.
            edit->setFocus();
            QCOMPARE(gui_insert_target.window, nullptr);
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(" & foreign");
            QTest::mouseClick(button(EXP_ID_OK), Qt::LeftButton);
        });
        QTest::mouseClick(push, Qt::LeftButton);
        QTRY_VERIFY(!exp_open_mark);
        QCOMPARE(field->text(), QStringLiteral("mpg > 20 & foreign"));
        QCOMPARE(F::str("ex_dlg.main.e.value"), "mpg > 20 & foreign");
        QVERIFY(!F::runs.empty());
        QCOMPARE(F::runs.back(), std::string("changed"));
        // Cancel: the field stays, onchange still runs.
        F::runs.clear();
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(builder() && builder()->objectName() == "expression_builder");
            part<QPlainTextEdit>("expression")->setPlainText("lost");
            QTest::mouseClick(button(EXP_ID_CANCEL), Qt::LeftButton);
        });
        QTest::mouseClick(push, Qt::LeftButton);
        QTRY_VERIFY(!exp_open_mark);
        QCOMPARE(field->text(), QStringLiteral("mpg > 20 & foreign"));
        QCOMPARE(F::runs, std::vector<std::string>{"changed"});
        // The matrix-only control's builder shows the matrix tree.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(builder() && builder()->objectName() == "expression_builder");
            auto *tree = part<QTreeWidget>("categories");
            QCOMPARE(tree->topLevelItemCount(), 4);
            QCOMPARE(tree->topLevelItem(3)->text(0), QStringLiteral("Matrix functions"));
            QTest::mouseClick(button(EXP_ID_CANCEL), Qt::LeftButton);
        });
        QTest::mouseClick(qobject_cast<QAbstractButton *>(F::widget("ex_dlg.main.m", "cwnd")), Qt::LeftButton);
        QTRY_VERIFY(!exp_open_mark);
        // The member programs keep at most 2,064 characters.
        QCOMPARE(F::run(".ex_dlg.main.e.setvalue \"" + std::string(2100, 'q') + "\""), 0);
        QCOMPARE(field->text().size(), 2064);
        F::close("ex_dlg");
    }

    void cancelAndCloseBoxLeaveTheTarget()
    {
        for (int how = 0; how < 2; ++how) {
            target->setPlainText("keep me");
            const bool shown = run_builder(target, [how] {
                auto *edit = part<QPlainTextEdit>("expression");
                edit->setPlainText("changed ");
                edit->moveCursor(QTextCursor::End);
                // The field as the Variables pane's target: a name sent lands
                // at its selection.
                exp_vw_target rec{};
                std::strcpy(rec.title, "Expression builder");
                rec.insert = exp_target_insert;
                rec.window = dialog_id_of(edit);
                exp_host.set_vw_target(&rec);
                QCOMPARE(gui_insert_target.window, edit);
                insert_target_send(QStringLiteral("mpg"));
                QCOMPARE(edit->toPlainText(), QStringLiteral("changed mpg"));
                if (how == 0)
                    QTest::mouseClick(button(EXP_ID_CANCEL), Qt::LeftButton);
                else
                    builder()->close();
            });
            QVERIFY(shown);
            QCOMPARE(target->toPlainText(), QStringLiteral("keep me"));
            QVERIFY(!builder());
            // The target does not outlive the builder's field.
            QCOMPARE(gui_insert_target.window, nullptr);
        }
    }
    // A one-line box of a window the dialog code does not know (the Data
    // Editor's filter dialog): known for the builder's run only, it takes
    // the expression on OK and keeps its text on Cancel.
    void plainWindowsBoxTakesTheExpression()
    {
        QDialog owner;
        auto *box = new QLineEdit(&owner);
        owner.show();
        for (int ok = 1; ok >= 0; --ok) {
            box->setText(QStringLiteral("price"));
            QTimer::singleShot(0, [ok] {
                [ok] {
                    QTRY_VERIFY(builder() && builder()->objectName() == "expression_builder");
                    auto *edit = part<QPlainTextEdit>("expression");
                    QCOMPARE(edit->toPlainText(), QStringLiteral("price"));
                    edit->moveCursor(QTextCursor::End);
                    edit->insertPlainText(" > 100");
                    QTest::mouseClick(button(ok ? EXP_ID_OK : EXP_ID_CANCEL), Qt::LeftButton);
                }();
                // A failed step leaves the builder open: end its loop all the same.
                if (exp_open_mark)
                    exp_builder_close(exp_open_mark);
            });
            exp_dialog_params p;
            p.owner = &owner;
            p.target = box;
            QCOMPARE(exp_dialog(&p), ok);
            QCOMPARE(box->text(), ok ? QStringLiteral("price > 100") : QStringLiteral("price"));
            QVERIFY(!dialog_id_of(box));
            QVERIFY(!dialog_id_of(&owner));
        }
    }
};

QTEST_MAIN(ExpBuilderXvfbTest)
#include "exp_builder_xvfb_test.moc"
