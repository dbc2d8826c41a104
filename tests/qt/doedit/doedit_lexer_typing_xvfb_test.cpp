// The do-file editor's colouring and folding as a user types, in the
// program as korva-gui sets itself up, on a real X server: each row types
// lines into a new document with the keyboard, then reads the style the
// component gave to pieces of the text and the fold level of each line.
// A picture of the coloured text is kept.
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

using SB = QsciScintillaBase;
CMainFrame *frame = nullptr;

// A new untitled document of a do-file editor, its text focused.
DoEditView *new_document()
{
    CDoEditor *d = CDoEditor::Frames().empty() ? nullptr : CDoEditor::Frames().front();
    if (!d) {
        qt_keys_drained();
        qt_run_typed("doedit");
        if (CDoEditor::Frames().empty())
            return nullptr;
        d = CDoEditor::Frames().front();
    }
    d->activateWindow();
    if (!QTest::qWaitFor([d] { return d->isActiveWindow(); }, 20000))
        return nullptr;
    QTest::keyClick(d->ActiveView(), Qt::Key_N, Qt::ControlModifier);
    DoEditView *v = d->ActiveView();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    return v;
}

// Lines typed as a user types them: each line's text, then Return; the
// indentation the editor adds is taken off again with Shift+Home, Delete.
void type_lines(DoEditView *v, const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(v, Qt::Key_Return);
            QTest::keyClick(v, Qt::Key_Escape);
            QTest::keyClick(v, Qt::Key_Home, Qt::ShiftModifier);
            if (v->hasSelectedText())
                QTest::keyClick(v, Qt::Key_Delete);
        }
        QTest::keyClicks(v, lines[i]);
        QTest::keyClick(v, Qt::Key_Escape);
    }
}

// The styles of the characters of the first occurrence of piece (at or
// after from), as one number when they all have it, else -1.
int style_of(DoEditView *v, const QString &piece, long from = 0)
{
    const QByteArray all = v->text().toUtf8();
    const long at = all.indexOf(piece.toUtf8(), from);
    if (at < 0)
        return -2;
    v->Send(SB::SCI_COLOURISE, 0, -1);
    const int first = (int)(v->Send(SB::SCI_GETSTYLEAT, (unsigned long)at) & 31);
    for (long p = at; p < at + piece.toUtf8().size(); ++p)
        if ((int)(v->Send(SB::SCI_GETSTYLEAT, (unsigned long)p) & 31) != first)
            return -1;
    return first;
}

// Each line's fold level above the base, with "h" for a fold header.
QString fold_levels(DoEditView *v)
{
    v->Send(SB::SCI_COLOURISE, 0, -1);
    QStringList out;
    const long lines = v->Send(SB::SCI_GETLINECOUNT);
    for (long l = 0; l < lines; ++l) {
        const long level = v->Send(SB::SCI_GETFOLDLEVEL, (unsigned long)l);
        QString s = QString::number((level & 0xFFF) - 1024);
        if (level & 0x2000)
            s += QLatin1Char('h');
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

class DoeditLexerTypingXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown(false))); }
    void cleanupTestCase()
    {
        if (CDoEditor *d = desktop_shown<CDoEditor>())
            qt_keep_picture(d, QStringLiteral("doedit_lexer_typing.png"));
    }
    void styles_data();
    void styles();
    void folds_data();
    void folds();
};

void DoeditLexerTypingXvfbTest::styles_data()
{
    QTest::addColumn<QString>("typed");   // lines separated by "|"
    QTest::addColumn<QString>("pieces");  // piece=style pairs separated by "  "
    QTest::newRow("keyword, function, number, operator")
        << "generate z = abs(x) + max(x,1)"
        << "generate=9  z=13  abs=19  max=15  +=12  1=8";
    QTest::newRow("a keyword before ( is not a keyword") << "regress(y)" << "regress=13";
    QTest::newRow("library and Kavu functions") << "mean(x) sqrt(x) rowsof(x) sqrt x"
                                                << "mean=15  sqrt(=-1  rowsof=22";
    QTest::newRow("evaluator functions") << "gen y = int(x) + recode(x,1,2)" << "int=20  recode=21";
    QTest::newRow("comment line and operator star") << "* a note|x = 2 * 3"
                                                     << "* a note=7  2 * 3=-1";
    QTest::newRow("line comment") << "gen y = 1 // the rest" << "// the rest=6";
    QTest::newRow("nested block comments") << "/* a /* b */ c */ zz" << "/* a =1  /* b */=2  c */=1  zz=13";
    QTest::newRow("string and open string") << "display \"one\"|display \"two" << "\"one\"=10  \"two=14";
    QTest::newRow("local macro, compound string, global macro")
        << "display `x' `\"a \"b\" c\"' $S_1 + 1"
        << "`x'=17  `\"a \"b\" c\"'=18  $S_1=16  +=12";
    // Every accepted abbreviation is a word of the command list of its own.
    QTest::newRow("abbreviations are keywords, longer words are not")
        << "gen a|gene b|generate c|generatex d|qui e|quietly f"
        << "gen=9  gene=9  generate=9  generatex=13  qui=9  quietly=9";
    QTest::newRow("a library name in capitals") << "x = AssociativeArray() + associativearray()"
                                                 << "AssociativeArray=15  associativearray=13";
    QTest::newRow("numbers") << "display 1.5e .5 x.y" << "1.5e=8  .5=8  x=13";
}

void DoeditLexerTypingXvfbTest::styles()
{
    QFETCH(QString, typed);
    QFETCH(QString, pieces);
    DoEditView *v = new_document();
    QVERIFY(v);
    type_lines(v, typed.split(QLatin1Char('|')));
    QCOMPARE(v->text().remove(QLatin1Char('\r')), typed.split(QLatin1Char('|')).join(QLatin1Char('\n')));
    QStringList got, want;
    for (const QString &pair : pieces.split(QStringLiteral("  "))) {
        const int eq = pair.lastIndexOf(QLatin1Char('='));
        const QString piece = pair.left(eq);
        want << pair;
        got << piece + QLatin1Char('=') + QString::number(style_of(v, piece));
    }
    // sqrt( with its bracket mixes styles; sqrt alone, before a blank, is
    // an identifier and sqrt before ( a Kavu built-in.
    if (typed.contains(QLatin1String("sqrt(x)"))) {
        QCOMPARE(style_of(v, QStringLiteral("sqrt")), 19);
        QCOMPARE(style_of(v, QStringLiteral("sqrt"), v->text().indexOf(QLatin1String("sqrt x"))), 13);
    }
    QCOMPARE(got.join(QStringLiteral("  ")), want.join(QStringLiteral("  ")));
}

void DoeditLexerTypingXvfbTest::folds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("levels");
    QTest::newRow("program define to end") << "program define foo|display 1|end|display 2" << "0h 1 1 0";
    QTest::newRow("program drop does not fold") << "program drop foo|display 1" << "0 0";
    QTest::newRow("program list does not fold") << "program list|display 1" << "0 0";
    QTest::newRow("kavu alone folds") << "kavu|x = 1|end" << "0h 1 1";
    QTest::newRow("kavu with a colon folds") << "kavu:|x = 1|end" << "0h 1 1";
    QTest::newRow("kavu with a statement does not") << "kavu: x = 1|display 1" << "0 0";
    QTest::newRow("input block") << "input x|1|end" << "0h 1 1";
    QTest::newRow("braces") << "foreach v of varlist x {|display 1|}" << "0h 1 1";
    QTest::newRow("braces in a string do not fold") << "display \"{\"|display 1" << "0 0";
    QTest::newRow("a stray end stays at the base") << "end|display 1" << "0 0";
    QTest::newRow("folding comments are off") << "//{|display 1|//}" << "0 0 0";
}

void DoeditLexerTypingXvfbTest::folds()
{
    QFETCH(QString, typed);
    QFETCH(QString, levels);
    DoEditView *v = new_document();
    QVERIFY(v);
    type_lines(v, typed.split(QLatin1Char('|')));
    QCOMPARE(v->text().remove(QLatin1Char('\r')), typed.split(QLatin1Char('|')).join(QLatin1Char('\n')));
    QCOMPARE(fold_levels(v), levels);
    // The status bar follows the caret, at the end of the last line typed.
    const QStringList lines = typed.split(QLatin1Char('|'));
    CDoEditor *d = doedit_frame_of(v);
    QVERIFY(d);
    QTRY_COMPARE(d->statusPane(DOEDIT_STATUS_ROWCOL)->text(),
                 QStringLiteral("Line: %1, Col: %2").arg(lines.size()).arg(lines.back().size() + 1));
    // A fold header folds with a click in the fold margin.
    if (levels.startsWith(QLatin1String("0h"))) {
        int margin_x = 0;
        for (int m = 0; m < 5; ++m) {
            const int w = (int)v->Send(SB::SCI_GETMARGINWIDTHN, (unsigned long)m);
            if (v->Send(SB::SCI_GETMARGINMASKN, (unsigned long)m) & SB::SC_MASK_FOLDERS) {
                margin_x += w / 2;
                break;
            }
            margin_x += w;
        }
        const int y = (int)v->Send(SB::SCI_POINTYFROMPOSITION, 0, 0L) + (int)v->Send(SB::SCI_TEXTHEIGHT, 0) / 2;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(margin_x, y));
        QTRY_COMPARE(v->Send(SB::SCI_GETFOLDEXPANDED, 0UL), 0L);
        QVERIFY(!v->Send(SB::SCI_GETLINEVISIBLE, 1UL));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(margin_x, y));
        QTRY_COMPARE(v->Send(SB::SCI_GETFOLDEXPANDED, 0UL), 1L);
    }
}

QTEST_MAIN(DoeditLexerTypingXvfbTest)
#include "doedit_lexer_typing_xvfb_test.moc"
