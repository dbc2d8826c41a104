// The Save dialog on a real X server: the dialog shows its filters, a name
// without an extension gets the chosen filter's, and the question before
// an existing file is replaced is the program's message box over the
// dialog, with No as its default. The windows are kept as pictures in the
// test's work folder (and in /tmp/shots when it exists).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_file_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

template <class T> void when_shown(std::function<void(T *)> step, int tries = 200)
{
    QTimer::singleShot(50, [step, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                step(t);
                return;
            }
        if (tries > 0)
            when_shown<T>(step, tries - 1);
    });
}

}  // namespace

class SaveDialogXvfbTest : public QObject {
    Q_OBJECT
private slots:
    // The installation (the buttons' texts) is the build folder's.
    void initTestCase() { qputenv("KORVA_HOME", KORVA_BUILD_DIR); }
    void replaceQuestionOverTheDialog();
};

void SaveDialogXvfbTest::replaceQuestionOverTheDialog()
{
    if (!gui_msgbox_can_show())
        QSKIP("no display to show the dialog on");
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("analysis.ado"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList filters_seen;
    QString question, default_label;
    bool default_is_no = false;
    when_shown<QFileDialog>([&](QFileDialog *d) {
        filters_seen = d->nameFilters();
        d->setDirectory(dir.path());
        d->selectNameFilter(filters_seen.value(1));
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("analysis"));
        QTest::qWait(200);
        qt_keep_picture(d, "save_dialog.png");
        when_shown<QMessageBox>([&](QMessageBox *box) {
            QTest::qWait(200);
            qt_keep_picture(box, "save_dialog_replace.png");
            question = box->text() + QLatin1Char('\n') + box->informativeText();
            QAbstractButton *def = box->defaultButton();
            default_is_no = def && def->property("korva_id").toInt() == GUI_MB_ID_NO;
            default_label = def ? def->text() : QString();
            for (QAbstractButton *b : box->buttons())
                if (b->property("korva_id").toInt() == GUI_MB_ID_YES)
                    ui_press_shown(b);
        });
        QMetaObject::invokeMethod(d, "accept");
    });
    QString out;
    QVERIFY(gui_save_file_dialog(&out, QStringLiteral("Save do-file"),
                                 QStringLiteral("Do-files (*.do);;Ado-files (*.ado)"), nullptr, 0, 1));
    QCOMPARE(filters_seen, (QStringList{"Do-files (*.do)", "Ado-files (*.ado)"}));
    QCOMPARE(out, dir.filePath("analysis.ado"));
    QVERIFY2(question.contains(QStringLiteral("analysis.ado already exists")), qPrintable(question));
    QVERIFY2(default_is_no, qPrintable(default_label));
    QCOMPARE(default_label, QStringLiteral("No"));
}

QTEST_MAIN(SaveDialogXvfbTest)
#include "save_dialog_xvfb_test.moc"
