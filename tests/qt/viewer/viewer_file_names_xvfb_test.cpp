// Files with awkward names shown in the Viewer by the windows that send a
// file there, each chosen with the mouse as a user chooses it: the
// do-file editor's Tools > Show in Viewer, and the main window's
// File > Recent Files entry of a page file. The path reaches the Viewer's
// link as one string token of the quoting rule, so a name holding a
// backquote, a dollar sign, a double or single quote or a line end shows
// its own file; a name no token carries whole (compound quotes that do
// not pair up) is refused with the box that says so, and nothing else is
// shown.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <string>
#include <vector>

#include "include/korva/host/doedit_windows.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/textidx.h"

namespace {

CMainFrame *frame = nullptr;
std::vector<std::string> boxes;

void record_box(QMessageBox *b) { boxes.push_back(b->text().toStdString()); }

std::string folder()
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/viewer_names";
}

// The lines of the page the Viewer frame shows.
std::string page_text()
{
    ViewerFrame *f = viewer_find_frame();
    viewer_tw *w = f ? f->active_record() : nullptr;
    std::string out;
    for (int32_t i = 1; w && w->store && i <= textidx_count(w->store); ++i)
        if (const uint8_t *rec = textidx_line(w->store, i))
            out += std::string(kmcl_line_text(rec), std::max(0, kmcl_line_text_length(rec))) + "\n";
    return out;
}

// Each name's file holds a line that names its row.
struct name_row {
    const char *what;
    std::string name;
    bool carried;
};
const std::vector<name_row> rows = {
    {"blank", "with blank.kmcl", true},
    {"backquote", "back`quote.kmcl", true},
    {"dollar", "dollar$sign.kmcl", true},
    {"macro", "macro`x'.kmcl", true},
    {"double quote", "dbl\"quote.kmcl", true},
    {"single quote", "single'quote.kmcl", true},
    {"carriage return", "cr\rname.kmcl", true},
    {"line feed", "lf\nname.kmcl", true},
    {"unpaired compound quote", "open\"'close.kmcl", false},
};

std::string path_of(const name_row &r) { return folder() + "/" + r.name; }

std::string marker_of(const name_row &r) { return "the file with the " + std::string(r.what) + " shown"; }

bool write_file(const name_row &r)
{
    QFile f(QString::fromStdString(path_of(r)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(("{kmcl}\n" + marker_of(r) + "\n").c_str());
    return true;
}

// What the route showed: the row's marker on the Viewer's page, or the
// refusal box and no page of it.
QString check(const name_row &r, const char *route)
{
    if (r.carried) {
        if (!QTest::qWaitFor([&] { return page_text().find(marker_of(r)) != std::string::npos; }, 20000))
            return QStringLiteral("%1, %2: the Viewer shows \"%3\", boxes: %4")
                .arg(route, r.what, QString::fromStdString(page_text()))
                .arg(boxes.empty() ? QString() : QString::fromStdString(boxes.back()));
        if (!boxes.empty())
            return QStringLiteral("%1, %2: a box came: %3").arg(route, r.what, QString::fromStdString(boxes.back()));
        return QString();
    }
    if (!QTest::qWaitFor([&] { return !boxes.empty(); }, 20000))
        return QStringLiteral("%1, %2: no box said the name was refused").arg(route, r.what);
    if (page_text().find(marker_of(r)) != std::string::npos)
        return QStringLiteral("%1, %2: the refused name was shown").arg(route, r.what);
    return QString();
}

}  // namespace

class ViewerFileNamesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        QDir().mkpath(QString::fromStdString(folder()));
        for (const name_row &r : rows)
            QVERIFY2(write_file(r), r.what);
        gui_msgbox_hooks.run = record_box;
    }
    void cleanup()
    {
        boxes.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible() && (qobject_cast<ViewerFrame *>(w) || qobject_cast<CDoEditor *>(w)))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    void showInViewerFromTheDoFileEditor();
    void recentFileEntry();
};

void ViewerFileNamesXvfbTest::showInViewerFromTheDoFileEditor()
{
    QStringList failures;
    for (const name_row &r : rows) {
        boxes.clear();
        auto *ed = static_cast<QWidget *>(host_doedit_open(path_of(r).c_str()));
        auto *editor = qobject_cast<CDoEditor *>(ed ? ed->window() : nullptr);
        if (!editor) {
            failures << QStringLiteral("%1: the editor did not open the file").arg(r.what);
            continue;
        }
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), 20000);
        if (!ui_click_menu_path(editor->menuBar(), {"Tools", "Show in Viewer"})) {
            failures << QStringLiteral("%1: Tools > Show in Viewer could not be chosen").arg(r.what);
            continue;
        }
        const QString failed = check(r, "Show in Viewer");
        if (!failed.isEmpty())
            failures << failed;
        cleanup();
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void ViewerFileNamesXvfbTest::recentFileEntry()
{
    QStringList failures;
    for (const name_row &r : rows) {
        boxes.clear();
        gui_recent_files_add(path_of(r).c_str());
        if (!ui_click_menu_path(frame->menuBar(), {"File", "Recent Files", "#1"})) {
            failures << QStringLiteral("%1: the recent entry could not be chosen").arg(r.what);
            continue;
        }
        const QString failed = check(r, "Recent Files");
        if (!failed.isEmpty())
            failures << failed;
        cleanup();
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(ViewerFileNamesXvfbTest)
#include "viewer_file_names_xvfb_test.moc"
