// File, path and process helpers: the extension of a path (its last
// component only), default extensions, same file by device and inode, same
// path once resolved, the UTF-16 copy, wildcards, the running copies of a
// program, and the Save dialog, which adds the default extension and asks
// before it replaces a file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "kernel/interp/core/mem_block.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_file_helpers.h"
#include "tests/qt/user_input.h"

namespace {

// A failed QVERIFY in here returns from this helper only; the failure is recorded and the calling
// test runs on. The file is closed when f goes out of scope, so the byte is on disk by the return.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Runs step on the first visible top-level widget of type T once it shows.
template <class T> void when_shown(std::function<void(T *)> step, int tries = 100)
{
    // Called before the dialog opens, since the dialog call blocks: the timer then fires in the
    // dialog's own event loop. With tries at 100 it looks up to 101 times, 30 ms apart, about
    // three seconds, and then gives up silently. step is copied because the caller has returned by
    // then.
    QTimer::singleShot(30, [step, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                step(t);
                return;
            }
        if (tries > 0)
            when_shown<T>(step, tries - 1);
    });
}

// Types a name into the open Save dialog, picks the filter and accepts.
void answer_dialog(const QString &name, int filter)
{
    when_shown<QFileDialog>([name, filter](QFileDialog *d) {
        const QStringList filters = d->nameFilters();
        // filter counts from 0, and value() gives an empty string when it is out of range.
        d->selectNameFilter(filters.value(filter));
        // This is the object name inside Qt's own file dialog, so the lookup depends on the
        // non-native dialog being shown.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        // accept is protected in QFileDialog, so it is reached by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
}

void cancel_dialog()
{
    when_shown<QFileDialog>([](QFileDialog *d) { d->reject(); });
}

// The program's message box answers the replace question with the button
// of this identifier (6 Yes, 7 No), and records that it came and its text;
// after a No, cancel_after cancels the dialog that comes back.
struct question_answer {
    int id = 7;
    bool cancel_after = false;
    bool asked = false;
    QString text;
};
// Shared between the tests and answer_box: a test sets id and cancel_after before it opens the
// dialog, and reads asked and text after the dialog returns.
question_answer answer;

void answer_box(QMessageBox *box)
{
    answer.asked = true;
    // Both parts are kept, so a test finds its words whether the box puts them in the main or the
    // informative text.
    answer.text = box->text() + QLatin1Char('\n') + box->informativeText();
    // The button is known by its property, not its label. A button without the property reads as
    // 0, which matches neither 6 nor 7.
    for (QAbstractButton *b : box->buttons())
        if (b->property("korva_id").toInt() == answer.id) {
            ui_press_shown(b);
            break;
        }
    // This only schedules the cancel; it acts on whichever file dialog is visible when its timer
    // fires, at least 30 ms later.
    if (answer.cancel_after)
        cancel_dialog();
}

void answer_question(int id, bool cancel_after = false)
{
    // The whole record is replaced, so asked is false again and an earlier question cannot pass
    // for a new one.
    answer = question_answer{id, cancel_after, false, QString()};
}

// The order matters: positions 0, 1 and 2 here are indexes 1, 2 and 3 of kind 1 in
// defaultExtension, so answer_dialog's filter 1 leads to .ado.
const QString filters = QStringLiteral("Do-files (*.do);;Ado-files (*.ado);;Kavu files (*.kavu)");

}  // namespace

class FileHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a test may clear the hook
    // without affecting the next one.
    void init() { gui_msgbox_hooks.run = answer_box; }
    void cleanup() { gui_msgbox_hooks.run = nullptr; }
    void pathExtension_data();
    void pathExtension();
    void defaultExtension();
    void wideCopy();
    void sameFile();
    void samePath();
    void fileExists();
    void createAndFind();
    void runningCopies();
    void saveDialogAddsTheDefaultExtension();
    void saveDialogAsksBeforeReplacing();
    void saveDialogWithoutAnyoneToAnswer();
    void saveDialogCancelled();
    void explorerNeedsAnExistingPath();
};

void FileHelpersTest::pathExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::newRow("do") << "/home/me/analysis.do" << "do";
    QTest::newRow("last dot") << "data.tar.gz" << "gz";
    QTest::newRow("leading dot only") << ".profile" << "";
    QTest::newRow("leading dot in folder") << "/home/me/.profile" << "";
    QTest::newRow("no dot") << "/home/me/README" << "";
    // A dot in a folder name is no extension.
    QTest::newRow("dotted folder") << "/home/me/my.work/analysis" << "";
    QTest::newRow("dotted folder relative") << "my.work/notes" << "";
    // The result is the same empty string as for a name without a dot, so a caller cannot tell the
    // two apart.
    QTest::newRow("trailing dot") << "name." << "";
    QTest::newRow("empty") << "" << "";
}

void FileHelpersTest::pathExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QCOMPARE(gui_path_extension(path), ext);
}

// Indexes count from 1; index 0, an index past the last filter and an unknown kind give an empty
// string. The dot is part of the result here, while gui_path_extension leaves it out.
void FileHelpersTest::defaultExtension()
{
    const struct {
        int kind, index;
        const char *ext;
    } rows[] = {{1, 1, ".do"}, {1, 2, ".ado"},  {1, 3, ".kavu"}, {1, 4, ".krbcal"},
                {1, 5, ""},    {1, 0, ""},      {2, 1, ".krpr"}, {2, 2, ""},
                {3, 1, ".do"}, {3, 2, ".do"},   {3, 0, ""},
                {0, 1, ""},    {4, 1, ""}};
    for (const auto &r : rows)
        QCOMPARE(gui_default_extension(r.kind, r.index), QString::fromLatin1(r.ext));
}

void FileHelpersTest::wideCopy()
{
    // One, two and four bytes of UTF-8: the last character needs a surrogate pair, so seven bytes
    // become four UTF-16 units and a terminator.
    char16_t *w = gui_utf8_to_wide_alloc("a\xc3\xa9\xf0\x9f\x98\x80");
    QVERIFY(w);
    QCOMPARE(QString::fromUtf16(w), QString::fromUtf8("a\xc3\xa9\xf0\x9f\x98\x80"));
    QCOMPARE(mem_block_kind(w), 1);
    mem_free(w);
    // Empty text still gives a block that the caller must free; null is kept for input that cannot
    // be converted, as the last two checks show.
    char16_t *e = gui_utf8_to_wide_alloc("");
    QVERIFY(e);
    QCOMPARE(e[0], u'\0');
    mem_free(e);
    // The byte 0xff never occurs in UTF-8. The whole text is refused, without a replacement
    // character or a shortened copy.
    QVERIFY(gui_utf8_to_wide_alloc("a\xff") == nullptr);
    QVERIFY(gui_utf8_to_wide_alloc(nullptr) == nullptr);
}

void FileHelpersTest::sameFile()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.dta");
    touch(a);
    // The folder has to exist, because the system walks through it to resolve sub/../a.dta.
    QVERIFY(QDir().mkdir(dir.filePath("sub")));
    QVERIFY(::link(a.toUtf8().constData(), dir.filePath("hard.dta").toUtf8().constData()) == 0);
    QVERIFY(QFile::link(a, dir.filePath("soft.dta")));
    touch(dir.filePath("other.dta"));
    // Kept in a variable because constData() points into it throughout the loop.
    const QByteArray pa = a.toUtf8();
    const struct {
        QString b;
        bool same;
    } rows[] = {
        {dir.filePath("sub/../a.dta"), true},
        {dir.filePath("./a.dta"), true},
        {dir.filePath("hard.dta"), true},
        {dir.filePath("soft.dta"), true},
        {dir.filePath("other.dta"), false},
        {dir.filePath("missing.dta"), false},
    };
    for (const auto &r : rows)
        QVERIFY2(gui_same_file(pa.constData(), r.b.toUtf8().constData()) == r.same, qPrintable(r.b));
    // A missing file has no device and inode to compare, so it is not even the same file as
    // itself.
    QVERIFY(!gui_same_file(dir.filePath("missing.dta").toUtf8().constData(),
                           dir.filePath("missing.dta").toUtf8().constData()));
    QVERIFY(!gui_same_file(nullptr, pa.constData()));
}

void FileHelpersTest::samePath()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("real/inner")));
    QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("alias")));
    const QString here = QDir::currentPath();
    // The relative row, real/inner, only resolves from inside this folder.
    QVERIFY(QDir::setCurrent(dir.path()));
    // No folder x is ever made, so real/./x/../inner matches only if the dots are worked out in
    // the text; the alias row needs the link followed as well.
    const struct {
        QString a, b;
        bool same;
    } rows[] = {
        {dir.filePath("real/inner"), "real/inner", true},
        {dir.filePath("real/inner"), dir.filePath("real/./x/../inner"), true},
        {dir.filePath("real/inner"), dir.filePath("alias/inner"), true},
        // Not yet existing names compare by their resolved folders.
        {dir.filePath("alias/new.do"), dir.filePath("real/new.do"), true},
        {dir.filePath("real/new.do"), dir.filePath("real/New.do"), false},
        {dir.filePath("real/inner"), dir.filePath("real"), false},
        {"", "", false},
    };
    for (const auto &r : rows)
        QVERIFY2(gui_same_path(r.a, r.b) == r.same, qPrintable(r.a + " | " + r.b));
    // The current folder belongs to the whole process, and this one is deleted when dir goes out
    // of scope.
    QVERIFY(QDir::setCurrent(here));
}

void FileHelpersTest::fileExists()
{
    QTemporaryDir dir;
    touch(dir.filePath("auto.dta"));
    QVERIFY(gui_file_exists(dir.filePath("auto.dta")));
    // A folder counts as existing too, and a pattern counts once something matches it.
    QVERIFY(gui_file_exists(dir.path()));
    QVERIFY(gui_file_exists(dir.filePath("*.dta")));
    QVERIFY(gui_file_exists(dir.filePath("aut?.dta")));
    QVERIFY(!gui_file_exists(dir.filePath("*.do")));
    QVERIFY(!gui_file_exists(dir.filePath("none.dta")));
    QVERIFY(!gui_file_exists(QString()));
}

void FileHelpersTest::createAndFind()
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("n\xc3\xa4me.txt").toUtf8();
    const int fd = gui_create_file(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // O_EXCL makes the second call fail, since the first one left the file there.
    QCOMPARE(gui_create_file(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600), -1);
    std::string found;
    QVERIFY(gui_find_first_file((dir.path() + "/*.txt").toUtf8().constData(), &found));
    // The full path comes back, not the bare name. With a single .txt file in the folder, the
    // first match is certain.
    QCOMPARE(QByteArray(found.c_str()), path);
    QVERIFY(!gui_find_first_file((dir.path() + "/*.csv").toUtf8().constData(), &found));
}

void FileHelpersTest::runningCopies()
{
    // The running test is itself a copy, so at least 1 is expected; an exact count would fail when
    // two runs overlap.
    QVERIFY(gui_count_running_copies(nullptr) >= 1);
    QVERIFY(gui_count_running_copies("") >= 1);
    QCOMPARE(gui_count_running_copies("/no/such/program"), 0);
}

void FileHelpersTest::saveDialogAddsTheDefaultExtension()
{
    QTemporaryDir dir;
    QString out;
    // The answer is queued first because the next call does not return until the dialog is closed.
    answer_dialog(dir.filePath("mine"), 1);
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QCOMPARE(out, dir.filePath("mine.ado"));
    // A name with any extension stays as chosen.
    answer_dialog(dir.filePath("notes.txt"), 0);
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QCOMPARE(out, dir.filePath("notes.txt"));
    // Projects take .krpr with their first filter.
    answer_dialog(dir.filePath("proj"), 0);
    // The last argument is the kind from defaultExtension: kind 2 with its first filter gives
    // .krpr.
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("New project"),
                                 QStringLiteral("Projects (*.krpr)"), nullptr, 0, 2));
    QCOMPARE(out, dir.filePath("proj.krpr"));
}

void FileHelpersTest::saveDialogAsksBeforeReplacing()
{
    QTemporaryDir dir;
    touch(dir.filePath("old.do"));
    QString out = QStringLiteral("untouched");
    // "old" becomes old.do, which exists: No brings the dialog back, and
    // the second one is cancelled.
    answer_question(7, true);
    answer_dialog(dir.filePath("old"), 0);
    QVERIFY(!gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QVERIFY(answer.asked);
    QVERIFY2(answer.text.contains(QStringLiteral("old.do already exists")), qPrintable(answer.text));
    // A cancelled dialog leaves the caller's string as it was, even though a name had been chosen
    // before the No.
    QCOMPARE(out, QStringLiteral("untouched"));
    // Yes replaces it.
    answer_question(6);
    answer_dialog(dir.filePath("old"), 0);
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QVERIFY(answer.asked);
    QCOMPARE(out, dir.filePath("old.do"));
    // A new name is not asked about.
    answer_question(6);
    answer_dialog(dir.filePath("fresh"), 0);
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QVERIFY(!answer.asked);
    QCOMPARE(out, dir.filePath("fresh.do"));
}

void FileHelpersTest::saveDialogWithoutAnyoneToAnswer()
{
    // No display (the offscreen platform) and no answering hook: no
    // dialog waits for a click nobody can make.
    gui_msgbox_hooks.run = nullptr;
    // A text that no dialog could return, so any write to out shows.
    QString out = QStringLiteral("kept");
    QVERIFY(!gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QCOMPARE(out, QStringLiteral("kept"));
}

void FileHelpersTest::saveDialogCancelled()
{
    QString out = QStringLiteral("kept");
    // Queued before the dialog opens, like the answers above; otherwise the call would block with
    // nothing to close it.
    cancel_dialog();
    QVERIFY(!gui_save_file_dialog(&out, QStringLiteral("Save"), filters, nullptr, 0, 1));
    QCOMPARE(out, QStringLiteral("kept"));
}

void FileHelpersTest::explorerNeedsAnExistingPath()
{
    QVERIFY(!gui_explorer_show_file(QStringLiteral("/no/such/file.dta")));
    QVERIFY(!gui_explorer_show_file(QString()));
}

QTEST_MAIN(FileHelpersTest)
#include "file_helpers_test.moc"
