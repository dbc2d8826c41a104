// Saving do-file editor documents as a user does, in the program as
// korva-gui sets itself up, on a real X server: Ctrl+S on a typed
// document, the save dialog filled in with the keyboard and its file-type
// list; the replace question for a name that exists, the close question
// of a changed document; the file on disk and the tab afterwards.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;
CDoEditor *editor = nullptr;

// Answers the modal windows that come up, in turn, each by the next step;
// what each window was is noted ("save dialog", "question: TEXT").
struct modal_script {
    std::deque<std::function<void(QWidget *)>> steps;
    QStringList seen;
    QTimer timer;
    QWidget *last = nullptr;
    explicit modal_script(std::initializer_list<std::function<void(QWidget *)>> s) : steps(s)
    {
        timer.setInterval(40);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == last)
                return;
            last = w;
            if (qobject_cast<QFileDialog *>(w))
                seen << QStringLiteral("save dialog");
            else if (auto *b = qobject_cast<QMessageBox *>(w))
                seen << QStringLiteral("question: ") + b->text();
            else
                seen << QString::fromLatin1(w->metaObject()->className());
            if (steps.empty()) {
                w->close();
                return;
            }
            auto step = steps.front();
            steps.pop_front();
            QPointer<QWidget> guard(w);
            QTimer::singleShot(30, w, [guard, step] {
                if (guard)
                    step(guard);
            });
        });
        timer.start();
    }
};

// Steps of the script.
std::function<void(QWidget *)> save_as(const QString &name, int filter)
{
    return [name, filter](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        if (!d)
            return;
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // The file type picked with the arrow keys in its list box.
        for (int n = 0; types && filter >= 0 && types->currentIndex() != filter && n < 20; ++n)
            QTest::keyClick(types, types->currentIndex() < filter ? Qt::Key_Down : Qt::Key_Up);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field)
            return;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, name);
        ui_file_name_enter(d, field);
    };
}
std::function<void(QWidget *)> press(const QString &button)
{
    return [button](QWidget *w) {
        if (auto *b = qobject_cast<QMessageBox *>(w))
            for (QAbstractButton *x : b->buttons())
                if (x->text().remove(QLatin1Char('&')) == button) {
                    ui_press_shown(x);
                    return;
                }
        w->close();
    };
}
std::function<void(QWidget *)> escape()
{
    return [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); };
}

// A new document of the editor with the text typed into it.
DoEditView *typed_document(const QString &text)
{
    editor->activateWindow();
    if (!QTest::qWaitFor([] { return editor->isActiveWindow(); }, 20000))
        return nullptr;
    QTest::keyClick(editor->ActiveView(), Qt::Key_N, Qt::ControlModifier);
    DoEditView *v = editor->ActiveView();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 6));
    QTest::keyClicks(v, text);
    QTest::keyClick(v, Qt::Key_Escape);
    return v;
}

}  // namespace

class DoeditSaveXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(doedit_session_start(work, frame));
        qt_keys_drained();
        qt_run_typed("doedit");
        QVERIFY(!CDoEditor::Frames().empty());
        editor = CDoEditor::Frames().front();
    }
    void cleanupTestCase()
    {
        if (editor)
            qt_keep_picture(editor, QStringLiteral("doedit_save.png"));
        delete work;
    }

    // Ctrl+S on an untitled document: the dialog; a name without an
    // extension under the ado-file type gets ".ado"; the last line gets its
    // line end in the file only.
    void firstSaveTakesTheFilterExtension()
    {
        DoEditView *v = typed_document(QStringLiteral("x"));
        QVERIFY(v);
        modal_script script{save_as(work->filePath(QStringLiteral("first")), 1)};
        QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
        const QString path = work->filePath(QStringLiteral("first.ado"));
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(script.seen, QStringList{QStringLiteral("save dialog")});
        QTRY_COMPARE(v->Document()->PathName(), path);
        QCOMPARE(qt_read_file(path), QByteArray("x\r\n"));
        QCOMPARE(QString::fromStdString(v->AllText()), QStringLiteral("x"));
        QVERIFY(!v->Document()->IsModified());
        QCOMPARE(editor->tabClient()->tabText(editor->tabClient()->currentIndex()), QStringLiteral("first.ado"));
    }

    // A name that exists: the replace question; No asks for a name again,
    // Escape there leaves the document untitled and changed and the file
    // as it was; Yes replaces it.
    void existingNameIsAskedAbout()
    {
        DoEditView *v = typed_document(QStringLiteral("y"));
        QVERIFY(v);
        const QString path = work->filePath(QStringLiteral("first.ado"));
        const QString question =
            gui_format_ui_ex("MSGBOX_FILE_ALREADY_EXISTS_CONFIRM_REPLACE_FMT", "%s", path.toUtf8().constData());
        {
            modal_script script{save_as(path, 1), press(gui_text_ui_ex("BTN_NO").remove(QLatin1Char('&'))), escape()};
            QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
            QTRY_COMPARE(script.seen.size(), 3);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(script.seen, (QStringList{"save dialog", "question: " + question, "save dialog"}));
        }
        QVERIFY(v->Document()->PathName().isEmpty());
        QVERIFY(v->Document()->IsModified());
        QCOMPARE(qt_read_file(path), QByteArray("x\r\n"));
        {
            modal_script script{save_as(path, 1), press(gui_text_ui_ex("BTN_YES").remove(QLatin1Char('&')))};
            QTest::keyClick(v, Qt::Key_S, Qt::ControlModifier);
            QTRY_COMPARE(qt_read_file(path), QByteArray("y\r\n"));
            QCOMPARE(script.seen, (QStringList{"save dialog", "question: " + question}));
        }
        QTRY_COMPARE(v->Document()->PathName(), path);
        QVERIFY(!v->Document()->IsModified());
    }

    // The tab's close button on a changed document: the question names it;
    // Cancel keeps it; Save with its name dialog cancelled keeps it too;
    // Don't Save closes it and leaves the file alone.
    void closingAChangedDocumentAsks()
    {
        DoEditView *v = typed_document(QStringLiteral("z"));
        QVERIFY(v);
        QPointer<DoEditView> guard(v);
        const QString title = QString(v->Document()->Title()).remove(QLatin1Char('*'));
        const QString question =
            gui_format_ui_ex("MSGBOX_CONFIRM_SAVE_CHANGES_FMT", "%s", title.toUtf8().constData());
        const auto click_close = [&] {
            QTabBar *bar = editor->tabClient()->tabBar();
            const int i = editor->tabClient()->indexOf(v);
            QWidget *b = bar->tabButton(i, QTabBar::RightSide);
            if (!b)
                b = bar->tabButton(i, QTabBar::LeftSide);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        };
        const int tabs = editor->ChildCount();
        const QString save = gui_text_ui_ex("BTN_SAVE").remove(QLatin1Char('&'));
        const QString dont = gui_text_ui_ex("BTN_DONT_SAVE").remove(QLatin1Char('&'));
        const QString cancel = gui_text_ui_ex("BTN_CANCEL").remove(QLatin1Char('&'));
        {
            modal_script script{press(cancel)};
            click_close();
            QTRY_COMPARE(script.seen.size(), 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(script.seen, QStringList{"question: " + question});
        }
        QVERIFY(guard);
        QCOMPARE(editor->ChildCount(), tabs);
        {
            modal_script script{press(save), escape()};
            click_close();
            QTRY_COMPARE(script.seen.size(), 2);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(script.seen, (QStringList{"question: " + question, "save dialog"}));
        }
        QVERIFY(guard);
        QCOMPARE(editor->ChildCount(), tabs);
        {
            modal_script script{press(dont)};
            click_close();
            QTRY_VERIFY(!guard || editor->ChildCount() == tabs - 1);
            QCOMPARE(script.seen, QStringList{"question: " + question});
        }
        QTRY_COMPARE(editor->ChildCount(), tabs - 1);
    }
};

QTEST_MAIN(DoeditSaveXvfbTest)
#include "doedit_save_xvfb_test.moc"
