// While a Viewer makes a page (a long file being viewed, the program
// handling the window's events meanwhile), the history commands of the
// page's context menu are ignored: a right click through the X server
// opens the menu during the page, its Back or Forward item is clicked,
// and once the page is done the history holds the pages it held, the new
// one on top, each with its own lines. A new tab asked for meanwhile is
// not opened either.
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "tests/qt/viewer/viewer_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/app/gui_pump.h"
#include "ui/textwin/text_window.h"

namespace {

bool page_holds(viewer_tw *w, const std::string &text)
{
    for (const std::string &l : viewer_page_lines(w))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The item of the open context menu by its caption, clicked while the
// page is still being made; what was seen, for the check.
struct menu_click {
    QString caption;
    bool menu_seen = false, running_then = false, clicked = false;
};

}  // namespace

class ViewerLinkRunningXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(viewer_test_start());
        // The kernel handles the windows' events while it works, as in the
        // program.
        gui_pump_install();
        std::ofstream big(viewer_test_folder() + "/big.txt");
        for (int i = 0; i < 400000; ++i) big << "line " << i << " of a long file to view\n";
    }
    void cleanupTestCase() { viewer_close_everything(); }

    void historyItemsDuringAPage_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("backs");
        // Back with pages behind; Forward with pages ahead (two Backs
        // from the third page, so that the new page leaves one ahead).
        QTest::newRow("back") << QStringLiteral("VIEWER_HISTORY_BACK") << 0;
        QTest::newRow("forward") << QStringLiteral("VIEWER_HISTORY_FORWARD") << 2;
    }

    void historyItemsDuringAPage()
    {
        QFETCH(QString, caption);
        QFETCH(int, backs);
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "t1", 12));
        auto *f = static_cast<ViewerFrame *>(w->frame);
        QVERIFY(f);
        f->resize(1200, 600);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTRY_VERIFY(f->command_field->isVisible());
        auto type_link = [&](const std::string &text) {
            ui_type_into(f->command_field, QString::fromStdString(text));
            QTest::keyClick(f->command_field, Qt::Key_Return);
        };
        for (const char *t : {"t2", "t3"}) {
            type_link(std::string("help ") + t);
            QTRY_VERIFY(page_holds(w, std::string("Topic ") + t));
        }
        for (int i = 0; i < backs; ++i) {
            QTRY_VERIFY(f->back->isEnabled());
            QVERIFY(ui_click_button_of(f->back));
        }
        const std::string shown = "Topic t" + std::to_string(3 - backs);
        QTRY_VERIFY(page_holds(w, shown));
        const int32_t before = w->history->current;

        auto *v = static_cast<ViewerView *>(w->view);
        menu_click seen;
        seen.caption = caption;
        // Once the page has begun, a right click on the page; its menu's
        // item is clicked as soon as the menu shows.
        QTimer::singleShot(0, v, [&] {
            if (ui_x_pointer_to(ui_x_screen_point(v->text, QPoint(200, 100))))
                ui_xdotool({QStringLiteral("click"), QStringLiteral("3")});
        });
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!m || seen.menu_seen) return;
            seen.menu_seen = true;
            seen.running_then = host_viewer_link_running();
            for (QAction *a : m->actions())
                if (ui_caption(a) == seen.caption) {
                    const QRect g = m->actionGeometry(a);
                    QTest::mouseMove(m, g.center());
                    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, g.center());
                    seen.clicked = true;
                }
            if (m->isVisible()) m->close();
        });
        poll.start();
        type_link("view " + viewer_test_folder() + "/big.txt");
        QTRY_VERIFY_WITH_TIMEOUT(page_holds(w, "line 399999 of a long file"), 60000);
        poll.stop();
        QVERIFY2(seen.menu_seen && seen.running_then, "the context menu opened while the page was being made");
        QVERIFY2(seen.clicked, "the history item was in the menu");
        // The click was ignored: the new page is on top of the page that
        // was on screen, which keeps its own lines.
        QCOMPARE(w->history->current, before + 1);
        QCOMPARE(w->history->last, w->history->current);
        QVERIFY(textidx_count(w->history->entries[before].store) < 10);
        // Back shows the page that was on screen, with its own lines.
        QTRY_VERIFY(f->back->isEnabled());
        QVERIFY(ui_click_button_of(f->back));
        QTRY_VERIFY(page_holds(w, shown));
        QVERIFY(!page_holds(w, "of a long file"));
        qt_keep_picture(f, "viewer_history_during_page_" + caption + ".png");
        viewer_close_everything();
    }

    // Ctrl+T during the page: no tab is added (the request is ignored as
    // the link executor ignores a second link), so no empty tab is left.
    void aNewTabDuringAPage()
    {
        // The long page is asked for by a link clicked on a help page.
        viewer_write("bigview.krhlp", "{kmcl}\nSee {view \"" + viewer_test_folder() + "/big.txt\":the long file}.\n");
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "bigview", 12));
        auto *f = static_cast<ViewerFrame *>(w->frame);
        QVERIFY(f);
        f->resize(1200, 600);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        auto *v = static_cast<ViewerView *>(w->view);
        const textwin *t = v->text->record();
        int row = -1, column = -1;
        const std::vector<std::string> lines = viewer_page_lines(w);
        for (size_t i = 0; i < lines.size() && row < 0; ++i)
            if (const size_t at = lines[i].find("the long file"); at != std::string::npos) {
                row = int(i) - w->top_line;
                column = int(at);
            }
        QVERIFY(row >= 0);
        // Ctrl+T once the page has begun.
        bool sent_while_running = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sent_while_running || !host_viewer_link_running()) return;
            sent_while_running = true;
            ui_xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")});
        });
        poll.start();
        QVERIFY(ui_x_click(v->text, QPoint(t->left_margin + (column + 2) * t->cell_width,
                                           t->top_margin + row * t->cell_height + t->cell_height / 2)));
        QTRY_VERIFY_WITH_TIMEOUT(page_holds(w, "line 399999 of a long file"), 60000);
        poll.stop();
        QTest::qWait(300);
        QVERIFY(sent_while_running);
        QCOMPARE(f->tabs->count(), 1);
        qt_keep_picture(f, "viewer_new_tab_during_page.png");
        viewer_close_everything();
    }
};

QTEST_MAIN(ViewerLinkRunningXvfbTest)
#include "viewer_link_running_xvfb_test.moc"
