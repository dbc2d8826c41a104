// Running do-files from the do-file editor of the program as korva-gui sets
// itself up, on a real X server: documents in each state a user meets
// (untitled, saved, changed, changed with automatic saving, deleted behind
// the editor's back, a name full of the command language's own
// characters), a run key pressed in the text, the line that went to the
// kernel, what the kernel then ran (its output in the Results window) and
// the document and its file afterwards. Also which document a do-file
// editor brings forward when it is asked for a name that differs from an
// open one only in letter case.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_view.h"

#pragma push_macro("slots")
#undef slots
#include "kernel/interp/core/cmd_quote.h"
#pragma pop_macro("slots")

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

// Types the line into the Command window's ring and runs it as typed.
void run_typed(const std::string &line)
{
    qt_keys_drained();
    qt_run_typed(line);
}

// The file dragged from a file manager and dropped on the editor's text.
void drop_on_text(CDoEditor *d, const QString &path)
{
    if (!d->ActiveView())
        return;
    ui_drop_files(d->ActiveView()->viewport(), {path});
}

// The do-file editor that shows the file (opened by the doedit command
// as a user types it, or, for a name no command line can carry, dropped on
// the text of an open editor), its document active.
CDoEditor *open_in_editor(const QString &path)
{
    std::string quoted;
    if (cmd_quote_text(path.toStdString(), quoted) == 0) {
        run_typed("doedit " + quoted);
    } else {
        if (CDoEditor::Frames().empty())
            return nullptr;
        drop_on_text(CDoEditor::Frames().front(), path);
    }
    for (CDoEditor *d : CDoEditor::Frames())
        if (d->isVisible() && d->ActiveDocument() && d->ActiveDocument()->PathName().compare(
                                                          QFileInfo(path).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// The view clicked and the line typed after its last line, as a user adds
// to a do-file.
void type_line(DoEditView *v, const QString &line)
{
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(v, line);
    QTest::keyClick(v, Qt::Key_Escape);
}

}  // namespace

class DoeditRunKeysXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(doedit_session_start(work, frame));
    }
    void cleanupTestCase()
    {
        if (CDoEditor *d = desktop_shown<CDoEditor>())
            qt_keep_picture(d, QStringLiteral("doedit_run_keys.png"));
        DoEditorSettings::Instance().AutoSave = 0;
        delete work;
    }
    void runs_data();
    void runs();
    void letterCaseNamesAnotherFile();
};

void DoeditRunKeysXvfbTest::runs_data()
{
    QTest::addColumn<QString>("name");       // the file's name; empty: an untitled document
    QTest::addColumn<QString>("state");      // "", "changed", "deleted", "selected"
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("line");       // the line typed for the kernel: "<own>" the file's quoted path, "<copy>" a run file's
    QTest::addColumn<QString>("output");     // the lines the kernel printed, joined by " / "
    QTest::addColumn<QString>("after");      // the document afterwards: "path" or "no path", "modified" or "saved"
    QTest::addColumn<bool>("disk_changed");  // the file on disk holds the typed line

    const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    QTest::newRow("saved file, Ctrl+D") << "saved.do" << "" << false << (int)Qt::Key_D << C << "do <own>"
                                        << "ran 42" << "path saved" << false;
    QTest::newRow("saved file, automatic saving, Ctrl+R")
        << "saved auto.do" << "" << true << (int)Qt::Key_R << C << "run <own>" << "" << "path saved" << false;
    QTest::newRow("changed file, Ctrl+D") << "changed.do" << "changed" << false << (int)Qt::Key_D << C
                                          << "do <copy>" << "ran 42 / typed 5" << "path modified" << false;
    QTest::newRow("changed file, automatic saving, Ctrl+D")
        << "changed auto.do" << "changed" << true << (int)Qt::Key_D << C << "do <own>" << "ran 42 / typed 5"
        << "path saved" << true;
    QTest::newRow("changed file deleted, Ctrl+Alt+D")
        << "gone.do" << "deleted" << false << (int)Qt::Key_D << (C | A) << "include <copy>" << "ran 42 / typed 5"
        << "no path modified" << false;
    QTest::newRow("untitled, Ctrl+D") << "" << "changed" << false << (int)Qt::Key_D << C << "do <copy>"
                                      << "typed 5" << "no path modified" << false;
    QTest::newRow("two lines selected, Ctrl+D")
        << "three.do" << "selected" << false << (int)Qt::Key_D << C << "do <copy>" << "ran 42 / second 2"
        << "path saved" << false;
    QTest::newRow("caret on the second line, Ctrl+Shift+D")
        << "bottom.do" << "second line" << false << (int)Qt::Key_D << (C | S) << "do <copy>"
        << "second 2 / third 3" << "path saved" << false;
    // Names holding the language's own characters reach the kernel as
    // themselves: the kernel runs the file named.
    QTest::newRow("dollar and backquote in the name")
        << "a$b`c'd.do" << "" << false << (int)Qt::Key_D << C << "do <own>" << "ran 42" << "path saved" << false;
    QTest::newRow("double quotes in the name")
        << "say \"hi\".do" << "" << false << (int)Qt::Key_D << C << "do <own>" << "ran 42" << "path saved" << false;
    QTest::newRow("macro reference in the name")
        << "x`c(pwd)'$S_1.do" << "" << false << (int)Qt::Key_D << C << "do <own>" << "ran 42" << "path saved"
        << false;
    // Compound quotes that close early cannot hold the name: the text runs
    // from a copy, the document keeps its file.
    QTest::newRow("closing compound quote in the name")
        << "q\"'z.do" << "" << false << (int)Qt::Key_D << C << "do <copy>" << "ran 42" << "path saved" << false;
}

void DoeditRunKeysXvfbTest::runs()
{
    QFETCH(QString, name);
    QFETCH(QString, state);
    QFETCH(bool, autosave);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, line);
    QFETCH(QString, output);
    QFETCH(QString, after);
    QFETCH(bool, disk_changed);

    const QByteArray text = state == QLatin1String("selected") || state == QLatin1String("second line")
                                ? QByteArray("display \"ran \" 6*7\ndisplay \"second \" 2\ndisplay \"third \" 3\n")
                                : QByteArray("display \"ran \" 6*7\n");
    const QString path = name.isEmpty() ? QString() : work->filePath(name);
    CDoEditor *d = nullptr;
    if (path.isEmpty()) {
        run_typed("doedit");
        QVERIFY(!CDoEditor::Frames().empty());
        d = CDoEditor::Frames().back();
    } else {
        qt_write_file(path, text);
        d = open_in_editor(path);
    }
    QVERIFY(d);
    d->activateWindow();
    QTRY_VERIFY(d->isActiveWindow());
    DoEditView *v = d->ActiveView();
    DoEditDocument *doc = d->ActiveDocument();
    QVERIFY(v && doc);
    QCOMPARE(doc->PathName(), path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    DoEditorSettings::Instance().AutoSave = autosave ? 1 : 0;

    if (state == QLatin1String("changed") || state == QLatin1String("deleted"))
        type_line(v, QStringLiteral("display \"typed \" 2+3"));
    if (state == QLatin1String("deleted"))
        QVERIFY(QFile::remove(path));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    if (state == QLatin1String("selected")) {
        // From the middle of the first line to the start of the third.
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_Right);
        QTest::keyClick(v, Qt::Key_Right);
        QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(v, Qt::Key_Home, Qt::ShiftModifier);
        QVERIFY(v->hasSelectedText());
    } else if (state == QLatin1String("second line")) {
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_Down);
    }
    const QString title_before = doc->Title();
    const QString selected_before = v->selectedText();

    qt_keys_drained();
    QTest::keyClick(v, (Qt::Key)key, (Qt::KeyboardModifiers)mods);
    QTRY_VERIFY(kbd_ring_count() > 0);
    const std::string keys = qt_keys_drained();
    QVERIFY2(!keys.empty() && keys.back() == '\r', keys.c_str());
    const std::string typed = keys.substr(0, keys.size() - 1);

    // The line: the command word, a blank and the file's path as one string.
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    QVERIFY2(typed.rfind(word.toStdString() + " ", 0) == 0, typed.c_str());
    if (line.endsWith(QLatin1String("<own>"))) {
        std::string quoted;
        QCOMPARE(cmd_quote_text(QFileInfo(path).absoluteFilePath().toStdString(), quoted), 0);
        QCOMPARE(QString::fromStdString(typed), word + QLatin1Char(' ') + QString::fromStdString(quoted));
    } else {
        // A run file of the kernel's temporary folder, not the document's.
        QVERIFY2(typed.find(".tmp\"") != std::string::npos, typed.c_str());
        if (!path.isEmpty())
            QVERIFY2(typed.find(QFileInfo(path).fileName().toStdString()) == std::string::npos, typed.c_str());
    }

    // The kernel runs what the line names; its output is the text that ran.
    const int32_t before = desktop_results_total();
    run_typed(typed);
    QStringList printed;
    for (const QString &l : desktop_results_after(before))
        if (!l.startsWith(QLatin1Char('.')) && !l.startsWith(QLatin1String("end of do-file")))
            printed << l;
    if (word != QLatin1String("run"))
        QCOMPARE(printed.join(QLatin1String(" / ")), output);
    else
        QCOMPARE(printed.join(QLatin1String(" / ")), QString());

    // The document and its file afterwards.
    QStringList got;
    got << (doc->PathName().isEmpty() ? QStringLiteral("no path") : QStringLiteral("path"))
        << (doc->IsModified() ? QStringLiteral("modified") : QStringLiteral("saved"));
    QCOMPARE(got.join(QLatin1Char(' ')), after);
    if (!doc->PathName().isEmpty())
        QCOMPARE(doc->PathName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(QString(doc->Title()).remove(QLatin1Char('*')), QString(title_before).remove(QLatin1Char('*')));
    if (!path.isEmpty() && state != QLatin1String("deleted"))
        QCOMPARE(qt_read_file(path).contains("typed"), disk_changed);
    if (state == QLatin1String("selected"))
        QCOMPARE(v->selectedText(), QStringLiteral("display \"ran \" 6*7\ndisplay \"second \" 2"));
    else
        QCOMPARE(v->selectedText(), selected_before);
    DoEditorSettings::Instance().AutoSave = 0;
}

// Linux file names differ by letter case: a file whose name differs from an
// open document's only in case is another file and opens in a tab of its
// own; a name that no file has still finds the open document.
void DoeditRunKeysXvfbTest::letterCaseNamesAnotherFile()
{
    const QString lower = work->filePath(QStringLiteral("case.do"));
    const QString upper = work->filePath(QStringLiteral("CASE.do"));
    const QString neither = work->filePath(QStringLiteral("Case.DO"));
    qt_write_file(lower, "display \"lower\"\n");
    qt_write_file(upper, "display \"upper\"\n");
    CDoEditor *d = open_in_editor(lower);
    QVERIFY(d);
    const int tabs = d->ChildCount();
    const size_t frames = CDoEditor::Frames().size();

    // How the name comes: dropped on this editor's text, or typed in a
    // doedit command (which brings forward the editor that shows it).
    struct Case {
        bool dropped;
        QString path, shows;
        int added;
    };
    const Case cases[] = {
        {true, upper, upper, 1},
        {true, lower, lower, 0},
        {true, upper, upper, 0},
        {false, lower, lower, 0},
        {false, upper, upper, 0},
        // No file of this name: the open document of that name in another case.
        {true, neither, lower, 0},
    };
    int added = 0;
    for (const Case &c : cases) {
        if (c.dropped)
            drop_on_text(d, c.path);
        else
            QVERIFY(open_in_editor(c.path) == d);
        added += c.added;
        QCOMPARE(CDoEditor::Frames().size(), frames);
        QCOMPARE(d->ChildCount(), tabs + added);
        QCOMPARE(d->ActiveDocument()->PathName(), c.shows);
        QVERIFY(d->ActiveView()->text().contains(c.shows == upper ? QLatin1String("upper") : QLatin1String("lower")));
    }
}

QTEST_MAIN(DoeditRunKeysXvfbTest)
#include "doedit_run_keys_xvfb_test.moc"
