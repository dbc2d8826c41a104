// Text conversion between UTF-8 and QString, the small buffer helpers, the
// window-text and property wrappers, the clipboard, the folder part of a
// path and the lexer's word classes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_text_conv.h"
#include <QMessageBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/process.h"
#include "tests/qt/user_input.h"

// Each test passes fixed inputs to the GUI helpers and compares the results exactly, down to the
// bytes left in a caller's buffer. The two tests with a table get it from the function of the same
// name ending in _data, and Qt Test runs them once per row. Calls that block on a dialog are
// answered by a hook or a timer set up beforehand. The message box hook, the environment variables
// and the remembered folder are shared by the whole process, so what one test sets there reaches
// those run after it.
class TextConvTest : public QObject {
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void toKernelBlock();
    void intoBuffer();
    void compareAndFormats();
    void sprintfSmall();
    void windowTexts();
    void properties();
    void clipboardRoundTrip();
    void plainMessageBox();
    void findExecutable();
    void browseFolderKeepsItsPreset();
    void pathDirectory_data();
    void pathDirectory();
    void lexerWordClasses();
};

// Each row gives one byte string and what three conversions make of it. They agree on well-formed
// UTF-8 and differ only in how they treat broken input.
void TextConvTest::conversions_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QString>("fallback");
    const QString fffd(QChar(0xFFFD));
    QTest::newRow("ascii") << QByteArray("abc") << "abc" << "abc" << "abc";
    QTest::newRow("umlaut") << QByteArray("gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("grüß") << QString::fromUtf8("grüß")
                            << QString::fromUtf8("grüß");
    // The byte 0xff never occurs in UTF-8. The raw conversion gives up the whole text, the
    // repairing one puts U+FFFD in its place, and the fallback a question mark. The literal is
    // split because "\xffb" would be read as a single hex escape.
    QTest::newRow("invalid byte") << QByteArray("a\xff" "b") << "" << "a" + fffd + "b" << "a?b";
    // 0xc3 announces a two-byte character whose second byte is missing. The lone byte becomes one
    // replacement character.
    QTest::newRow("cut sequence") << QByteArray("x\xc3") << "" << "x" + fffd << "x?";
    // Empty input also gives an empty raw result, so an empty raw result alone does not tell a
    // failed conversion from an empty text.
    QTest::newRow("empty") << QByteArray("") << "" << "" << "";
    // A character beyond U+FFFF is four bytes in UTF-8 and two QChars in the QString.
    QTest::newRow("astral") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80")
                            << QString::fromUtf8("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
}

void TextConvTest::conversions()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, raw);
    QFETCH(QString, repaired);
    QFETCH(QString, fallback);
    QCOMPARE(gui_utf8_to_cstring_raw(utf8.constData()), raw);
    QCOMPARE(gui_cstring_from_utf8(utf8.constData()), repaired);
    QCOMPARE(gui_utf8_to_cstring_fallback(utf8.constData()), fallback);
    // A null pointer counts as empty text here. These two checks do not depend on the row and
    // simply run again with each one.
    QVERIFY(gui_utf8_to_cstring_raw(nullptr).isEmpty());
    QVERIFY(gui_cstring_from_utf8(nullptr).isEmpty());
}

// The converted text comes back in a block of the kernel's allocator, which the caller owns and
// releases with mem_free.
void TextConvTest::toKernelBlock()
{
    char *b = gui_cstring_to_utf8(QString::fromUtf8("é und ü"));
    QVERIFY(b);
    QCOMPARE(QByteArray(b), QByteArray("\xc3\xa9 und \xc3\xbc"));
    QCOMPARE(mem_block_kind(b), 1);
    mem_free(b);
    // A null QString still yields a real block holding just the terminator, so callers get no null
    // pointer for it and must free it as well.
    char *e = gui_cstring_to_utf8(QString());
    QVERIFY(e);
    QCOMPARE(e[0], '\0');
    mem_free(e);
}

// The limit counts bytes of text without the terminator, so the buffer needs room for one byte
// more. The X filling shows which bytes were written.
void TextConvTest::intoBuffer()
{
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    QCOMPARE(gui_cstring_to_utf8_buf(QStringLiteral("abcdefgh"), buf, 5), 5);
    // With limit 5, "abcdefgh" fills bytes 0 to 4 and the terminator goes into byte 5. Byte 6 must
    // still hold its X.
    QCOMPARE(QByteArray(buf, 6), QByteArray("abcde\0", 6));
    QCOMPARE(buf[6], 'X');
    // n <= 0 writes nothing.
    std::memset(buf, 'X', sizeof buf);
    QCOMPARE(gui_cstring_to_utf8_buf(QStringLiteral("abc"), buf, 0), 0);
    QCOMPARE(buf[0], 'X');
    // A character is never cut: "é" is two bytes.
    QCOMPARE(gui_cstring_to_utf8_buf(QString::fromUtf8("aé"), buf, 2), 1);
    // Byte 1 held an X before the call, so reading back just "a" also proves that the terminator
    // was written after the shortened text.
    QCOMPARE(QByteArray(buf), QByteArray("a"));
    // A shorter text fits whole.
    QCOMPARE(gui_cstring_to_utf8_buf(QStringLiteral("ab"), buf, 10), 2);
    QCOMPARE(QByteArray(buf), QByteArray("ab"));
}

void TextConvTest::compareAndFormats()
{
    QCOMPARE(gui_compare_utf8_cstring("abc", QStringLiteral("abc")), 0);
    QVERIFY(gui_compare_utf8_cstring("abc", QStringLiteral("abd")) < 0);
    QVERIFY(gui_compare_utf8_cstring("b", QStringLiteral("a")) > 0);
    QVERIFY(gui_compare_utf8_cstring("\xc3\xa9", QString::fromUtf8("é")) == 0);
    // True when the text is NOT a valid format.
    QCOMPARE(gui_check_display_format(QStringLiteral("%9.2f"), 56), false);
    QCOMPARE(gui_check_display_format(QStringLiteral("%td"), 56), false);
    QCOMPARE(gui_check_display_format(QStringLiteral("%-20s"), 56), false);
    QCOMPARE(gui_check_display_format(QStringLiteral("9.2f"), 56), true);
    QCOMPARE(gui_check_display_format(QStringLiteral("%9.2q"), 56), true);
    // Only the given length is read.
    QCOMPARE(gui_check_display_format(QStringLiteral("%9.2fjunk"), 5), false);
}

// The call is passed no size, so the buffer must have the 460 bytes the helper counts on: 459
// characters and the terminator fit, and 460 characters are reported as -1.
void TextConvTest::sprintfSmall()
{
    char buf[460];
    QCOMPARE(gui_sprintf_small(buf, "%s-%d", "x", 42), 4);
    QCOMPARE(QByteArray(buf), QByteArray("x-42"));
    const std::string fits(459, 'a');
    QCOMPARE(gui_sprintf_small(buf, "%s", fits.c_str()), 459);
    const std::string too_long(460, 'a');
    QCOMPARE(gui_sprintf_small(buf, "%s", too_long.c_str()), -1);
}

// One setter serves different widgets: the text becomes the caption of a label or button, the
// content of an edit field, or the title of a plain window.
void TextConvTest::windowTexts()
{
    QLabel label;
    QPushButton button;
    QLineEdit edit;
    QWidget window;
    QCOMPARE(gui_set_window_text(&label, "Label \xc3\xa9"), 1);
    QCOMPARE(label.text(), QString::fromUtf8("Label é"));
    gui_set_window_text(&button, "OK");
    QCOMPARE(button.text(), QStringLiteral("OK"));
    gui_set_window_text(&edit, "typed");
    QCOMPARE(edit.text(), QStringLiteral("typed"));
    gui_set_window_text(&window, "Korva - data.dta");
    QCOMPARE(window.windowTitle(), QStringLiteral("Korva - data.dta"));
    QCOMPARE(gui_set_window_text(nullptr, "x"), 0);

    char buf[8];
    // Here the size includes the terminator, unlike the limit in intoBuffer: 8 bytes hold the 7 of
    // "Korva -" and the final zero.
    QCOMPARE(gui_get_window_text(&window, buf, sizeof buf), 7);
    QCOMPARE(QByteArray(buf), QByteArray("Korva -"));
    // "Label é" is 8 bytes: the two of "é" do not fit in 7, and none of it
    // is copied.
    QCOMPARE(gui_get_window_text(&label, buf, sizeof buf), 6);
    QCOMPARE(QByteArray(buf), QByteArray("Label "));
    QCOMPARE(gui_get_window_text(nullptr, buf, sizeof buf), 0);
    // The buffer still held "Label " from the call before, so this shows that a null window also
    // empties it.
    QCOMPARE(buf[0], '\0');
}

// A property keeps a bare pointer under a name on one object. A name that was not set reads as
// null, and setting on a null object reports 0.
void TextConvTest::properties()
{
    QObject o;
    int value = 0;
    QVERIFY(gui_get_prop(&o, "button") == nullptr);
    QCOMPARE(gui_set_prop(&o, "button", &value), 1);
    QCOMPARE(gui_get_prop(&o, "button"), static_cast<void *>(&value));
    QVERIFY(gui_get_prop(&o, "edit") == nullptr);
    QCOMPARE(gui_set_prop(nullptr, "button", &value), 0);
}

void TextConvTest::clipboardRoundTrip()
{
    const QString text = QString::fromUtf8("summarize price mpg \xe2\x82\xac");
    QCOMPARE(gui_clipboard_set_text(text), 1);
    QCOMPARE(gui_clipboard_get_text(), text);
}

namespace {
QString box_title, box_text;
QString press_label;
// Runs in place of a user: it notes what the box shows, then presses the button whose text equals
// press_label exactly. If no text matches, nothing is pressed.
void press(QMessageBox *box)
{
    box_title = box->windowTitle();
    box_text = box->text();
    for (QAbstractButton *b : box->buttons())
        if (b->text() == press_label)
            ui_press_shown(b);
}
}  // namespace

void TextConvTest::plainMessageBox()
{
    // The button texts come from this folder, and press finds its button by text, so it is set
    // before the first box.
    qputenv("KORVA_HOME", KORVA_BUILD_DIR);
    gui_msgbox_hooks.run = press;
    press_label = QStringLiteral("No");
    // The result tells which button was pressed: No gives 7, and below Cancel gives 2 and OK gives
    // 1. A null title becomes "Korva".
    QCOMPARE(gui_message_box(nullptr, "Replace the data?", nullptr, 0x24), 7);
    QCOMPARE(box_title, QStringLiteral("Korva"));
    QCOMPARE(box_text, QStringLiteral("Replace the data?"));
    press_label = QStringLiteral("Cancel");
    QCOMPARE(gui_message_box(nullptr, "Go on?", nullptr, 1), 2);
    press_label = QStringLiteral("OK");
    QCOMPARE(gui_message_box(nullptr, "Done.", nullptr, 0x40), 1);
    // The hook is global. browseFolderKeepsItsPreset begins with a check that needs it unset.
    gui_msgbox_hooks.run = nullptr;
}

void TextConvTest::findExecutable()
{
    // A desktop whose default application for plain text is a test entry.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("config")) && QDir().mkpath(dir.filePath("data/applications")));
    auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir.filePath("config/mimeapps.list"), "[Default Applications]\ntext/plain=korvatest-editor.desktop\n");
    // The only Exec line stands in an action's group. A reader that took the first Exec it met
    // would answer /bin/false.
    write(dir.filePath("data/applications/korvatest-editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\n[Desktop Action x]\nExec=/bin/false\n");
    // The file has to exist, since a missing one is answered with 0 as the last check shows.
    write(dir.filePath("notes.txt"), "text\n");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    char result[260];
    // An entry without an Exec line in its main group names no program.
    QCOMPARE(gui_find_executable("notes.txt", dir.path().toUtf8().constData(), result), 0);
    QCOMPARE(result[0], '\0');
    write(dir.filePath("data/applications/korvatest-editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=cat %f\n");
    // The same entry was rewritten between the two calls, so the lookup has to read it afresh. The
    // bare "cat" comes back as its full path, without the %f argument.
    QCOMPARE(gui_find_executable("notes.txt", dir.path().toUtf8().constData(), result), 1);
    std::string cat;
    QVERIFY(plat_find_program("cat", cat));
    QCOMPARE(QByteArray(result), QByteArray(cat.c_str()));
    QCOMPARE(gui_find_executable(dir.filePath("notes.txt").toUtf8().constData(), nullptr, result), 1);
    QCOMPARE(gui_find_executable("missing.txt", dir.path().toUtf8().constData(), result), 0);
}

namespace {
// Answers the next folder dialog: records where it started, then chooses
// folder (empty: cancels).
QString dialog_started_at;
// Must be called before gui_browse_folder, which blocks: the timer fires inside the dialog's own
// event loop. It looks every 30 ms, up to 101 times or about three seconds, and then gives up. The
// folder is captured by value because the timer runs after this function has returned.
void answer_folder_dialog(const QString &folder, int tries = 100)
{
    QTimer::singleShot(30, [folder, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                // Read before setDirectory below moves the dialog elsewhere.
                dialog_started_at = d->directory().absolutePath();
                if (folder.isEmpty()) {
                    d->reject();
                } else {
                    d->setDirectory(folder);
                    if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        edit->setText(folder);
                    // accept is protected in QFileDialog, so it is called by name through the meta
                    // object.
                    QMetaObject::invokeMethod(d, "accept");
                }
                return;
            }
        if (tries > 0)
            answer_folder_dialog(folder, tries - 1);
    });
}
// Does nothing when run. What counts is that a hook is set, which lets the folder dialog open even
// offscreen.
void no_box(QMessageBox *) {}
}  // namespace

// The steps build on each other through the remembered folder: choosing b stores it, the next call
// starts there, and cancelling that call clears it. Their order matters.
void TextConvTest::browseFolderKeepsItsPreset()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("a")) && QDir().mkpath(dir.filePath("b")));
    // The paths are compared as plain strings, so links in the temporary path are resolved first.
    // canonicalFilePath returns an empty string for a folder that does not exist, hence mkpath
    // before it.
    const QString a = QFileInfo(dir.filePath("a")).canonicalFilePath();
    const QString b = QFileInfo(dir.filePath("b")).canonicalFilePath();
    // Nobody to answer (offscreen, no hook): empty, nothing shown.
    QCOMPARE(gui_browse_folder(QStringLiteral("Folder"), nullptr, QString()), QString());
    gui_msgbox_hooks.run = no_box;
    // The initial folder is where the dialog starts; the choice is kept.
    answer_folder_dialog(b);
    QCOMPARE(gui_browse_folder(QStringLiteral("Folder"), nullptr, a), b);
    QCOMPARE(dialog_started_at, a);
    QCOMPARE(gui_browse_folder_preset(), b);
    // Without an initial folder the last choice is the start.
    answer_folder_dialog(QString());
    QCOMPARE(gui_browse_folder(QStringLiteral("Folder"), nullptr, QString()), QString());
    QCOMPARE(dialog_started_at, b);
    // Cancelling emptied the preset: the next one starts at the current folder.
    QCOMPARE(gui_browse_folder_preset(), QString());
    answer_folder_dialog(QString());
    gui_browse_folder(QStringLiteral("Folder"), nullptr, QString());
    QCOMPARE(dialog_started_at, QDir::currentPath());
    gui_msgbox_hooks.run = nullptr;
}

// The folder comes back without its trailing slash, and a name without any slash has an empty
// folder. The paths are only text and need not exist.
void TextConvTest::pathDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("absolute") << "/home/me/data/auto.dta" << "/home/me/data";
    QTest::newRow("relative") << "sub/job.do" << "sub";
    QTest::newRow("plain name") << "job.do" << "";
    // The last slash decides, so the dot in the folder's name is not taken for the start of an
    // extension.
    QTest::newRow("dotted folder") << "/tmp/my.work/x" << "/tmp/my.work";
}

void TextConvTest::pathDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QCOMPARE(gui_path_directory(path), dir);
}

// In these rows a word belongs to one class at most: "recode" is variadic and therefore not a
// plain function. Case counts, so "ABS" is in none, and neither are operators or the empty word.
void TextConvTest::lexerWordClasses()
{
    const struct {
        const char *word;
        bool kavu, function, variadic, matrix;
    } rows[] = {
        {"abs", false, true, false, false},
        {"substr", false, true, false, false},
        {"+", false, false, false, false},
        {"==", false, false, false, false},
        {"recode", false, false, true, false},
        {"irecode", false, false, true, false},
        {"round", false, false, true, false},
        {"trace", false, false, false, true},
        {"issymmetric", false, false, false, true},
        {"diag0cnt", false, false, false, true},
        {"ABS", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const auto &r : rows) {
        // The word is passed as the message, so a failure names its row.
        QVERIFY2(gui_lexer_is_function(r.word) == r.function, r.word);
        QVERIFY2(gui_lexer_is_variadic_function(r.word) == r.variadic, r.word);
        QVERIFY2(gui_lexer_is_matrix_function(r.word) == r.matrix, r.word);
    }
    QVERIFY(gui_lexer_is_kavu_builtin("invsym"));
    QVERIFY(gui_lexer_is_kavu_builtin("rows"));
    QVERIFY(!gui_lexer_is_kavu_builtin("Invsym"));
    // "Binomial" is a built-in only up to version 10.
    interp.version = 900;
    QVERIFY(gui_lexer_is_kavu_builtin("Binomial"));
    interp.version = 1510;
    // The same word was accepted at 900 just above, so the answer must follow interp.version at
    // each call.
    QVERIFY(!gui_lexer_is_kavu_builtin("Binomial"));
    QVERIFY(!gui_lexer_is_kavu_builtin("nosuchbuiltin"));
    QVERIFY(!gui_lexer_is_kavu_builtin(nullptr));
}

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TextConvTest)
#include "text_conv_test.moc"
