// The do-file editor's Go To Line and Find/Replace dialogs in the program
// as korva-gui sets itself up, on a real X server under a window manager, opened by their keys in
// the text and filled in with the keyboard and the mouse: the line the
// caret lands on for each number typed, the corrected number, where the
// dialog comes back; the whole-word and regular-expression boxes that
// exclude each other; what Find Next finds and what Replace All changes.
#include <QtTest>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_goto_dialog.h"
#include "ui/doedit/doedit_view.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

// A do-file editor on a file of the text, opened by the doedit command,
// its text holding the keyboard focus.
DoEditView *editor_on(const QString &name, const QByteArray &text)
{
    const QString path = work->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    f.write(text);
    f.close();
    qt_keys_drained();
    qt_run_typed("doedit \"" + path.toStdString() + "\"");
    for (CDoEditor *d : CDoEditor::Frames())
        if (d->isVisible() && d->ActiveDocument() && d->ActiveDocument()->PathName() == path) {
            d->activateWindow();
            if (!QTest::qWaitFor([d] { return d->isActiveWindow(); }, 20000))
                return nullptr;
            DoEditView *v = d->ActiveView();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
            return v;
        }
    return nullptr;
}

int caret_line(DoEditView *v)
{
    int line = 0, index = 0;
    v->getCursorPosition(&line, &index);
    return line;
}

CDoEditorGoToLineDlg *goto_shown(DoEditView *v)
{
    for (CDoEditorGoToLineDlg *g : v->findChildren<CDoEditorGoToLineDlg *>())
        if (g->isVisible())
            return g;
    return nullptr;
}

QByteArray numbered_lines(int n)
{
    QByteArray t;
    for (int i = 1; i <= n; ++i)
        t += "display " + QByteArray::number(i) + "\n";
    return t;
}

}  // namespace

class DoeditFindGotoXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(doedit_session_start(work, frame));
    }
    void cleanupTestCase() { delete work; }
    void goToLine_data();
    void goToLine();
    void goToLineComesBackWhereItWasLeft();
    void wholeWordAndRegularExpressionBoxes();
    void findNextAndReplaceAllInSelection();
};

void DoeditFindGotoXwmTest::goToLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");        // the key that runs Go: Return, or 0 for a click on Go
    QTest::addColumn<QString>("field");  // what the field shows once Go ran
    QTest::addColumn<int>("line");       // the caret's line, 1-based
    QTest::newRow("7, Return") << "7" << (int)Qt::Key_Return << "7" << 7;
    QTest::newRow("7, keypad Enter") << "7" << (int)Qt::Key_Enter << "7" << 7;
    QTest::newRow("12, the Go button") << "12" << 0 << "12" << 12;
    QTest::newRow("0 becomes 1") << "0" << (int)Qt::Key_Return << "1" << 1;
    QTest::newRow("beyond the last line") << "999" << (int)Qt::Key_Return << "21" << 21;
    QTest::newRow("beyond any int") << "99999999999999" << (int)Qt::Key_Return << "21" << 21;
    QTest::newRow("letters never reach the field") << "1a5" << (int)Qt::Key_Return << "15" << 15;
    QTest::newRow("a minus sign never reaches the field") << "-3" << (int)Qt::Key_Return << "3" << 3;
}

void DoeditFindGotoXwmTest::goToLine()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, field);
    QFETCH(int, line);
    DoEditView *v = editor_on(QStringLiteral("twenty.do"), numbered_lines(20));
    QVERIFY(v);
    // The caret on line 5; Ctrl+G offers it, with the line count in the label.
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_G, Qt::ControlModifier);
    CDoEditorGoToLineDlg *g = nullptr;
    QTRY_VERIFY((g = goto_shown(v)));
    QTRY_VERIFY(g->field()->hasFocus());
    QCOMPARE(g->field()->text(), QStringLiteral("5"));
    QCOMPARE(g->field()->selectedText(), QStringLiteral("5"));
    QCOMPARE(g->windowTitle(), QStringLiteral("Go To Line"));
    QCOMPARE(g->label()->text(), QStringLiteral("&Line number (1 - 21):"));
    // The number typed over the selected one.
    QTest::keyClicks(g->field(), typed);
    QCOMPARE(g->field()->text(), field == QLatin1String("21") || field == QLatin1String("1") ? typed : field);
    if (key)
        QTest::keyClick(g->field(), (Qt::Key)key);
    else
        QVERIFY(ui_press_shown(g->findChild<QPushButton *>(QStringLiteral("goButton"))));
    QTRY_VERIFY(!g->isVisible());
    QCOMPARE(g->field()->text(), field);
    QCOMPARE(caret_line(v) + 1, line);
}

void DoeditFindGotoXwmTest::goToLineComesBackWhereItWasLeft()
{
    DoEditView *v = editor_on(QStringLiteral("place.do"), numbered_lines(8));
    QVERIFY(v);
    QTest::keyClick(v, Qt::Key_G, Qt::ControlModifier);
    CDoEditorGoToLineDlg *g = nullptr;
    QTRY_VERIFY((g = goto_shown(v)));
    g->move(g->pos() + QPoint(41, 29));
    QTRY_VERIFY(g->pos() != QPoint());
    const QPoint left = g->pos();
    QTest::keyClick(g->field(), Qt::Key_Escape);
    QTRY_VERIFY(!g->isVisible());
    QTest::keyClick(v, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(goto_shown(v) == g);
    QCOMPARE(g->pos(), left);
    QTest::keyClick(g->field(), Qt::Key_Escape);
    QTRY_VERIFY(!g->isVisible());
}

void DoeditFindGotoXwmTest::wholeWordAndRegularExpressionBoxes()
{
    DoEditView *v = editor_on(QStringLiteral("boxes.do"), "gen x = 1\n");
    QVERIFY(v);
    QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
    CScintillaFindReplaceDlg *d = nullptr;
    QTRY_VERIFY((d = doedit_find_dialog()) && d->isVisible());
    QVERIFY(!d->replaceForm());
    QVERIFY(d->inSelectionBox()->isHidden());
    QVERIFY(d->wrapBox()->isChecked());
    // (click on, expected whole word ticked and enabled, regex ticked and enabled)
    struct Row {
        const char *click;
        bool whole, whole_enabled, regex, regex_enabled;
    };
    const Row rows[] = {
        {"whole", true, true, false, false},
        {"whole", false, true, false, true},
        {"regex", false, false, true, true},
        {"regex", false, true, false, true},
    };
    for (const Row &r : rows) {
        QCheckBox *box = QByteArray(r.click) == "whole" ? d->wholeWordBox() : d->regexBox();
        QVERIFY2(ui_click_check(box), r.click);
        QCOMPARE(d->wholeWordBox()->isChecked(), r.whole);
        QCOMPARE(d->wholeWordBox()->isEnabled(), r.whole_enabled);
        QCOMPARE(d->regexBox()->isChecked(), r.regex);
        QCOMPARE(d->regexBox()->isEnabled(), r.regex_enabled);
        QCOMPARE(d->wholeWord, r.whole ? 1 : 0);
        QCOMPARE(d->regularExpression, r.regex ? 1 : 0);
    }
    QTest::keyClick(d->findField(), Qt::Key_Escape);
    QTRY_VERIFY(!doedit_find_dialog() || !doedit_find_dialog()->isVisible());
}

void DoeditFindGotoXwmTest::findNextAndReplaceAllInSelection()
{
    DoEditView *v = editor_on(QStringLiteral("find.do"), "x = 1\nxx = x\ny = x\nx2 = 3\n");
    QVERIFY(v);
    // Whole word, typed in the Find form, found with Return: the lone x of
    // the second line after the caret's start of that line.
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
    CScintillaFindReplaceDlg *d = nullptr;
    QTRY_VERIFY((d = doedit_find_dialog()) && d->isVisible());
    QTRY_VERIFY(d->findField()->hasFocus());
    QTest::keyClick(d->findField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->findField(), QStringLiteral("x"));
    QVERIFY(ui_click_check(d->wholeWordBox()));
    QTest::keyClick(d->findField(), Qt::Key_Return);
    const long line1 = v->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL);
    QTRY_COMPARE(v->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), line1 + 5);
    QCOMPARE(v->selectedText(), QStringLiteral("x"));
    QVERIFY(ui_press_shown(d->findNextButton()));
    const long line2 = v->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL);
    QTRY_COMPARE(v->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), line2 + 4);
    QTest::keyClick(d->findField(), Qt::Key_Escape);
    QTRY_VERIFY(!doedit_find_dialog() || !doedit_find_dialog()->isVisible());

    // Lines two and three selected with the keyboard; Replace All with
    // "Replace all in selection" ticked changes only their whole-word x's.
    v->activateWindow();
    QTRY_VERIFY(v->window()->isActiveWindow());
    QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(v, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(v, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY((d = doedit_find_dialog()) && d->isVisible() && d->replaceForm());
    // A selection over two lines is not offered as the find text.
    QCOMPARE(d->findField()->text(), QStringLiteral("x"));
    QVERIFY(!d->inSelectionBox()->isHidden());
    QVERIFY(ui_click_check(d->inSelectionBox()));
    if (!d->wholeWordBox()->isChecked())
        QVERIFY(ui_click_check(d->wholeWordBox()));
    QTest::mouseClick(d->replaceField(), Qt::LeftButton);
    QTest::keyClicks(d->replaceField(), QStringLiteral("z"));
    QVERIFY(ui_press_shown(d->replaceAllButton()));
    QTRY_COMPARE(v->text(), QStringLiteral("x = 1\nxx = z\ny = z\nx2 = 3\n"));
    QTest::keyClick(d->findField(), Qt::Key_Escape);
    QTRY_VERIFY(!doedit_find_dialog() || !doedit_find_dialog()->isVisible());
}

QTEST_MAIN(DoeditFindGotoXwmTest)
#include "doedit_find_goto_xwm_test.moc"
