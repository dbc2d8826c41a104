// The Viewer's new pages as a user asks for them: Ctrl+T and Ctrl+N on the
// page, File > New Tab and File > New Window from the menu bar, and the
// view bar's Open New Tab button all show the help topic "advice" (its own
// page, not a search for a topic of another name).
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "tests/qt/viewer/viewer_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/textwin/text_window.h"

namespace {

std::vector<ViewerFrame *> shown_frames()
{
    std::vector<ViewerFrame *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<ViewerFrame *>(w); f && f->isVisible()) out.push_back(f);
    return out;
}

bool page_holds(viewer_tw *w, const std::string &text)
{
    for (const std::string &l : viewer_page_lines(w))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

class ViewerNewPagesXvfbTest : public QObject {
    Q_OBJECT

    ViewerFrame *frame = nullptr;

    // A Viewer frame on one page, active, its page holding the focus.
    TextWindow *start_page()
    {
        viewer_tw *w = textwin_new_viewer();
        if (!viewer_open_topic(w, "t1", 12)) return nullptr;
        frame = static_cast<ViewerFrame *>(w->frame);
        frame->resize(700, 420);
        frame->show();
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        if (!QTest::qWaitForWindowActive(frame)) return nullptr;
        TextWindow *t = frame->active_view()->text;
        t->setFocus();
        return t;
    }

    // The page that the step opened: the active record of the frame that
    // shows it, which must be a new tab of this frame or a new frame.
    void check_advice(int tabs_before, size_t frames_before, bool new_frame)
    {
        const auto frames = shown_frames();
        if (new_frame) {
            QTRY_COMPARE_WITH_TIMEOUT(shown_frames().size(), frames_before + 1, 20000);
            QCOMPARE(frame->tabs->count(), tabs_before);
            viewer_tw *a = viewer_active_record();
            QVERIFY(a);
            QVERIFY(a->frame != frame);
            QCOMPARE(a->title, std::string("help advice"));
            QVERIFY2(page_holds(a, "The advice page."), a->title.c_str());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(frame->tabs->count(), tabs_before + 1, 20000);
            QCOMPARE(frames.size(), frames_before);
            viewer_tw *a = frame->active_record();
            QVERIFY(a);
            QCOMPARE(a->title, std::string("help advice"));
            QVERIFY2(page_holds(a, "The advice page."), a->title.c_str());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(viewer_test_start());
        viewer_write("advice.krhlp", "{kmcl}\nThe advice page.\n");
        ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", 1);
    }
    void cleanup()
    {
        viewer_close_everything();
        frame = nullptr;
    }

    void keysOnThePage()
    {
        const struct {
            Qt::Key key;
            bool new_frame;
        } cases[] = {{Qt::Key_T, false}, {Qt::Key_N, true}};
        for (const auto &c : cases) {
            TextWindow *t = start_page();
            QVERIFY(t);
            const int tabs = frame->tabs->count();
            const size_t frames = shown_frames().size();
            QTest::keyClick(t, c.key, Qt::ControlModifier);
            check_advice(tabs, frames, c.new_frame);
            viewer_close_everything();
        }
    }

    // The test's installation has no interface texts: the menus show
    // their keys.
    void fileMenuItems()
    {
        const struct {
            const char *item;
            bool new_frame;
        } cases[] = {{"FILE_NEW_TAB", false}, {"FILE_NEW_WINDOW", true}};
        for (const auto &c : cases) {
            QVERIFY(start_page());
            const int tabs = frame->tabs->count();
            const size_t frames = shown_frames().size();
            QVERIFY2(ui_click_menu_path(frame->menuBar(), {"FILE", c.item}), c.item);
            check_advice(tabs, frames, c.new_frame);
            viewer_close_everything();
        }
    }

    void openNewTabButton()
    {
        QVERIFY(start_page());
        const int tabs = frame->tabs->count();
        const size_t frames = shown_frames().size();
        auto *bar = frame->active_view()->findChild<QToolBar *>("QuickBar");
        QVERIFY(bar);
        QAction *a = bar->findChild<QAction *>("newtab");
        QVERIFY(a);
        QVERIFY(ui_click_tool(bar, a));
        check_advice(tabs, frames, false);
    }
};

QTEST_MAIN(ViewerNewPagesXvfbTest)
#include "viewer_new_pages_xvfb_test.moc"
