// A Viewer on a real display: a help page opened as view opens it, shown in
// a frame with its toolbar, tab and list menus; a picture is kept for a
// look and the page's text is checked on its pixels (dark ink in the rows
// the page fills, the link colour where the link is). A link to a topic
// that no file holds, clicked, gives a page that says so.
#include "kernel/interp/settings/l10n_texts.h"

#include <QImage>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/textwin/text_window.h"

class ViewerXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(viewer_test_start()); }
    void cleanupTestCase() { viewer_close_everything(); }

    void aHelpPageInAViewer()
    {
        viewer_write("shown.krhlp", "{kmcl}\n{viewerjumpto \"Remarks\" \"help shown##remarks\"}\n"
                                    "{title:shown} A help page in the Viewer\n\n"
                                    "See {help regress:regress} for the fit.\n\n"
                                    "{marker remarks}Remarks line\n");
        // As view and help reach the Viewer from a command.
        QVERIFY(viewer_open_topic("help shown", -1));
        ViewerFrame *f = viewer_find_frame();
        QVERIFY(f);
        f->resize(760, 420);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QTest::qWait(100);
        viewer_tw *w = f->active_record();
        QVERIFY(w);
        QCOMPARE(w->title, std::string("help shown"));
        QCOMPARE(f->tabs->tabText(0), QString("help shown"));
        QCOMPARE(f->command_field->text(), QString("help shown"));
        auto *v = static_cast<ViewerView *>(w->view);
        QVERIFY(v->jumpto_button->isEnabled());
        QVERIFY(!v->dialog_button->isEnabled());
        qt_keep_picture(f, "viewer_help_page.png");
        // The text window's own picture: ink in the page's rows, the link
        // colour somewhere on the row of the link.
        const QImage img = v->text->grab().toImage();
        const textwin *t = v->text->record();
        int ink_rows = 0, link_pixels = 0;
        for (int row = 0; row < 6; ++row) {
            const int y0 = t->top_margin + row * t->cell_height;
            bool ink = false;
            for (int y = y0; y < y0 + t->cell_height && y < img.height(); ++y)
                for (int x = 0; x < img.width() - 20; ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.lightness() < 100) ink = true;
                    if (c.blue() > 120 && c.red() < 80 && c.green() < 120) ++link_pixels;
                }
            ink_rows += ink ? 1 : 0;
        }
        QVERIFY(ink_rows >= 2);
        QVERIFY(link_pixels > 0);
        // A click on the link follows it in the same tab.
        const std::vector<std::string> lines = viewer_page_lines(w);
        int row = -1;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("See ", 0) == 0) row = int(i) - w->top_line;
        QVERIFY(row >= 0);
        const QPoint at(t->left_margin + 5 * t->cell_width + t->cell_width / 2,
                        t->top_margin + row * t->cell_height + t->cell_height / 2);
        QTest::mouseClick(v->text, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(w->title, std::string("help regress"));
        QCOMPARE(f->tabs->count(), 1);
        QVERIFY(w->back_enabled);
    }

    void aLinkToATopicWithoutHelp()
    {
        // As the banner's notes link their advice topics.
        viewer_write("notes_page.krhlp", "{kmcl}\nUnicode is supported; see {help unicode_advice}.\n");
        QVERIFY(viewer_open_topic("help notes_page", -1));
        ViewerFrame *f = viewer_find_frame();
        QVERIFY(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        viewer_tw *w = f->active_record();
        QVERIFY(w);
        QTRY_COMPARE(w->title, std::string("help notes_page"));
        auto *v = static_cast<ViewerView *>(w->view);
        const textwin *t = v->text->record();
        const std::vector<std::string> lines = viewer_page_lines(w);
        int row = -1, column = -1;
        for (size_t i = 0; i < lines.size(); ++i)
            if (const size_t at = lines[i].find("unicode_advice"); at != std::string::npos) {
                row = int(i) - w->top_line;
                column = int(at);
            }
        std::string shown;
        for (const std::string &l : lines)
            shown += l + "|";
        QVERIFY2(row >= 0, shown.c_str());
        const QPoint at(t->left_margin + (column + 2) * t->cell_width + t->cell_width / 2,
                        t->top_margin + row * t->cell_height + t->cell_height / 2);
        QTest::mouseClick(v->text, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(w->title, std::string("help unicode_advice"));
        // The page says that no file holds the topic; no web search is tried.
        const std::vector<std::string> page = viewer_page_lines(w);
        bool said = false, web = false;
        for (const std::string &l : page) {
            said = said || l == "help for unicode_advice not found";
            web = web || l.find("contacting") != std::string::npos || l.find("r(631)") != std::string::npos;
        }
        QVERIFY2(said, "the page says that the topic has no help");
        QVERIFY(!web);
        qt_keep_picture(f, "viewer_help_not_found.png");
    }
};

QTEST_MAIN(ViewerXvfbTest)
#include "viewer_xvfb_test.moc"
