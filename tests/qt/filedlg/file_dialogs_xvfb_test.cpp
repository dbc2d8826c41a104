// The save dialog on a real display: the file dialog opens in the folder
// where the last one ended, with the four dataset entries; a name typed
// into it under the second entry gives saveold with version(13); a
// cancelled one keeps the folder the user browsed to. A picture of the
// dialog is kept for a look. The suffix a typed name gets follows the
// filter entry only when the entry names one extension, and File Open shows
// its filter list with the all-program-files entry first.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <QtTest>

#include "kernel/interp/core/files/adopath.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/qt_test_util.h"

// Opens the real Qt file dialogs and drives each one from a callback handed to qt_when_modal. The
// callback has to be armed before the call that opens the dialog, because that call does not
// return until the dialog is closed. Inside it the test reads or operates the dialog and stores
// what it saw in locals captured by reference; most comparisons follow once the call has returned.
// The tests share the global dialog_folder, so those that depend on the starting folder set it
// first.
class FileDialogsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { sysdirs.base = KORVA_SOURCE_DIR "/ado/base/"; }

    void typedNameUnderTheSecondEntry()
    {
        QTemporaryDir dir;
        dialog_folder = dir.path().toStdString();
        QString seen_dir;
        QStringList seen_filters;
        qt_when_modal([&](QWidget *w) {
            QFileDialog *dlg = qobject_cast<QFileDialog *>(w);
            // A modal window of another kind is closed, so the blocked call returns and the
            // comparisons below fail instead of the test hanging.
            if (!dlg) {
                w->close();
                return;
            }
            seen_dir = dlg->directory().absolutePath();
            seen_filters = dlg->nameFilters();
            auto *types = dlg->findChild<QComboBox *>("fileTypeCombo");
            auto *name = dlg->findChild<QLineEdit *>("fileNameEdit");
            if (!types || !name) {
                dlg->reject();
                return;
            }
            // The combo box counts from 0, so index 1 is the second entry, the one that yields
            // version(13).
            types->setCurrentIndex(1);
            QTest::keyClicks(name, "results 13");
            QTest::qWait(100);
            const QPixmap shot = dlg->grab();
            const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
            shot.save(work + "/save_dialog.png");
            QDir().mkpath("/tmp/shots");
            shot.save("/tmp/shots/save_dialog.png");
            // Return accepts the dialog, so the picture has to be taken before it.
            QTest::keyClick(name, Qt::Key_Return);
        });
        std::string out;
        QVERIFY(file_save_dialog(nullptr, &out));
        QCOMPARE(seen_dir, QDir(dir.path()).absolutePath());
        QCOMPARE(seen_filters.size(), 4);
        // The name was typed without an extension, so "results 13" comes back as "results 13.dta".
        // The folder is new and holds no such file, hence no replace option.
        QCOMPARE(QString::fromStdString(out),
                 QString("saveold `\"%1/results 13.dta\"', version(13)").arg(QDir(dir.path()).absolutePath()));
    }

    void cancelledKeepsTheBrowsedFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("deeper");
        dialog_folder = dir.path().toStdString();
        qt_when_modal([&](QWidget *w) {
            QFileDialog *dlg = qobject_cast<QFileDialog *>(w);
            if (!dlg) {
                w->close();
                return;
            }
            // The dialog moves to the subfolder before it is rejected, so dialog_folder can only
            // end there if a cancelled dialog reports its folder too.
            dlg->setDirectory(dir.path() + "/deeper");
            dlg->reject();
        });
        const QString before = QDir::currentPath();
        win_do_dialog();
        QCOMPARE(QString::fromStdString(dialog_folder), QDir(dir.path() + "/deeper").absolutePath());
        // Browsing must not change the working directory of the process.
        QCOMPARE(QDir::currentPath(), before);
    }

    void suffixFollowsAOneExtensionEntry()
    {
        file_dialog_request r;
        r.save = true;
        r.title = "Save As";
        r.filters = {"Korva Dataset (*.dta)", "Do-files (*.do *.ado)", "All Files (*.*)"};
        QStringList suffixes;
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            QVERIFY(d);
            suffixes << d->defaultSuffix();
            for (int i = 1; i < 3; ++i) {
                d->selectNameFilter(QString::fromStdString(r.filters[(size_t)i]));
                // Qt emits filterSelected for a user's choice, not for selectNameFilter, so the
                // signal is sent by hand.
                emit d->filterSelected(QString::fromStdString(r.filters[(size_t)i]));
                suffixes << d->defaultSuffix();
            }
            d->reject();
        });
        file_dialog_answer a;
        file_dialog_show(r, &a);
        QVERIFY(!a.accepted);
        // "*.dta" gives dta; "*.do *.ado" names two extensions and "*.*" none in particular, so
        // both leave the suffix empty.
        QCOMPARE(suffixes, (QStringList{"dta", "", ""}));
    }

    void fileOpenShowsItsFilters()
    {
        QStringList filters;
        // Starts non-empty so that the check for an empty suffix cannot pass unless the callback
        // ran.
        QString suffix = "unset";
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            QVERIFY(d);
            filters = d->nameFilters();
            suffix = d->defaultSuffix();
            qt_keep_picture(d, QStringLiteral("file_open_dialog.png"));
            d->reject();
        });
        gui_file_open(nullptr);
        QCOMPARE(filters.size(), 11);
        QVERIFY(filters.front().startsWith(QString::fromStdString(gui_msgbox_text("FILE_TYPE_ALL_KORVA_FILES"))));
        QCOMPARE(suffix, QString());
        // A rejected dialog must leave no command in the key queue.
        QCOMPARE(qt_keys_drained(), std::string());
    }
};

QTEST_MAIN(FileDialogsXvfbTest)
#include "file_dialogs_xvfb_test.moc"
