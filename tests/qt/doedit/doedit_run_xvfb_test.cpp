// A do-file in the editing component on a real X server: two of its lines
// selected and run with Execute, and their output found in the Results
// window beside it, in its lines and in its pixels. The picture is kept
// (doedit_run.png) to be looked at.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <string>

#include <QTemporaryDir>

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/settings/l10n_texts.h"
#pragma pop_macro("slots")
#include "kernel/interp/core/files/adopath.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "ui/doedit/doedit_encoding_dialogs.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_goto_dialog.h"
#include "ui/doedit/doedit_run.h"
#include "ui/textwin/results_device.h"

namespace {

// An untitled document whose save writes the component's text.
class UntitledDoc : public DoEditRunDocument {
public:
    explicit UntitledDoc(QsciScintilla *v) : view(v) {}
    std::string runPath() const override { return path; }
    bool runModified() const override { return modified; }
    void setRunModified(bool m) override { modified = m; }
    std::string runTitle() const override { return title; }
    void setRunTitle(const std::string &t) override { title = t; }
    void setRunPath(const std::string &p, bool) override { path = p; }
    void setAddToRecent(bool) override {}
    bool saveRun(const std::string &p) override
    {
        std::ofstream out(p, std::ios::binary);
        out << view->text().toStdString();
        path = p;
        return bool(out);
    }
    QsciScintilla *view;
    std::string path, title = "Untitled.do";
    bool modified = true;
};

// Rows of the window's text area that hold dark (text) pixels.
int dark_pixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 110)
                ++n;
    return n;
}

}  // namespace

class DoEditRunXvfbTest : public QObject {
    Q_OBJECT
    QTemporaryDir *base_dir = nullptr;
private slots:
    void cleanupTestCase() { delete base_dir; }
    void initTestCase()
    {
        // A base folder of its own with the shipped interface texts, so the
        // dialogs show their texts.
        base_dir = new QTemporaryDir;
        QVERIFY(base_dir->isValid());
        QVERIFY(QFile::link(KORVA_SOURCE_DIR "/ado/base/resource", base_dir->filePath(QStringLiteral("resource"))));
        sysdirs.base = QDir(base_dir->path()).absolutePath().toStdString() + "/";
        l10n.cache.clear();
        QVERIFY(qt_kernel_start());
        static char ring[1 << 14];
        kbd_ring_attach(ring, sizeof ring);
    }

    void twoSelectedLinesRunIntoTheResultsWindow()
    {
        QVERIFY(kmcl_terminal_init() == 0);
        QWidget host;
        host.setWindowTitle(QStringLiteral("Do-file editor and Results"));
        auto *lay = new QHBoxLayout(&host);
        auto *editor = new QsciScintilla(&host);
        editor->setUtf8(true);
        editor->setText(QStringLiteral("display \"alpha \" 1+1\n"
                                       "display \"beta \" 2*3\n"
                                       "display \"gamma \" 3^2\n"));
        auto *results = new TextWindow(TEXTWIN_RESULTS, &host);
        lay->addWidget(editor, 1);
        lay->addWidget(results, 1);
        host.resize(1100, 420);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(results_device_attach(results));

        // The first two lines selected, from the middle of the first to the
        // start of the third: Execute runs those two whole lines.
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 4UL,
                              editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2UL));
        UntitledDoc doc(editor);
        QVERIFY(doedit_run_by_id(DOEDIT_ID_EXECUTE, editor, &doc, false));
        qt_run_queued_lines();
        kmcl_flush(out_state.results_stream);
        QTest::qWait(150);

        // Both outputs are there, the third line's is not.
        const int32_t total = results->record()->total;
        int alpha = 0, beta = 0;
        bool gamma = false;
        for (int32_t n = 1; n <= total; ++n) {
            const std::string line = tw_line(results, n);
            if (line == "alpha 2")
                alpha = n;
            if (line == "beta 6")
                beta = n;
            gamma = gamma || line.find("gamma 9") != std::string::npos;
        }
        QVERIFY(alpha > 0);
        QVERIFY(beta > alpha);
        // The kernel echoed the typed do line like a typed command.
        bool echoed = false;
        for (int32_t n = 1; n < alpha; ++n)
            echoed = echoed || tw_line(results, n).rfind(". do \"", 0) == 0;
        QVERIFY(echoed);
        QVERIFY(!gamma);

        // The selection became the two whole lines.
        QCOMPARE(editor->selectedText(), QStringLiteral("display \"alpha \" 1+1\ndisplay \"beta \" 2*3"));

        qt_keep_picture(&host, QStringLiteral("doedit_run.png"));
        // The output lines are painted: dark text on the rows they occupy.
        const QImage img = results->grab().toImage();
        const textwin *r = results->record();
        const int ch = r->cell_height;
        const int first_row = alpha - 1 - r->top;
        QVERIFY(first_row >= 0);
        const QRect alpha_row(0, first_row * ch, img.width() - 20, ch);
        const QRect beta_row(0, (beta - 1 - r->top) * ch, img.width() - 20, ch);
        QVERIFY(dark_pixels(img, alpha_row) > 20);
        QVERIFY(dark_pixels(img, beta_row) > 20);
        // A row below the last line is empty.
        const QRect below(0, (total - r->top + 1) * ch, img.width() - 20, ch);
        QCOMPARE(dark_pixels(img, below), 0);
        results_device_detach();
    }

    // The dialogs as shown, each kept as a picture: the open dialog on
    // windows-1252, the filtered table, the Replace form with whole word
    // ticked (regular expression disabled) and Go To Line.
    void dialogsAsShown()
    {
        QsciScintilla editor;
        editor.setUtf8(true);
        editor.setText(QStringLiteral("gen x = 1\nreplace x = 2 if x == 1\n"));
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        CDoEditOpenEncodingDlg open;
        open.show();
        QVERIFY(QTest::qWaitForWindowExposed(&open));
        QCOMPARE(open.encodingList()->currentData().toString(), QStringLiteral("windows-1252"));
        qt_keep_picture(&open, QStringLiteral("doedit_open_encoding.png"));
        open.reject();

        CEncodingsDlg table;
        table.setEncoding(QStringLiteral("iso-8859-1"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.filterEdit()->setText(QStringLiteral("latin"));
        QVERIFY(table.okButton()->isEnabled());
        QCOMPARE(table.messageLine()->text(), QStringLiteral("The text will be converted from iso-8859-1 to UTF-8."));
        QTest::qWait(50);
        qt_keep_picture(&table, QStringLiteral("doedit_encodings.png"));
        table.reject();

        CScintillaFindReplaceDlg *find = doedit_find_show(&editor, true);
        QVERIFY(QTest::qWaitForWindowExposed(find));
        find->findField()->setText(QStringLiteral("x"));
        find->wholeWordBox()->setChecked(true);
        QVERIFY(!find->regexBox()->isEnabled());
        QTest::qWait(50);
        qt_keep_picture(find, QStringLiteral("doedit_replace.png"));
        // A match found under the dialog moves the dialog off it.
        const long at = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL) + 8;
        const QPoint match = editor.viewport()->mapToGlobal(
            QPoint((int)editor.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at),
                   (int)editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)));
        find->move(match - QPoint(20, 10));
        QTest::qWait(100);
        QVERIFY(find->frameGeometry().contains(match + QPoint(2, 2)));
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)(at - 1), at - 1);
        find->findNext();
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), at);
        QTest::qWait(100);
        QVERIFY(!find->frameGeometry().contains(match + QPoint(2, 2)));
        doedit_find_close();

        CDoEditorGoToLineDlg go(&editor);
        go.showForView();
        QVERIFY(QTest::qWaitForWindowExposed(&go));
        QTest::qWait(50);
        qt_keep_picture(&go, QStringLiteral("doedit_goto.png"));
        go.reject();
    }
};

QTEST_MAIN(DoEditRunXvfbTest)
#include "doedit_run_xvfb_test.moc"
