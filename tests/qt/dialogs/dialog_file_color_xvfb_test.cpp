// A dialog on a real X server with file fields (one file, several files, a
// folder) and colour swatches, driven by commands, typed keys and the real
// file and colour choosers, checked in the widget tree, in the kernel's
// working directory and in a picture of the window.
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>

#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/controls/dlg_color.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/java/file_chooser_request.h"
#include "platform/paths.h"
#include "tests/qt/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_choosers.h"
#include "ui/mainframe/main_windows.h"

// Qt after the kernel headers: its "slots" macro would break them.
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

using F = dialog_fixture;

// Acts on the next modal chooser of type T once it is up: what the user
// does in it (given the chooser), then the chooser ends. Records whether
// one came.
template <class T>
struct answer_next {
    std::shared_ptr<bool> came = std::make_shared<bool>(false);
    std::shared_ptr<bool> active = std::make_shared<bool>(true);
    explicit answer_next(std::function<void(T *)> act)
    {
        auto flag = came;
        auto on = active;
        // The pending timer holds the poll; the poll holds itself only
        // weakly, so that it goes once no timer is left.
        auto poll = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = poll;
        *poll = [flag, on, act, self](int left) {
            if (!*on)
                return;
            if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
                *flag = true;
                // A message box the chooser raises over itself (a name it
                // cannot find) is closed, and then a chooser the action
                // left open, so that a failing test does not hang.
                QPointer<QDialog> left_open(d);
                QTimer::singleShot(3000, [left_open] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                        qWarning("the chooser raised a message box: %s", qPrintable(box->text()));
                        box->reject();
                    }
                    if (left_open && left_open->isVisible())
                        left_open->reject();
                });
                act(d);
                return;
            }
            if (left > 0)
                if (auto again = self.lock())
                    QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
        };
        QTimer::singleShot(20, [poll] { (*poll)(150); });
    }
    ~answer_next() { *active = false; }
    answer_next(const answer_next &) = delete;
    answer_next &operator=(const answer_next &) = delete;
    bool seen() const { return *came; }
};

// Names typed into a file chooser's name field (replacing the name it
// opened with), as a user picks one or several.
void type_names(QFileDialog *d, const QString &names)
{
    if (auto *e = d->findChild<QLineEdit *>("fileNameEdit"))
        e->setText(names);
}

std::string cwd_now()
{
    std::string d;
    plat_getcwd(d);
    return d;
}

}  // namespace

class DialogFileColorXvfbTest : public QObject {
    Q_OBJECT
    QString files;   // a folder of files to choose from
private slots:
    void initTestCase()
    {
        QVERIFY(F::start());
        // The interface texts the choosers use, from the shipped file.
        QVERIFY(QFile::copy(KORVA_SOURCE_DIR "/ado/base/resource/ui_ex.resource",
                            QString::fromStdString(F::dir) + "/ui_ex.resource"));
        l10n_cache_clear();
        files = QString::fromStdString(F::dir) + "/files";
        QVERIFY(QDir().mkpath(files + "/sub"));
        for (const char *n : {"a.dta", "b.do", "two words.txt"}) {
            QFile f(files + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    void cleanupTestCase() { F::close_down(); }

    void fileFieldLayoutTypingAndChooser()
    {
        F::write("fl", "VERSION 14.0\nPOSITION . . 330 200\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Files\")\nBEGIN\n"
                       "  FILE f 10 10 200 ., label(\"Browse...\") onchange(program changed)\n"
                       "  BROWSE m 10 40 300 ., label(\"Several...\") multiselect buttonwidth(100)\n"
                       "  BROWSE d 10 70 300 ., label(\"Folder...\") directory save\n"
                       "END\nPROGRAM changed\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show fl"), 0);
        QWidget *w = F::window("fl_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *field = qobject_cast<QLineEdit *>(F::widget("fl_dlg.main.f", "cwnd2"));
        auto *button = qobject_cast<QPushButton *>(F::widget("fl_dlg.main.f"));
        QVERIFY(field && button);
        QCOMPARE(button->text(), QStringLiteral("Browse..."));
        // The button 80 units wide at the field's right edge, one pixel
        // apart, a unit higher and two units taller (factors of the screen).
        const double ax = std::max(1.0, dlg_screen_scale(1)), ay = std::max(1.0, dlg_screen_scale(0));
        QCOMPARE(button->width(), (int)(80 * ax));
        QCOMPARE(field->width(), (int)(200 * ax) - (int)(80 * ax) - 1);
        QCOMPARE(button->x(), field->x() + field->width() + 1);
        QCOMPARE(button->y(), (int)(9 * ay));
        QCOMPARE(field->height(), (int)(20 * ay));
        QCOMPARE(button->height(), (int)(22 * ay));
        QCOMPARE(qobject_cast<QPushButton *>(F::widget("fl_dlg.main.m"))->width(), (int)(100 * ax));
        // Typing stores each text and runs onchange; leaving the field
        // records the caret.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        F::runs.clear();
        QTest::keyClicks(field, "abc");
        QCOMPARE(F::str("fl_dlg.main.f.value"), std::string("abc"));
        QCOMPARE(F::runs.size(), size_t(3));
        field->setCursorPosition(1);
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(F::num("fl_dlg.main.f.iStart"), 1.0);
        QCOMPARE(F::num("fl_dlg.main.f.iEnd"), 1.0);
        QTest::keyClick(button, Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(field->hasFocus());
        // setvalue and insert: the field follows, no onchange.
        F::runs.clear();
        QCOMPARE(F::run(".fl_dlg.main.f.setvalue xyz"), 0);
        QCOMPARE(field->text(), QStringLiteral("xyz"));
        QVERIFY(F::runs.empty());
        // The chooser: five default types, all files first; the file chosen
        // becomes the value; the kernel's directory stays.
        const std::string before = cwd_now();
        QStringList offered;
        answer_next<QFileDialog> pick([&](QFileDialog *d) {
            offered = d->nameFilters();
            F::show_folder(d, files);
            type_names(d, "a.dta");
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(pick.seen());
        QCOMPARE(offered.size(), 5);
        QCOMPARE(offered.front(), QStringLiteral("All Files (*.*)"));
        QVERIFY(offered.contains(QStringLiteral("Korva Dataset (*.dta)")));
        QCOMPARE(F::str("fl_dlg.main.f.value"), (files + "/a.dta").toStdString());
        QCOMPARE(field->text(), files + "/a.dta");
        QCOMPARE(dlg_browse.last_browse_dir, (files + "/a.dta").toStdString());
        QCOMPARE(cwd_now(), before);
        // A filter set with a resource reference is the one offered.
        std::ofstream(F::dir + "/dlg.resource") << "BROWSE_TEST_FILTER = Do-files|*.do|Data|*.dta|\n";
        l10n_cache_clear();
        QCOMPARE(F::run(".fl_dlg.main.f.setfilter resource BROWSE_TEST_FILTER"), 0);
        answer_next<QFileDialog> filt([&](QFileDialog *d) {
            offered = d->nameFilters();
            d->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(filt.seen());
        QCOMPARE(offered, QStringList({"Do-files (*.do)", "Data (*.dta)"}));
        QCOMPARE(F::str("fl_dlg.main.f.value"), (files + "/a.dta").toStdString());   // cancelled: kept

        // Several files: each quoted.
        auto *several = qobject_cast<QPushButton *>(F::widget("fl_dlg.main.m"));
        answer_next<QFileDialog> many([&](QFileDialog *d) {
            QCOMPARE(d->fileMode(), QFileDialog::ExistingFiles);
            F::show_folder(d, files);
            type_names(d, "\"b.do\" \"two words.txt\"");
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(several, Qt::LeftButton);
        QVERIFY(many.seen());
        QCOMPARE(QString::fromStdString(F::str("fl_dlg.main.m.value")),
                 "\"" + files + "/b.do\" \"" + files + "/two words.txt\"");
        QCOMPARE(dlg_browse.last_browse_dir, files.toStdString());

        // directory: the folder chooser, though save is set too.
        auto *folder = qobject_cast<QPushButton *>(F::widget("fl_dlg.main.d"));
        answer_next<QFileDialog> dir([&](QFileDialog *d) {
            QCOMPARE(d->fileMode(), QFileDialog::Directory);
            QVERIFY(d->testOption(QFileDialog::ShowDirsOnly));
            QCOMPARE(d->directory().absolutePath(), QString::fromStdString(cwd_now()));
            F::show_folder(d, files + "/sub");
            type_names(d, "");
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(folder, Qt::LeftButton);
        QVERIFY(dir.seen());
        QCOMPARE(QString::fromStdString(F::str("fl_dlg.main.d.value")), files + "/sub");
        QCOMPARE(cwd_now(), before);
        qt_keep_picture(w, "dialog_file_fields.png");
        F::run("_dialog discard");
        l10n_cache_clear();
    }

    void standAloneChooserForTheJavaBridge()
    {
        auto req = std::make_unique<file_chooser_request>();
        std::snprintf(req->initial_dir, sizeof req->initial_dir, "%s", files.toStdString().c_str());
        req->multiselect = 1;
        QString title;
        answer_next<QFileDialog> pick([&](QFileDialog *d) {
            title = d->windowTitle();
            F::show_folder(d, files);
            type_names(d, "\"a.dta\" \"b.do\"");
            static_cast<QDialog *>(d)->accept();
        });
        QVERIFY(main_java_file_chooser(req.get()));
        QVERIFY(pick.seen());
        QCOMPARE(title, QStringLiteral("Open"));
        QCOMPARE(req->count, 2);
        QCOMPARE(QString::fromUtf8(req->results[0]), files + "/a.dta");
        QCOMPARE(QString::fromUtf8(req->results[1]), files + "/b.do");
    }

    void colourSwatches()
    {
        F::write("cl", "VERSION 14.0\nPOSITION . . 200 120\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Colours\")\nBEGIN\n"
                       "  COLOR red 10 10 60 ., default(\"255 0 0\") onchange(program picked)\n"
                       "  COLOR bad 10 40 60 ., default(\"0 0 255\") onchange(program picked)\n"
                       "END\nPROGRAM picked\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show cl"), 0);
        QWidget *w = F::window("cl_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget *red = F::widget("cl_dlg.main.red");
        QWidget *bad = F::widget("cl_dlg.main.bad");
        QVERIFY(qobject_cast<DialogSwatch *>(red) && qobject_cast<DialogSwatch *>(bad));
        QCOMPARE(red->height(), (int)(22 * std::max(1.0, dlg_screen_scale(0))));
        // A value of two numbers (set as a member, as class code may).
        QCOMPARE(dlg_set_string(F::obj("cl_dlg.main.bad"), "value", "255 0"), 0);
        bad->update();
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_colours.png");
        // Pure red inside the frame; the bad value shows the frame only
        // (the inside is the dialog's background, not red).
        const QImage a = red->grab().toImage();
        const QRect in = QRect(QPoint(0, 0), red->size()).adjusted(2, 2, -3, -3);
        int pure = 0, total = 0;
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x) {
                ++total;
                pure += QColor(a.pixel(x, y)) == QColor(255, 0, 0) ? 1 : 0;
            }
        QCOMPARE(pure, total);
        // Inside the bad swatch's frame: the same colour as the page beside it.
        auto page_colour_beside = [&](QWidget *x) {
            const QImage shot = w->grab().toImage();
            const QPoint at = x->mapTo(w, QPoint(x->width() + 6, x->height() / 2));
            return QColor(shot.pixel(at));
        };
        auto centre = [](QWidget *x) { return QColor(x->grab().toImage().pixel(x->width() / 2, x->height() / 2)); };
        QVERIFY(centre(bad) != QColor(255, 0, 0));
        QCOMPARE(centre(bad), page_colour_beside(bad));
        // "255 0": a click opens no chooser.
        {
            answer_next<QColorDialog> none([](QColorDialog *d) { d->reject(); });
            QTest::mouseClick(bad, Qt::LeftButton);
            QTest::qWait(400);
            QVERIFY(!none.seen());
        }
        // A click on the red swatch: the chooser starts at red; the colour
        // picked is stored and painted, the action runs.
        F::runs.clear();
        QColor started;
        answer_next<QColorDialog> choose([&](QColorDialog *d) {
            started = d->currentColor();
            d->setCurrentColor(QColor(0, 128, 255));
            static_cast<QDialog *>(d)->accept();
        });
        QTest::mouseClick(red, Qt::LeftButton);
        QVERIFY(choose.seen());
        QCOMPARE(started, QColor(255, 0, 0));
        QCOMPARE(F::str("cl_dlg.main.red.value"), std::string("0 128 255"));
        QCOMPARE(F::runs, std::vector<std::string>{"picked"});
        QCOMPARE(centre(red), QColor(0, 128, 255));
        // setvalue with numbers and with a quoted text; 300 is stored as
        // it is and shows the frame only.
        QCOMPARE(F::run(".cl_dlg.main.red.setvalue 0 128 255"), 0);
        QCOMPARE(F::str("cl_dlg.main.red.value"), std::string("0 128 255"));
        QCOMPARE(F::run(".cl_dlg.main.red.setvalue \"10 20 30\""), 0);
        QCOMPARE(F::str("cl_dlg.main.red.value"), std::string("10 20 30"));
        QCOMPARE(centre(red), QColor(10, 20, 30));
        QCOMPARE(F::run(".cl_dlg.main.red.setvalue 300 0 0"), 0);
        QCOMPARE(F::str("cl_dlg.main.red.value"), std::string("300 0 0"));
        QCOMPARE(centre(red), page_colour_beside(red));
        F::run("_dialog discard");
    }
};

QTEST_MAIN(DialogFileColorXvfbTest)
#include "dialog_file_color_xvfb_test.moc"
