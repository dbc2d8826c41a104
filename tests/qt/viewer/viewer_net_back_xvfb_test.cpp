// Net pages of two sites in one Viewer, as a user browses them: the first
// site's page, then the second's, History > Back to the first, and a click
// on a package link of the page shown again. The link names a package of
// the first site, so the description must come from that site, not from
// the one browsed last. A table of sites: each row a folder with its
// table of contents and the package its page links.
#include <QtTest>

#include "tests/qt/viewer/viewer_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/textwin/text_window.h"

namespace {

struct site {
    const char *folder;
    const char *package;
    const char *description;
};

const site sites[] = {
    {"site_a", "pkga", "package of the first site"},
    {"site_b", "pkgb", "package of the second site"},
};

std::string site_path(const site &s) { return viewer_test_folder() + "/" + s.folder; }

void write_site(const site &s)
{
    QDir().mkpath(QString::fromStdString(site_path(s)));
    std::ofstream(site_path(s) + "/korva.toc") << "v 3\nd A test site\np " << s.package << " The package\n";
    std::ofstream(site_path(s) + "/" + s.package + ".pkg")
        << "v 3\nd '" << s.package << "': " << s.description << "\nf " << s.package << ".ado\n";
    std::ofstream(site_path(s) + "/" + s.package + ".ado") << "program " << s.package << "\nend\n";
}

bool page_holds(viewer_tw *w, const std::string &text)
{
    for (const std::string &l : viewer_page_lines(w))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string page_text(viewer_tw *w)
{
    std::string out;
    for (const std::string &l : viewer_page_lines(w)) out += l + "|";
    return out;
}

}  // namespace

class ViewerNetBackXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(viewer_test_start());
        for (const site &s : sites) write_site(s);
    }
    void cleanupTestCase() { viewer_close_everything(); }

    void aPackageLinkOfAPageShownAgainByBack()
    {
        // A Viewer on its first page, then the sites typed into its command
        // field as a user types them.
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "t1", 12));
        auto *f = static_cast<ViewerFrame *>(w->frame);
        QVERIFY(f);
        f->resize(1200, 600);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTRY_VERIFY(f->command_field->isVisible());
        for (const site &s : sites) {
            QVERIFY(ui_type_into(f->command_field, QString::fromStdString("net from " + site_path(s))));
            QTest::keyClick(f->command_field, Qt::Key_Return);
            QTRY_VERIFY2(page_holds(w, s.package), page_text(w).c_str());
        }
        // Back on the Viewer's toolbar.
        QTRY_VERIFY(f->back->isEnabled());
        QVERIFY(ui_click_button_of(f->back));
        QTRY_VERIFY2(page_holds(w, sites[0].package), page_text(w).c_str());

        // The first site's package link, clicked on its name.
        auto *v = static_cast<ViewerView *>(w->view);
        const textwin *t = v->text->record();
        const std::vector<std::string> lines = viewer_page_lines(w);
        int row = -1, column = -1;
        for (size_t i = 0; i < lines.size() && row < 0; ++i)
            if (const size_t at = lines[i].find(sites[0].package); at != std::string::npos) {
                row = int(i) - w->top_line;
                column = int(at);
            }
        QVERIFY2(row >= 0, page_text(w).c_str());
        const QPoint at(t->left_margin + (column + 1) * t->cell_width + t->cell_width / 2,
                        t->top_margin + row * t->cell_height + t->cell_height / 2);
        QVERIFY(ui_x_click(v->text, at));
        QTRY_VERIFY2_WITH_TIMEOUT(page_holds(w, sites[0].description), page_text(w).c_str(), 10000);
        QVERIFY2(!page_holds(w, sites[1].folder), page_text(w).c_str());
        qt_keep_picture(f, "viewer_net_back_describe.png");
    }
};

QTEST_MAIN(ViewerNetBackXvfbTest)
#include "viewer_net_back_xvfb_test.moc"
