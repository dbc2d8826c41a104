// The Review pane's Save All To, chosen as a user does under a window
// manager: lines typed into the Command window through the X server, a
// filter typed into the pane's filter box, the context menu opened with the
// right button and its item clicked, then the save dialog's file type
// picked from its list and a name typed. A name typed without an extension
// becomes a do-file whichever type is picked; the file holds the lines the
// filter lets through, each ending in CR LF.
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"

namespace {

CMainFrame *frame = nullptr;

int review_rows(CReviewView *pane) { return pane->report()->model()->rowCount(); }

}  // namespace

class ReviewSaveAllXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        for (const char *line : {"display 1", "scalar kept = 2", "display kept"})
            QVERIFY2(desktop_x_type_command(QString::fromLatin1(line)), line);
        auto *pane = frame->findChild<CReviewView *>();
        QVERIFY(pane && pane->isVisible());
        QTRY_COMPARE(review_rows(pane), 3);
        // Only the lines holding "kept" pass.
        QVERIFY(ui_x_click(pane->filter_box(), pane->filter_box()->rect().center()));
        QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                            QStringLiteral("kept")}));
        QTRY_COMPARE(review_rows(pane), 2);
    }

    void savedAsDoFile_data()
    {
        QTest::addColumn<QString>("type");   // the pattern of the type picked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("do-files, no extension") << "(*.do)" << "h1" << "h1.do";
        QTest::newRow("all files, no extension") << "(*)" << "h2" << "h2.do";
        QTest::newRow("all files, own extension") << "(*)" << "h3.txt" << "h3.txt";
    }

    void savedAsDoFile()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        auto *pane = frame->findChild<CReviewView *>();
        QTreeView *list = pane->report();

        bool typed_in = false;
        qt_when_modal([&](QWidget *w) {
            auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            int row = -1;
            for (int i = 0; types && i < types->count(); ++i)
                if (types->itemText(i).endsWith(type))
                    row = i;
            if (!name || row < 0 || !QTest::qWaitForWindowActive(w) || !ui_x_click(types, types->rect().center()) ||
                !QTest::qWaitFor([types] { return types->view()->isVisible(); }, 10000)) {
                w->close();
                return;
            }
            QAbstractItemView *v = types->view();
            ui_x_click(v->viewport(), v->visualRect(types->model()->index(row, 0)).center());
            QTest::qWaitFor([types] { return !types->view()->isVisible(); }, 10000);
            if (types->currentIndex() != row || !ui_x_click(name, name->rect().center()) ||
                !ui_x_keys({QStringLiteral("ctrl+a")}) ||
                !ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                             dir.filePath(typed)})) {
                w->close();
                return;
            }
            typed_in = name->text() == dir.filePath(typed);
            qt_keep_screen(w, QStringLiteral("review_save_all_dialog.png"));
            ui_x_keys({QStringLiteral("Return")});
        });

        // The menu runs its own loop: its item is clicked from inside it.
        bool clicked = false;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *item = menu ? ui_menu_entry(menu->actions(), QStringLiteral("Save All...")) : nullptr;
            if (!item || clicked)
                return;
            poll.stop();
            clicked = ui_x_click(menu, menu->actionGeometry(item).center());
        });
        poll.start();
        const QPoint at = list->visualRect(list->model()->index(0, REVIEW_COL_COMMAND)).center();
        QVERIFY(ui_x_pointer_to(ui_x_screen_point(list->viewport(), at)));
        QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
        poll.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && QFile::exists(dir.filePath(saved)), 20000);
        QVERIFY(typed_in);

        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("scalar kept = 2\r\ndisplay kept\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
    }
};

QTEST_MAIN(ReviewSaveAllXwmTest)
#include "review_save_all_xwm_test.moc"
