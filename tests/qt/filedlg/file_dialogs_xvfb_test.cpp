// The save dialog on a real display: the file dialog opens in the folder
// where the last one ended, with the four dataset entries; a name typed
// into it under the second entry gives saveold with version(13); a
// cancelled one keeps the folder the user browsed to. A picture of the
// dialog is kept for a look.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <QtTest>

#include "kernel/interp/core/files/adopath.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// Runs act on the modal window once it is up (polled, so a slow start does
// not leave the modal loop waiting for nobody).
void when_modal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

}  // namespace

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
        when_modal([&](QWidget *w) {
            QFileDialog *dlg = qobject_cast<QFileDialog *>(w);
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
            types->setCurrentIndex(1);
            QTest::keyClicks(name, "results 13");
            QTest::qWait(100);
            const QPixmap shot = dlg->grab();
            const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
            shot.save(work + "/save_dialog.png");
            QDir().mkpath("/tmp/shots");
            shot.save("/tmp/shots/save_dialog.png");
            QTest::keyClick(name, Qt::Key_Return);
        });
        std::string out;
        QVERIFY(file_save_dialog(nullptr, &out));
        QCOMPARE(seen_dir, QDir(dir.path()).absolutePath());
        QCOMPARE(seen_filters.size(), 4);
        QCOMPARE(QString::fromStdString(out),
                 QString("saveold `\"%1/results 13.dta\"', version(13)").arg(QDir(dir.path()).absolutePath()));
    }

    void cancelledKeepsTheBrowsedFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("deeper");
        dialog_folder = dir.path().toStdString();
        when_modal([&](QWidget *w) {
            QFileDialog *dlg = qobject_cast<QFileDialog *>(w);
            if (!dlg) {
                w->close();
                return;
            }
            dlg->setDirectory(dir.path() + "/deeper");
            dlg->reject();
        });
        const QString before = QDir::currentPath();
        win_do_dialog();
        QCOMPARE(QString::fromStdString(dialog_folder), QDir(dir.path() + "/deeper").absolutePath());
        QCOMPARE(QDir::currentPath(), before);
    }
};

QTEST_MAIN(FileDialogsXvfbTest)
#include "file_dialogs_xvfb_test.moc"
