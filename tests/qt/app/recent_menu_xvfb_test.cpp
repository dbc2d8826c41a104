// The main window's File > Recent Files menu chosen with the mouse, the
// program set up as korva-gui sets itself up: the files used last, most
// recent first, each opened by its kind when its item is clicked (a
// dataset with use, a graph with graph use, a do-file in the do-file
// editor), a file that has gone since still offered and left to its
// command to report; an empty list shows its one greyed item; the list
// holds 16 entries.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>

#include "include/korva/host/quote.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/recent_list.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

CMainFrame *frame = nullptr;

// The captions of File > Recent Files as the menu shows them when opened
// with the mouse.
QStringList recent_captions()
{
    QStringList out;
    QAction *file = ui_menu_entry(frame->menuBar()->actions(), QStringLiteral("File"));
    QMenu *m = ui_click_bar(frame->menuBar(), file);
    QAction *recent = m ? ui_menu_entry(m->actions(), QStringLiteral("Recent Files")) : nullptr;
    QMenu *sub = recent ? ui_click_in_menu(m, recent) : nullptr;
    if (sub)
        for (QAction *a : sub->actions())
            if (!a->isSeparator())
                out << ui_caption(a) + (a->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
    ui_close_menus();
    return out;
}

void touch(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

}  // namespace

class RecentMenuXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void chosenByClicks();
    void emptyAndFullLists();
};

void RecentMenuXvfbTest::chosenByClicks()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/a folder");
    QVERIFY(QDir().mkpath(dir));
    const QString data = dir + "/a b.dta", gone = dir + "/gone.dta", graph = dir + "/fig.gph", dofile = dir + "/run.do";
    // A name holding a dollar sign, double quotes and a single quote: it
    // reaches use as itself.
    const QString odd = dir + "/q$S_DATE \"x\" it's.dta";
    std::string odd_quoted;
    QCOMPARE(host_quote_text(odd.toStdString(), odd_quoted), 0);
    for (const QString &p : {data, gone, graph, dofile, odd})
        touch(p);
    gui_recent_list(GUI_RECENT_FILES)->SetEntries({});
    for (const QString &p : {odd, dofile, graph, gone, data})
        gui_recent_files_add(p.toUtf8().constData());
    QFile::remove(gone);
    // Each shown by its display name (a long path shortened).
    auto shown = [](const QString &p) { return gui_recent_display_name(p).replace(QLatin1String("&&"), QLatin1String("&")); };
    QCOMPARE(recent_captions(), (QStringList{"1 " + shown(data), "2 " + shown(gone), "3 " + shown(graph),
                                             "4 " + shown(dofile), "5 " + shown(odd)}));

    // (the entry clicked, what the window did)
    const std::vector<std::pair<QString, QString>> rows = {
        {data, "keys use \"" + data + "\"<cr>"},
        {gone, "keys use \"" + gone + "\"<cr>"},
        {graph, "keys graph use `\"" + graph + "\"'<cr>"},
        {dofile, "window CDoEditor: Do-file Editor - run.do"},
        {odd, "keys use " + QString::fromStdString(odd_quoted) + "<cr>"},
    };
    QStringList failures;
    for (const auto &[entry, expected] : rows) {
        // The entry's caption as the menu numbers it now.
        QString caption;
        for (const QString &c : recent_captions())
            if (c.endsWith(QLatin1Char(' ') + shown(entry)))
                caption = c;
        if (caption.isEmpty()) {
            failures << entry + QStringLiteral(": not in the menu");
            continue;
        }
        desktop_effect e = desktop_observe(
            [&] {
                if (!ui_click_menu_path(frame->menuBar(), {"File", "Recent Files", caption}))
                    failures << caption + QStringLiteral(": could not be clicked");
            },
            {}, [](const desktop_effect &e) { return !e.keys.empty() || !e.windows.isEmpty(); });
        const QString did = e.text();
        desktop_close_opened(e);
        if (!did.startsWith(expected))
            failures << QStringLiteral("%1: %2").arg(caption, did);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void RecentMenuXvfbTest::emptyAndFullLists()
{
    gui_recent_list(GUI_RECENT_FILES)->SetEntries({});
    gui_write_recent_lists();
    QCOMPARE(recent_captions(), QStringList{gui_text_menu("ITEM_NONE").remove('&') + " (greyed)"});
    for (int i = 0; i < 20; ++i)
        gui_recent_files_add(QStringLiteral("/w/f%1.do").arg(i).toUtf8().constData());
    const QStringList shown = recent_captions();
    QCOMPARE(shown.size(), 16);
    QCOMPARE(shown.front(), QStringLiteral("1 /w/f19.do"));
    QCOMPARE(shown.back(), QStringLiteral("16 /w/f4.do"));
    gui_recent_list(GUI_RECENT_FILES)->SetEntries({});
    gui_write_recent_lists();
}

QTEST_MAIN(RecentMenuXvfbTest)
#include "recent_menu_xvfb_test.moc"
