// The main window's File Open, reached with Ctrl+O or its menu item and
// answered in the file dialog as a user answers it (a name typed into its
// file-name field and Return, or Cancel after browsing elsewhere): the
// chooser comes up once, the file is opened by its kind, an extension in
// capitals or without a kind as a dataset; the list of file types starts
// with the program's own files; the folder that was current before the
// dialog is current after it.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "include/korva/host/files.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

CMainFrame *frame = nullptr;

void touch(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

QString current_folder()
{
    char cwd[HOST_PATH_MAX];
    return host_file_getcwd(cwd) ? QString::fromUtf8(cwd) : QString();
}

// Types the text into the dialog's file-name field and presses Return; a
// folder's name takes one Return (the dialog goes there and stays up), a
// file's name as many as the dialog needs to take it.
void type_name(QFileDialog *d, const QString &text, bool folder = false)
{
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    if (folder)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        ui_file_name_enter(d, edit);
}

}  // namespace

class FileOpenXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void answeredInTheDialog();
};

void FileOpenXvfbTest::answeredInTheDialog()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/files here"), other = tmp.path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir().mkpath(other));
    for (const char *n : {"DATA.DTA", "notes.xyz", "fig.gph", "run.do"})
        touch(dir + "/" + n);
    const QString before = current_folder();
    QVERIFY(!before.isEmpty());
    const QString all_files = gui_text_ui_ex("FILE_TYPE_ALL_KORVA_FILES");

    // (what is typed into the file-name field; what the window did; empty
    // typed: Cancel pressed after going to another folder)
    const std::vector<std::pair<QString, QString>> rows = {
        {dir + "/DATA.DTA", "keys use \"" + dir + "/DATA.DTA\"<cr>"},
        {dir + "/notes.xyz", "keys use \"" + dir + "/notes.xyz\"<cr>"},
        {dir + "/fig.gph", "keys graph use `\"" + dir + "/fig.gph\"'<cr>"},
        {dir + "/run.do", "window CDoEditor: Do-file Editor - run.do"},
        {QString(), ""},
    };
    QStringList failures;
    for (const auto &[typed, expected] : rows) {
        QString first_filter, title;
        bool answered = false;
        desktop_effect e = desktop_observe(
            [&, first = &typed == &rows.front().first] {
                // The first time Ctrl+O where the keyboard is (the Command
                // window), then File > Open... clicked.
                if (first) {
                    QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
                    QTest::keyClick(at, Qt::Key_O, Qt::ControlModifier);
                } else if (!ui_click_menu_path(frame->menuBar(), {"File", "Open..."})) {
                    failures << QStringLiteral("File > Open... could not be clicked");
                }
            },
            [&](QWidget *w) {
                auto *d = qobject_cast<QFileDialog *>(w);
                if (!d) {
                    w->close();
                    return;
                }
                title = d->windowTitle();
                first_filter = d->selectedNameFilter();
                if (typed.isEmpty()) {
                    type_name(d, other, true);   // the dialog goes to the folder
                    QTest::qWaitFor([&] { return d->directory().absolutePath() == QDir(other).absolutePath(); }, 20000);
                    // Cancel clicked, as the user leaves the dialog.
                    if (auto *box = d->findChild<QDialogButtonBox *>(); box && d->isVisible())
                        if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
                            ui_click_button(cancel);
                } else {
                    type_name(d, typed);
                }
                answered = true;
            },
            [&](const desktop_effect &e) {
                return answered && (expected.isEmpty() || !e.keys.empty() || !e.windows.isEmpty());
            });
        const QString did = e.text();
        desktop_close_opened(e);
        const QString row = typed.isEmpty() ? QStringLiteral("Cancel after browsing") : QFileInfo(typed).fileName();
        if (!answered)
            failures << row + QStringLiteral(": no file dialog came up (%1)").arg(did);
        if (!first_filter.startsWith(all_files))
            failures << row + QStringLiteral(": the first file type shown is \"%1\"").arg(first_filter);
        // What the act did, past the file dialog that came and went.
        QString rest = did;
        rest.remove(QRegularExpression(QStringLiteral("^modal [^|]*(\\| )?")));
        rest.remove(QRegularExpression(QStringLiteral(" ?\\| focus .*$")));
        if (expected.isEmpty() ? !rest.isEmpty() : !rest.startsWith(expected))
            failures << row + QStringLiteral(": %1").arg(did);
        if (current_folder() != before)
            failures << row + QStringLiteral(": the current folder is %1").arg(current_folder());
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(FileOpenXvfbTest)
#include "file_open_xvfb_test.moc"
