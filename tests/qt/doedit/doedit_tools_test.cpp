// The do-file editor's runs (which lines, which file, which command line),
// its encoding dialogs and conversions, and its go-to-line and find
// dialogs, over a QScintilla component as the editor's view uses it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/settings/l10n_texts.h"
#pragma pop_macro("slots")
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/doedit/doedit_encoding.h"
#include "kernel/winhost/doedit/doedit_run.h"
#include "tests/qt/qt_test_util.h"
#include "ui/doedit/doedit_encoding_dialogs.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_goto_dialog.h"
#include "ui/doedit/doedit_run.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a missing file and
// an empty one look the same. The document cases rely on this: a file that is gone compares equal
// to "".
std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An existing file is emptied first. The stream closes when the function returns, so a read
// straight afterwards sees the whole text.
void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The component's bytes, as the editor holds them.
std::string bytes_of(QsciScintilla &v)
{
    // The length passed to SCI_GETTEXT counts the terminating NUL, so the buffer is one byte
    // longer than the text and the resize drops that byte again. For "x\n" three bytes are asked
    // for and two are kept.
    const long n = v.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    std::string s((size_t)n + 1, '\0');
    v.SendScintilla(QsciScintillaBase::SCI_GETTEXT, (unsigned long)(n + 1), (void *)s.data());
    s.resize((size_t)n);
    return s;
}

// The bytes go in with their length and without passing through a QString, so a lone 0xE9 or a
// bare \r reaches the component unchanged. setText would take Unicode text and could not hold an
// invalid byte.
void set_bytes(QsciScintilla &v, const std::string &s)
{
    v.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    v.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, (unsigned long)s.size(), s.data());
}

long line_start(QsciScintilla &v, int line) { return v.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line); }
// The position lies before the line's \r or \n, so a selection that ends here does not take in the
// line end.
long line_end(QsciScintilla &v, int line) { return v.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, (unsigned long)line); }
long sel_start(QsciScintilla &v) { return v.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
long sel_end(QsciScintilla &v) { return v.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }
// a becomes the anchor and b the caret. Equal values leave a bare caret with nothing selected.
void set_sel(QsciScintilla &v, long a, long b) { v.SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)a, b); }

// A document as the run sees it: its save writes the component's bytes to
// the path and takes that path, as a save under a new name does.
class TestDoc : public DoEditRunDocument {
public:
    // The view is borrowed, not owned: saveRun reads it, so the component has to outlive the
    // document.
    explicit TestDoc(QsciScintilla *v) : view(v) {}
    std::string runPath() const override { return path; }
    bool runModified() const override { return modified; }
    void setRunModified(bool m) override { modified = m; }
    std::string runTitle() const override { return title; }
    void setRunTitle(const std::string &t) override { title = t; }
    // An empty path returns the document to untitled; it is not listed in recent, whatever add
    // says.
    void setRunPath(const std::string &p, bool add) override
    {
        path = p;
        if (add && !p.empty())
            recent.push_back(p);
    }
    void setAddToRecent(bool on) override { add_to_recent = on; }
    // A successful save changes path, title and the modified flag together, as saving under a new
    // name does. A run that saves to a temporary file must therefore put the old values back, and
    // the tests below check each of them.
    bool saveRun(const std::string &p) override
    {
        // Counted before the failure check, so a refused save counts as an attempt too.
        ++saves;
        // A refused save returns before it writes or changes anything, so path, title and flag
        // stay as they were.
        if (fail_save)
            return false;
        write_file(p, bytes_of(*view));
        if (add_to_recent)
            recent.push_back(p);
        path = p;
        modified = false;
        // For "/tmp/analysis.do" this leaves "analysis.do". For a path without a slash rfind gives
        // npos, npos + 1 wraps to 0, and the whole path becomes the title.
        title = p.substr(p.rfind('/') + 1);
        return true;
    }
    QsciScintilla *view;
    std::string path, title = "Untitled.do";
    // A new document starts untitled and modified, with saves that work; each test changes just
    // what its case needs.
    bool modified = true, add_to_recent = true, fail_save = false;
    int saves = 0;
    std::vector<std::string> recent;
};

// The line typed for a run, without its carriage return; the file it names.
struct typed_run {
    std::string word, path;
};
// Takes all waiting keys out of the queue, so the kernel will not run the line and the next call
// starts afresh. The keys do "/tmp/KRD1"\r give the word do and the path /tmp/KRD1. Backslash
// escapes inside the quotes are left as typed.
typed_run take_typed()
{
    const std::string t = qt_keys_drained();
    typed_run r;
    // Nothing typed, or a line not ended by a carriage return, gives two empty strings. The empty
    // check comes first because back() on an empty string is undefined.
    if (t.empty() || t.back() != '\r')
        return r;
    const std::string line = t.substr(0, t.size() - 1);
    const size_t blank = line.find(' ');
    r.word = line.substr(0, blank);
    // Without a blank, find gives npos and npos + 1 wraps to 0, so a one-word line turns up both
    // as the word and as the path.
    std::string q = line.substr(blank + 1);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (q.size() >= 2 && q.front() == '"' && q.back() == '"')
        q = q.substr(1, q.size() - 2);
    r.path = q;
    return r;
}

// The last line ends in \n as well, so the component counts 21 lines, the last of them empty.
std::string twenty_lines()
{
    std::string s;
    for (int i = 1; i <= 20; ++i)
        s += "display " + std::to_string(i) + "\n";
    return s;
}

// True when act brought up a modal dialog (which is then cancelled); the
// watcher lives only while act runs, so it never answers a later dialog.
bool shows_a_dialog(const std::function<void()> &act)
{
    bool shown = false;
    // The timer can fire only while act runs an event loop, as a modal dialog does. If act returns
    // without one, no timeout is handled and the result is false.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = true;
            // A modal window that is not a QDialog is noted but not closed, so act has to be
            // something whose modal windows are dialogs or it would not return.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
    });
    watch.start();
    act();
    watch.stop();
    return shown;
}

// Ends in a slash so that file names can simply be appended. The folder has to exist already,
// because write_file creates no folders.
std::string work_folder() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/"; }

} // namespace

// QtTest calls the private slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them. The tests share one process, so the keyboard queue, the stored
// preferences, the last search and the last encoding carry over from one to the next; a test that
// depends on such a value sets or deletes it first.
class DoEditToolsTest : public QObject {
    Q_OBJECT
    QTemporaryDir *base_dir = nullptr;
private slots:
    // Deleting the QTemporaryDir removes its folder with the link in it, but not the source folder
    // the link points to.
    void cleanupTestCase() { delete base_dir; }
    void initTestCase()
    {
        // A base folder of its own with the shipped interface texts.
        base_dir = new QTemporaryDir;
        QVERIFY(base_dir->isValid());
        QVERIFY(QFile::link(KORVA_SOURCE_DIR "/ado/base/resource", base_dir->filePath(QStringLiteral("resource"))));
        // The trailing slash belongs to the value. Cached texts are dropped right after the
        // change, so that they are looked up again under the new base folder.
        sysdirs.base = QDir(base_dir->path()).absolutePath().toStdString() + "/";
        l10n.cache.clear();
        QVERIFY(qt_kernel_start());
        // Static, because the buffer has to exist for as long as the later tests type and drain
        // keys, long after this method has returned.
        static char ring[1 << 16];
        kbd_ring_attach(ring, sizeof ring);
    }

    void selectionsRunWholeLinesAndAreReselected()
    {
        QsciScintilla v;
        v.setUtf8(true);
        v.setText(QString::fromStdString(twenty_lines()));
        struct sel_case {
            const char *name;
            int from_line, from_col, to_line, to_col;
            bool to_end;
            int first, last;          // 0-based lines that run
            bool reselected;
        } cases[] = {
            {"mid line 3 to the start of line 6", 2, 4, 5, 0, false, 2, 4, true},
            {"inside one line", 6, 2, 6, 5, false, 6, 6, true},
            {"execute to bottom from line 10 of 20", 9, 3, 9, 3, true, 9, 19, false},
        };
        for (const sel_case &c : cases) {
            // Columns are added to byte positions, which holds because the text is plain ASCII,
            // one byte per character.
            const long a = line_start(v, c.from_line) + c.from_col, b = line_start(v, c.to_line) + c.to_col;
            set_sel(v, a, b);
            doedit_run_lines(&v, DOEDIT_RUN_DO, c.to_end);
            const typed_run r = take_typed();
            QCOMPARE(r.word, std::string("do"));
            std::string want;
            for (int l = c.first; l <= c.last; ++l)
                want += "display " + std::to_string(l + 1) + "\n";
            QVERIFY2(file_text(r.path) == want, c.name);
            if (c.reselected) {
                QCOMPARE(sel_start(v), line_start(v, c.first));
                // The reselection stops before the last line's line end, so the end is compared
                // with line_end and not with the start of the next line.
                QCOMPARE(sel_end(v), line_end(v, c.last));
            } else {
                QCOMPARE(sel_start(v), a);
                QCOMPARE(sel_end(v), b);
            }
            // take_typed removed the line from the queue, so the kernel does not run this file and
            // it can be deleted here.
            std::remove(r.path.c_str());
        }
    }

    void lastLinesGetALineEndOnlyWhenTheyHaveNone()
    {
        QsciScintilla v;
        v.setUtf8(true);
        // text is what the component holds and file is what the run file must hold. The added line
        // end is \r\n even when the other lines end in \n, and a bare \r already counts as a line
        // end, so the second text is written unchanged.
        struct end_case {
            std::string text, file;
        } cases[] = {
            {"display 1\ndisplay 2", "display 1\ndisplay 2\r\n"},
            {"display 1\r", "display 1\r"},
            {"display 1\r\ndisplay 2\r\n", "display 1\r\ndisplay 2\r\n"},
        };
        for (const end_case &c : cases) {
            set_bytes(v, c.text);
            // The whole text is selected, counted in bytes. Where it ends in a line end, the
            // selection stops at the start of an empty last line, which must add nothing to the
            // file.
            set_sel(v, 0, (long)c.text.size());
            doedit_run_lines(&v, DOEDIT_RUN_DO, false);
            const typed_run r = take_typed();
            QCOMPARE(file_text(r.path), c.file);
            std::remove(r.path.c_str());
        }
        // Include of a selection types include and the run file.
        set_bytes(v, "display 1\n");
        // Three characters of the line are enough: the run takes the whole line.
        set_sel(v, 0, 3);
        doedit_run_by_id(DOEDIT_ID_INCLUDE, &v, nullptr, false);
        QCOMPARE(take_typed().word, std::string(""));   // no document: nothing
        // The same call as before, now with a document. The selection is still there, so the run
        // file holds the selected line, not a copy of the document chosen by its path.
        TestDoc doc(&v);
        doedit_run_by_id(DOEDIT_ID_INCLUDE, &v, &doc, false);
        const typed_run inc = take_typed();
        QCOMPARE(inc.word, std::string("include"));
        QCOMPARE(file_text(inc.path), std::string("display 1\n"));
        // Nothing at all without a view.
        doedit_run_by_id(DOEDIT_ID_EXECUTE, nullptr, &doc, false);
        QCOMPARE(qt_keys_drained(), std::string());
    }

    void wholeDocumentsRunFromTheRightFile()
    {
        const std::string own = work_folder() + "analysis.do";
        const std::string saved_text = "display \"saved\"\n";
        // With AutoSave on, a modified document is saved to its own file and run from there, so
        // analysis.do ends up with the edited text. With AutoSave off it runs from a copy: the
        // file keeps the saved text and the document stays modified. When its file has been
        // deleted, the document also runs from a copy and becomes untitled, yet keeps its title.
        struct doc_case {
            const char *name;
            bool has_path, modified, autosave, delete_file;
            bool runs_own;        // else a run file
            bool keeps_path, stays_modified;
            const char *own_file_after;   // what analysis.do holds afterwards ("" when gone)
        } cases[] = {
            {"saved, unmodified", true, false, false, false, true, true, false, "display \"saved\"\n"},
            {"saved, unmodified, AutoSave on", true, false, true, false, true, true, false, "display \"saved\"\n"},
            {"untitled", false, true, false, false, false, false, true, ""},
            {"modified, AutoSave off", true, true, false, false, false, true, true, "display \"saved\"\n"},
            {"modified, AutoSave on", true, true, true, false, true, true, false, "display \"edited\"\n"},
            {"modified, file deleted", true, true, false, true, false, false, true, ""},
        };
        for (const doc_case &c : cases) {
            // A file left by the case before would make the untitled case, which expects no
            // analysis.do, fail.
            std::remove(own.c_str());
            QsciScintilla v;
            v.setUtf8(true);
            TestDoc doc(&v);
            doc.title = c.has_path ? "analysis.do" : "Untitled.do";
            if (c.has_path) {
                write_file(own, saved_text);
                doc.path = own;
            }
            // A modified document holds other text than its file, so the file's content afterwards
            // tells whether the run saved it.
            set_bytes(v, c.modified ? "display \"edited\"\n" : saved_text);
            doc.modified = c.modified;
            // Removed after the path was set, which leaves a document that names a file no longer
            // on disk.
            if (c.delete_file)
                std::remove(own.c_str());
            doedit_run_document(&v, &doc, DOEDIT_RUN_DO, c.autosave);
            const typed_run r = take_typed();
            QVERIFY2(r.word == "do", c.name);
            if (c.runs_own) {
                QVERIFY2(r.path == own, c.name);
            } else {
                // Run files are recognised by a name that begins with KRD. The file must hold the
                // component's bytes exactly, which for a modified document is the edited text.
                QVERIFY2(r.path != own && r.path.find("/KRD") != std::string::npos, c.name);
                QVERIFY2(file_text(r.path) == bytes_of(v), c.name);
                std::remove(r.path.c_str());
                // The run file never enters the recent-file list.
                for (const std::string &p : doc.recent)
                    QVERIFY2(p != r.path, c.name);
            }
            // A case that does not keep its path expects an empty one, be it untitled from the
            // start or cut loose from its deleted file.
            QVERIFY2(doc.path == (c.keeps_path ? own : std::string()), c.name);
            QVERIFY2(doc.modified == c.stays_modified, c.name);
            QVERIFY2(doc.title == (c.has_path ? "analysis.do" : "Untitled.do"), c.name);
            QVERIFY2(file_text(own) == c.own_file_after, c.name);
            // The run may switch this off while it saves its temporary file, but it has to be on
            // again afterwards, or the user's next save would be missing from the recent list.
            QVERIFY2(doc.add_to_recent, c.name);
        }
        std::remove(own.c_str());
    }

    // No command line can carry a path with a line end: the document runs
    // from a copy and keeps its path and state.
    void aPathWithALineEndRunsFromACopy()
    {
        const std::string own = work_folder() + "two\nlines.do";
        write_file(own, "display \"two lines\"\n");
        QsciScintilla v;
        v.setUtf8(true);
        set_bytes(v, file_text(own));
        TestDoc doc(&v);
        doc.path = own;
        // The title differs from what saveRun would derive from the path, which has a line end
        // where this has a blank. The check at the end thus shows that the title was put back, not
        // worked out again.
        doc.title = "two lines.do";
        doc.modified = false;
        doedit_run_document(&v, &doc, DOEDIT_RUN_DO, false);
        const typed_run r = take_typed();
        QCOMPARE(r.word, std::string("do"));
        QVERIFY(r.path.find("/KRD") != std::string::npos);
        QCOMPARE(file_text(r.path), file_text(own));
        QCOMPARE(doc.path, own);
        QVERIFY(!doc.modified);
        QCOMPARE(doc.title, std::string("two lines.do"));
        std::remove(r.path.c_str());
        std::remove(own.c_str());
    }

    void aFailedSaveRunsNothing()
    {
        QsciScintilla v;
        v.setUtf8(true);
        set_bytes(v, "display 1\n");
        // Without AutoSave the save that fails is the one to the run file, with it the one to the
        // document's own file. Either way nothing may be typed, as the line would name a file
        // without the current text.
        for (bool autosave : {false, true}) {
            TestDoc doc(&v);
            doc.path = work_folder() + "kept.do";
            write_file(doc.path, "display 0\n");
            doc.fail_save = true;
            doedit_run_document(&v, &doc, DOEDIT_RUN_DO, autosave);
            QCOMPARE(qt_keys_drained(), std::string());
            // One attempt: after a failed save the run gives up and does not try another file.
            QCOMPARE(doc.saves, 1);
            QCOMPARE(file_text(work_folder() + "kept.do"), std::string("display 0\n"));
        }
    }

    // Two runs queued before the kernel reads either each run their own
    // lines, in order.
    void twoQueuedRunsEachRunTheirOwnLines()
    {
        QsciScintilla v;
        v.setUtf8(true);
        // Each line appends its letter to what the macro holds when that line runs. Only "ab"
        // means that both ran once and in order; a second run that overwrote the first one's file
        // would give "bb".
        set_bytes(v, "global kq_order \"${kq_order}a\"\nglobal kq_order \"${kq_order}b\"\n");
        QCOMPARE(mac_store("kq_order", ""), 0);
        set_sel(v, 0, 3);
        doedit_run_lines(&v, DOEDIT_RUN_QUIETLY, false);
        // The second run is queued while the first is still waiting, since nothing has read the
        // queue in between.
        set_sel(v, line_start(v, 1), line_start(v, 1) + 3);
        doedit_run_lines(&v, DOEDIT_RUN_QUIETLY, false);
        qt_run_queued_lines();
        // The value may come back as a null pointer, which is turned into an empty string before
        // the comparison.
        const char *order = mac_value("kq_order");
        QCOMPARE(std::string(order ? order : ""), std::string("ab"));
    }

    // A saved do-file named a$b.do runs from its own path: the typed line
    // names it with the dollar sign escaped, and the kernel runs that file.
    void aDollarInTheNameRunsThatFile()
    {
        const std::string path = work_folder() + "a$b.do";
        // With the macro b empty, an unescaped $b would vanish and a$b.do would turn into a.do.
        // That second file exists and stores "only a", so running the wrong one shows up as a
        // wrong value, not as a file error.
        write_file(path, "global kq_which \"a dollar b\"\n");
        write_file(work_folder() + "a.do", "global kq_which \"only a\"\n");
        QCOMPARE(mac_store("b", ""), 0);
        QsciScintilla v;
        v.setUtf8(true);
        set_bytes(v, file_text(path));
        TestDoc doc(&v);
        doc.path = path;
        doc.modified = false;
        doedit_run_document(&v, &doc, DOEDIT_RUN_DO, false);
        const std::string typed = qt_keys_drained();
        QCOMPARE(typed, "do \"" + work_folder() + "a\\$b.do\"\r");
        // Reading the typed line took it out of the queue, so it is pushed back byte by byte for
        // the kernel to run. The cast keeps bytes above 127 from turning negative.
        for (char ch : typed)
            kbd_push_char((unsigned char)ch);
        qt_run_queued_lines();
        const char *which = mac_value("kq_which");
        QCOMPARE(std::string(which ? which : ""), std::string("a dollar b"));
    }

    void openCheckOffersAnEncodingAndConverts()
    {
        // A stored "do not ask" setting would keep the dialog from coming up, so it is deleted
        // first.
        winpref_delete("DoEditor", "DoNotPromptNoUTF8");
        QsciScintilla v;
        v.setUtf8(true);
        // Pure ASCII shows nothing.
        set_bytes(v, "display \"plain\"\n");
        // The inner QVERIFY returns from the lambda alone, but a failure there still fails the
        // test. The outer one checks that no dialog came up.
        QVERIFY(!shows_a_dialog([&] { QVERIFY(!doedit_check_utf8_after_open(&v)); }));

        // One byte 0xE9: the dialog starts on windows-1252; OK converts.
        set_bytes(v, "display \"caf\xe9\"\n");
        QString first;
        // Set up before the call, because the check blocks inside its modal dialog until something
        // answers it.
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<CDoEditOpenEncodingDlg *>(w);
            first = d->encodingList()->currentData().toString();
            d->accept();
        });
        QVERIFY(doedit_check_utf8_after_open(&v));
        QCOMPARE(first, QStringLiteral("windows-1252"));
        // 0xE9 is é in windows-1252, which UTF-8 writes as the two bytes C3 A9.
        QCOMPARE(bytes_of(v), std::string("display \"caf\xc3\xa9\"\n"));
        QVERIFY(v.isModified());
        // The conversion is one edit that can be undone.
        v.undo();
        // One undo brings back the single byte and not an empty text, so the conversion is a step
        // apart from the edits made by set_bytes.
        QCOMPARE(bytes_of(v), std::string("display \"caf\xe9\"\n"));

        // Shift JIS chosen once is where the next dialog starts.
        set_bytes(v, "display \"\x82\xa0\"\n");
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<CDoEditOpenEncodingDlg *>(w);
            // The entry is found by its data, the encoding's name, because the labels are display
            // texts.
            d->encodingList()->setCurrentIndex(d->encodingList()->findData(QStringLiteral("shift_jis")));
            d->accept();
        });
        QVERIFY(doedit_check_utf8_after_open(&v));
        QCOMPARE(bytes_of(v), std::string("display \"\xe3\x81\x82\"\n"));
        // Built after the accept above, since the remembered choice is read when a dialog is made.
        CDoEditOpenEncodingDlg again;
        QCOMPARE(again.encodingList()->currentData().toString(), QStringLiteral("shift_jis"));
        // The list is sorted by its labels.
        for (int i = 1; i < again.encodingList()->count(); ++i)
            QVERIFY(again.encodingList()->itemText(i - 1) <= again.encodingList()->itemText(i));

        // Cancel keeps the text.
        set_bytes(v, "x\xff\n");
        // 0xFF cannot occur in valid UTF-8, so the dialog is certain to come up and be cancelled.
        qt_when_modal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        QVERIFY(!doedit_check_utf8_after_open(&v));
        QCOMPARE(bytes_of(v), std::string("x\xff\n"));
    }

    void theSilencingBoxIsStoredOnlyOnOk()
    {
        // The setting has to be absent at the start, or the later check that Cancel stored nothing
        // would say nothing.
        winpref_delete("DoEditor", "DoNotPromptNoUTF8");
        QsciScintilla v;
        v.setUtf8(true);
        set_bytes(v, "caf\xe9\n");
        // Ticked and cancelled: nothing stored.
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CDoEditOpenEncodingDlg *>(w);
            d->silenceBox()->setChecked(true);
            d->reject();
        });
        QVERIFY(!doedit_check_utf8_after_open(&v));
        char buf[16];
        QVERIFY(!winpref_get("DoEditor", "DoNotPromptNoUTF8", nullptr, buf, sizeof buf));
        QVERIFY(!doedit_open_check_silenced());
        // Ticked and OK: "1" is stored and later checks show nothing.
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CDoEditOpenEncodingDlg *>(w);
            d->silenceBox()->setChecked(true);
            d->accept();
        });
        QVERIFY(doedit_check_utf8_after_open(&v));
        QVERIFY(winpref_get("DoEditor", "DoNotPromptNoUTF8", nullptr, buf, sizeof buf));
        QCOMPARE(std::string(buf), std::string("1"));
        set_bytes(v, "again\xe9\n");
        // The check now returns false without asking, although the text is still not valid UTF-8,
        // and leaves the byte as it is.
        QVERIFY(!shows_a_dialog([&] { QVERIFY(!doedit_check_utf8_after_open(&v)); }));
        QCOMPARE(bytes_of(v), std::string("again\xe9\n"));
        // "0" (set back) checks again.
        winpref_set("DoEditor", "DoNotPromptNoUTF8", "0");
        QVERIFY(!doedit_open_check_silenced());
        // Deleted again so that later checks in this process ask as usual.
        winpref_delete("DoEditor", "DoNotPromptNoUTF8");
    }

    void theEncodingsTableFiltersAndFocuses()
    {
        CEncodingsDlg d;
        QCOMPARE(d.report()->topLevelItemCount(), 75);
        QCOMPARE(d.report()->columnCount(), 3);
        // Table order: the rows stand as the table lists them.
        for (int i = 0; i < 75; ++i)
            QCOMPARE(d.report()->topLevelItem(i)->text(1), QString::fromUtf8(doedit_encoding_rows[i].encoding));
        // Sorting is available, yet the loop above found the rows in the table's own order:
        // opening the dialog must not sort them.
        QVERIFY(d.report()->isSortingEnabled());
        d.setEncoding(QStringLiteral("windows-1252"));
        QVERIFY(d.report()->currentItem());
        QCOMPARE(d.report()->currentItem()->text(0), QStringLiteral("Western (Windows Latin 1)"));
        QVERIFY(d.okButton()->isEnabled());
        QVERIFY(!d.messageLine()->text().isEmpty());
        // Typing "latin" keeps only rows whose texts hold it; the selected
        // row stays.
        d.filterEdit()->setText(QStringLiteral("latin"));
        int shown = 0;
        for (int i = 0; i < d.report()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *it = d.report()->topLevelItem(i);
            // The expected visibility is worked out here from all three columns, in either case of
            // letters, and compared with what the filter did to each row.
            const bool has = (it->text(0) + it->text(1) + it->text(2)).contains(QStringLiteral("latin"), Qt::CaseInsensitive);
            QCOMPARE(!it->isHidden(), has);
            shown += has;
        }
        // Both bounds matter: a filter that hid nothing would show 75 rows, and one that hid
        // nearly everything would show hardly any.
        QVERIFY(shown > 5 && shown < 75);
        // The selected row is "Western (Windows Latin 1)", so it matches the filter and OK stays
        // available.
        QVERIFY(d.okButton()->isEnabled());
        // A filter that hides the selected row empties the line and
        // disables OK.
        d.filterEdit()->setText(QStringLiteral("cyrillic"));
        QVERIFY(d.messageLine()->text().isEmpty());
        QVERIFY(!d.okButton()->isEnabled());
        d.filterEdit()->setText(QStringLiteral("no such encoding at all"));
        // isHidden asks about the label's own state. isVisible would be false here in any case,
        // because the dialog itself is not shown.
        QVERIFY(!d.emptyText()->isHidden());
        d.filterEdit()->clear();
        QVERIFY(d.emptyText()->isHidden());

        // "GBK" in upper case matches no row: no focused row, OK disabled.
        CEncodingsDlg upper;
        upper.setEncoding(QStringLiteral("GBK"));
        QVERIFY(!upper.report()->currentItem());
        QVERIFY(!upper.okButton()->isEnabled());
        // accept is called directly, past the disabled button. With no row selected, the name
        // given to setEncoding must come back unchanged.
        upper.accept();
        QCOMPARE(upper.encoding(), QStringLiteral("GBK"));
    }

    void convertToUtf8WarnsOrConvertsWhole()
    {
        QsciScintilla v;
        v.setUtf8(true);
        // Valid UTF-8: the warning that it is UTF-8 already.
        set_bytes(v, "display \"caf\xc3\xa9\"\n");
        QString warned;
        int icon = -1;
        gui_msgbox_hooks.run = nullptr;
        // The hook's lambda captures nothing, so it reaches the two locals through these static
        // pointers.
        static QString *warned_p;
        static int *icon_p;
        warned_p = &warned;
        icon_p = &icon;
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            *warned_p = b->text();
            *icon_p = (int)b->icon();
        };
        doedit_convert_view_to_utf8(&v);
        // Cleared before the checks, because a failing check returns at once and would leave a
        // hook that writes to locals that no longer exist.
        gui_msgbox_hooks.run = nullptr;
        QCOMPARE(warned, QString::fromStdString(gui_msgbox_text("ENCODINGS_MSGBOX_ALREADY_UTF8_1")));
        QCOMPARE(icon, (int)QMessageBox::Warning);
        QCOMPARE(bytes_of(v), std::string("display \"caf\xc3\xa9\"\n"));

        // A long windows-1252 text: the table starts on windows-1252 and
        // the whole text comes back, three bytes for each euro sign.
        std::string in, want;
        // Each line grows from 13 bytes to 17, so 1,300,000 bytes become 1,700,000. An output
        // buffer sized by the input, or a conversion in pieces that loses some, would show in the
        // size or the text.
        for (int i = 0; i < 100000; ++i) {
            in += "display \"\x80\x80\"\n";
            want += "display \"\xe2\x82\xac\xe2\x82\xac\"\n";
        }
        set_bytes(v, in);
        // Emptied so that the table's starting row does not come from an earlier conversion.
        doedit_last_convert_encoding.clear();
        QString started;
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<CEncodingsDlg *>(w);
            started = d->report()->currentItem() ? d->report()->currentItem()->text(1) : QString();
            d->accept();
        });
        doedit_convert_view_to_utf8(&v);
        QCOMPARE(started, QStringLiteral("windows-1252"));
        QCOMPARE(doedit_last_convert_encoding, std::string("windows-1252"));
        const std::string got = bytes_of(v);
        // The sizes come first, so a text that was cut shows as two numbers; the QVERIFY after it
        // prints neither of the long texts.
        QCOMPARE(got.size(), want.size());
        QVERIFY(got == want);

        // Cancel changes nothing; a pick becomes the last conversion.
        set_bytes(v, "\xc0\n");
        qt_when_modal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        doedit_convert_view_to_utf8(&v);
        QCOMPARE(bytes_of(v), std::string("\xc0\n"));
        // The text is still the single byte 0xC0, as the cancelled call left it. In windows-1251
        // it is U+0410, in UTF-8 D0 90; in windows-1252 it would be C3 80, so the bytes show that
        // the picked row was used and not the starting one.
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CEncodingsDlg *>(w);
            for (int i = 0; i < d->report()->topLevelItemCount(); ++i)
                if (d->report()->topLevelItem(i)->text(1) == QStringLiteral("windows-1251")) {
                    d->report()->setCurrentItem(d->report()->topLevelItem(i));
                    break;
                }
            d->accept();
        });
        doedit_convert_view_to_utf8(&v);
        QCOMPARE(bytes_of(v), std::string("\xd0\x90\n"));
        QCOMPARE(doedit_last_convert_encoding, std::string("windows-1251"));
    }

    void goToLineCorrectsTheLineAndKeepsItsPlace()
    {
        QWidget host;
        host.resize(700, 500);
        auto *v = new QsciScintilla(&host);
        v->setUtf8(true);
        v->resize(700, 500);
        v->setText(QString::fromStdString(twenty_lines()));
        host.show();
        // Declared after host, so the dialog is destroyed before the host deletes the component it
        // works on.
        CDoEditorGoToLineDlg dlg(v);
        v->setCursorPosition(4, 0);
        dlg.showForView();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.field()->text(), QStringLiteral("5"));
        QCOMPARE(dlg.lineCount(), 21);   // the text ends in a line end
        QCOMPARE(dlg.label()->text(), QStringLiteral("&Line number (1 - 21):"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Go To Line"));
        // Numbers outside 1 to 21 are moved to the nearer end: 0 becomes 1 and 999 becomes 21. The
        // last one does not fit in 32 bits and must still end at 21, not wrap round to some other
        // line.
        struct go_case {
            const char *typed;
            int line;
        } cases[] = {{"0", 1}, {"7", 7}, {"999", 21}, {"99999999999999", 21}};
        for (const go_case &c : cases) {
            // Set before each go, so the dialog stays open and the next case can type into it.
            dlg.closeAfterGo = false;
            dlg.field()->clear();
            QTest::keyClicks(dlg.field(), QString::fromLatin1(c.typed));
            dlg.go();
            QCOMPARE(dlg.field()->text(), QString::number(c.line));
            int line = 0, col = 0;
            v->getCursorPosition(&line, &col);
            QCOMPARE(line, c.line - 1);
        }
        // Letters never reach the field.
        dlg.field()->clear();
        // Sent as key presses, because setText would bypass the field's input checks.
        QTest::keyClicks(dlg.field(), QStringLiteral("1a2"));
        QCOMPARE(dlg.field()->text(), QStringLiteral("12"));
        // Go closes; opened again it shows where it was left.
        dlg.move(dlg.pos() + QPoint(37, 23));
        QTest::qWait(50);
        // Read after the wait and not computed from the offset, since the window system may place
        // the window a little differently.
        const QPoint left = dlg.pos();
        dlg.showForView();
        dlg.field()->setText(QStringLiteral("3"));
        QTest::keyClick(dlg.field(), Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.rememberedPosition(), left);
        dlg.showForView();
        QCOMPARE(dlg.pos(), left);
        // The 3 is the caret's line again: Return moved the caret there before the dialog closed.
        QCOMPARE(dlg.field()->text(), QStringLiteral("3"));
        dlg.reject();
    }

    void wholeWordAndRegexExcludeEachOther()
    {
        QsciScintilla v;
        v.setUtf8(true);
        v.setText(QStringLiteral("gen x = 1\n"));
        CScintillaFindReplaceDlg *d = doedit_find_show(&v, false);
        QVERIFY(d);
        // Ticking one box disables the other and unticking it enables the other again; the two
        // flags follow the boxes as 0 or 1 and are not both set.
        d->regexBox()->setChecked(true);
        QCOMPARE(d->regularExpression, 1);
        QCOMPARE(d->wholeWord, 0);
        QVERIFY(!d->wholeWordBox()->isEnabled());
        d->regexBox()->setChecked(false);
        QVERIFY(d->wholeWordBox()->isEnabled());
        d->wholeWordBox()->setChecked(true);
        QCOMPARE(d->wholeWord, 1);
        QCOMPARE(d->regularExpression, 0);
        QVERIFY(!d->regexBox()->isEnabled());
        d->wholeWordBox()->setChecked(false);
        QVERIFY(d->regexBox()->isEnabled());
        QCOMPARE(d->wholeWord, 0);
        // The Find form hides its in-selection box and wraps by default.
        QVERIFY(d->inSelectionBox()->isHidden());
        QVERIFY(d->wrapBox()->isChecked());
        doedit_find_close();
        // Closing also clears the shared pointer, so the next test gets a new dialog.
        QVERIFY(!doedit_find_dialog());
    }

    void findTextsSearchesAndReplaceAllInSelection()
    {
        QsciScintilla v;
        v.setUtf8(true);
        v.setText(QStringLiteral("x = 1\nxx = x\ny = x\nx2 = 3\n"));
        // A selection over two lines is not the find text; one within a line is.
        doedit_last_search = doedit_last_search_t();
        doedit_last_search.find = QStringLiteral("last");
        doedit_last_search.any = true;
        set_sel(v, 0, line_start(v, 1) + 2);
        QVERIFY(doedit_find_by_id(DOEDIT_ID_FIND, &v));
        // A QPointer turns null if the dialog is deleted, so the check further down holds whether
        // Replace deletes the Find form or just hides it.
        QPointer<CScintillaFindReplaceDlg> d = doedit_find_dialog();
        QVERIFY(d && !d->replaceForm());
        QCOMPARE(d->findField()->text(), QStringLiteral("last"));
        // Find again brings the same dialog forward.
        QVERIFY(doedit_find_show(&v, false) == d);
        // Replace closes the Find form first.
        set_sel(v, line_start(v, 1), line_start(v, 1) + 2);
        QVERIFY(doedit_find_by_id(DOEDIT_ID_REPLACE, &v));
        CScintillaFindReplaceDlg *r = doedit_find_dialog();
        QVERIFY(r && r->replaceForm());
        QVERIFY(!d || !d->isVisible());
        QCOMPARE(r->findField()->text(), QStringLiteral("xx"));
        QCOMPARE(doedit_find_dialog(), r);
        QVERIFY(!r->inSelectionBox()->isHidden());

        // Whole word finds the x's that stand alone, wrapping at the end.
        struct find_case {
            const char *find;
            bool whole, regex, match_case, forward, wrap;
            long from;
            long at;      // expected match start, -1 none
            int length;
        } cases[] = {
            {"x", true, false, false, true, true, 1, line_start(v, 1) + 5, 1},
            {"x", true, false, false, true, false, line_start(v, 3), -1, 0},
            {"x", true, false, false, true, true, line_start(v, 3), 0, 1},
            {"x[0-9]", false, true, false, true, true, 0, line_start(v, 3), 2},
            {"X", false, false, true, true, true, 0, -1, 0},
            {"y", false, false, false, false, true, line_start(v, 3), line_start(v, 2), 1},
        };
        for (const find_case &c : cases) {
            doedit_search_request q;
            q.find = QString::fromLatin1(c.find);
            q.whole_word = c.whole;
            q.regexp = c.regex;
            q.match_case = c.match_case;
            q.forward = c.forward;
            q.wrap = c.wrap;
            // An empty selection puts the caret at the place where the search starts.
            set_sel(v, c.from, c.from);
            const bool found = doedit_search_find(&v, q);
            QCOMPARE(found, c.at >= 0);
            if (found) {
                QCOMPARE(sel_start(v), c.at);
                QCOMPARE(sel_end(v) - sel_start(v), (long)c.length);
            }
        }

        // Replace All in the selection changes only the selection's matches.
        r->findField()->setText(QStringLiteral("x"));
        r->replaceField()->setText(QStringLiteral("z"));
        r->wholeWordBox()->setChecked(true);
        r->inSelectionBox()->setChecked(true);
        set_sel(v, line_start(v, 1), line_end(v, 2));
        r->replaceAll();
        QCOMPARE(v.text(), QStringLiteral("x = 1\nxx = z\ny = z\nx2 = 3\n"));
        QCOMPARE(sel_start(v), line_start(v, 1));
        QCOMPARE(sel_end(v), line_end(v, 2));
        // It was one edit.
        v.undo();
        // A single undo has to bring back both replacements; one undo step per match would leave
        // one of them changed.
        QCOMPARE(v.text(), QStringLiteral("x = 1\nxx = x\ny = x\nx2 = 3\n"));
        // Without the selection box, every whole-word match.
        r->inSelectionBox()->setChecked(false);
        r->replaceAll();
        QCOMPARE(v.text(), QStringLiteral("z = 1\nxx = z\ny = z\nx2 = 3\n"));
        // A regular expression replacement with a group.
        r->wholeWordBox()->setChecked(false);
        r->regexBox()->setChecked(true);
        r->findField()->setText(QStringLiteral("x([0-9])"));
        // The C++ string holds \1, the first group, so x2 becomes w2.
        r->replaceField()->setText(QStringLiteral("w\\1"));
        r->replaceAll();
        QCOMPARE(v.text(), QStringLiteral("z = 1\nxx = z\ny = z\nw2 = 3\n"));
        // Replace: the selected match is replaced and the next one selected.
        r->regexBox()->setChecked(false);
        r->findField()->setText(QStringLiteral("z"));
        r->replaceField()->setText(QStringLiteral("q"));
        set_sel(v, 0, 0);
        r->findNext();
        QCOMPARE(sel_start(v), 0L);
        // The z at byte 0 becomes q and the selection moves to the next z, at byte 11, past the
        // "xx" in front of it.
        r->replaceOne();
        QCOMPARE(v.text().left(6), QStringLiteral("q = 1\n"));
        QCOMPARE(sel_start(v), line_start(v, 1) + 5);
        // Find Next repeats the last search.
        QVERIFY(doedit_find_by_id(DOEDIT_ID_FIND_NEXT, &v));
        // The repeated search starts from the selected z at 11 and reaches the one at 17, with no
        // text given again.
        QCOMPARE(sel_start(v), line_start(v, 2) + 4);
        // A text that is nowhere is reported, and the selection stays.
        static QString said;
        gui_msgbox_hooks.run = [](QMessageBox *b) { said = b->text(); };
        r->findField()->setText(QStringLiteral("nowhere"));
        r->findNext();
        gui_msgbox_hooks.run = nullptr;
        QCOMPARE(said, QStringLiteral("Cannot find \"nowhere\"."));
        QCOMPARE(sel_start(v), line_start(v, 2) + 4);
        doedit_find_close();
    }
};

QTEST_MAIN(DoEditToolsTest)
#include "doedit_tools_test.moc"
