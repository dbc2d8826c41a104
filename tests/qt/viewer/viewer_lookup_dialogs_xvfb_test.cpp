// The Viewer's lookup dialogs as a user meets them (on a real X server, the
// program set up as korva-gui sets itself up): opened from the main
// window's Help menu or by a link typed into a Viewer's command field;
// each shows its title and label, the text it remembers all selected with
// the focus in it; the user's keys replace it, a radio button is clicked,
// Return or Cancel ends it; the page the Viewer then shows (its command
// text) is the link the dialog made, a typed double quote carried by the
// quoting rule; Cancel and an empty OK show nothing new. The file-to-view
// dialog disables the other windows while it is up.
#include <QtTest>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>

#include "include/korva/host/quote.h"
#include "include/korva/host/texts.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"

namespace {

CMainFrame *frame = nullptr;
std::vector<std::string> boxes;

void record_box(QMessageBox *b) { boxes.push_back(b->text().toStdString()); }

QString ui_ex(const char *key)
{
    char buf[512];
    return QString::fromUtf8(host_text("ui_ex", key, buf, sizeof buf));
}

std::string quoted(const std::string &text)
{
    std::string out;
    return host_quote_literal(text, out) == 0 ? out : std::string("(refused)");
}

// The command text of the page the active Viewer shows, "" without one.
std::string viewer_command()
{
    ViewerFrame *f = viewer_find_frame();
    viewer_tw *w = f ? f->active_record() : nullptr;
    return w ? w->command_text : std::string();
}

// One row: how the dialog is opened, what it shows, what the user does,
// what the Viewer shows after.
struct lookup_row {
    const char *what;
    std::function<bool()> open;
    const char *object, *title, *label;
    QString shown;          // the remembered text shown, all selected
    QString typed;          // replaces it ("\b" alone: emptied)
    const char *radio;      // the radio button clicked, or null
    bool cancel;            // Cancel clicked instead of Return
    std::string command;    // the Viewer's page after; "" for no new page
};

bool from_help(const char *item) { return ui_click_menu_path(frame->menuBar(), {"Help", item}); }

// A link typed into the command field of the Viewer (one is opened from
// the Help menu's contents first when none is up).
bool typed_link(const char *link)
{
    ViewerFrame *f = viewer_find_frame();
    if (!f) {
        if (!from_help("Contents"))
            return false;
        if (!QTest::qWaitFor([] { return viewer_find_frame() && viewer_find_frame()->isVisible(); }, 20000))
            return false;
        f = viewer_find_frame();
    }
    auto *field = f->findChild<QLineEdit *>(QStringLiteral("command"));
    if (!field)
        return false;
    f->activateWindow();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::fromLatin1(link));
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

// Drives the dialog of the row once it is up; a failure's text, or "".
QString drive(QWidget *w, const lookup_row &r, bool *others_disabled)
{
    auto *d = qobject_cast<QDialog *>(w);
    if (!d || d->objectName() != QLatin1String(r.object))
        return QStringLiteral("%1: the modal window is %2").arg(r.what, w->objectName());
    // The main window is disabled through its contents (its menu bar among
    // them), the way the program brackets a modal window.
    *others_disabled = !frame->menuBar()->isEnabled();
    if (d->windowTitle() != ui_ex(r.title))
        return QStringLiteral("%1: the title is %2").arg(r.what, d->windowTitle());
    bool label = false;
    for (QLabel *l : d->findChildren<QLabel *>())
        label = label || l->text() == ui_ex(r.label);
    if (!label)
        return QStringLiteral("%1: no label %2").arg(r.what, ui_ex(r.label));
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("edit"));
    if (!edit || edit->text() != r.shown || edit->selectedText() != r.shown || edit->maxLength() != 255)
        return QStringLiteral("%1: the edit shows \"%2\" (\"%3\" selected)")
            .arg(r.what, edit ? edit->text() : QString(), edit ? edit->selectedText() : QString());
    if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 20000))
        return QStringLiteral("%1: the edit has not the focus").arg(r.what);
    if (r.typed == QLatin1String("\b"))
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, r.typed);
    if (r.radio) {
        auto *radio = d->findChild<QRadioButton *>(QLatin1String(r.radio));
        if (!radio || !ui_click_check(radio))
            return QStringLiteral("%1: the radio button %2 could not be clicked").arg(r.what, r.radio);
    }
    if (r.cancel) {
        QPushButton *cancel = nullptr;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == ui_ex("BTN_CANCEL"))
                cancel = b;
        if (!cancel || !ui_click_button(cancel))
            return QStringLiteral("%1: no Cancel to click").arg(r.what);
    } else {
        QTest::keyClick(edit, Qt::Key_Return);
    }
    return QString();
}

}  // namespace

class ViewerLookupDialogsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        gui_msgbox_hooks.run = record_box;
    }
    void dialogsAsTheUserDrivesThem();
};

void ViewerLookupDialogsXvfbTest::dialogsAsTheUserDrivesThem()
{
    const std::vector<lookup_row> rows = {
        {"command", [] { return from_help("Korva Command..."); }, "Command", "LOOKUP_TITLE_KORVA_COMMAND",
         "LOOKUP_LBL_COMMAND", "", "  regress  ", nullptr, false, "help regress"},
        {"command again", [] { return from_help("Korva Command..."); }, "Command", "LOOKUP_TITLE_KORVA_COMMAND",
         "LOOKUP_LBL_COMMAND", "regress", "say \"hi\"", nullptr, false, "help " + quoted("say \"hi\"")},
        {"search, documentation", [] { return from_help("Search..."); }, "LOOKSRCH", "KEYWORD_SRCH_TITLE",
         "KEYWORD_SRCH_LBL_KEYWORDS", "", "linear ols", "docs", false, "search linear ols, local"},
        {"search, all", [] { return from_help("Search..."); }, "LOOKSRCH", "KEYWORD_SRCH_TITLE",
         "KEYWORD_SRCH_LBL_KEYWORDS", "linear ols", "anova", "all", false, "search anova"},
        {"search cancelled", [] { return from_help("Search..."); }, "LOOKSRCH", "KEYWORD_SRCH_TITLE",
         "KEYWORD_SRCH_LBL_KEYWORDS", "anova", "other words", nullptr, true, ""},
        {"search emptied", [] { return from_help("Search..."); }, "LOOKSRCH", "KEYWORD_SRCH_TITLE",
         "KEYWORD_SRCH_LBL_KEYWORDS", "anova", "\b", nullptr, false, ""},
        {"file to view", [] { return typed_link("view_d"); }, "View", "LOOKUP_TITLE_CHOOSE_FILE_TO_VIEW",
         "LOOKUP_LBL_FILE_OR_URL", "", "\"my file.log\"", nullptr, false, "view \"my file.log\""},
        {"file to view again", [] { return typed_link("view_d"); }, "View", "LOOKUP_TITLE_CHOOSE_FILE_TO_VIEW",
         "LOOKUP_LBL_FILE_OR_URL", "my file.log", "a$b`c'.log", nullptr, false, "view " + quoted("a$b`c'.log")},
    };
    QStringList failures;
    for (const lookup_row &r : rows) {
        const std::string before = viewer_command();
        boxes.clear();
        QString failure = QStringLiteral("%1: no dialog came").arg(r.what);
        bool done = false, others_disabled = false;
        qt_when_modal([&](QWidget *w) {
            failure = drive(w, r, &others_disabled);
            if (w->isVisible() && !failure.isEmpty())
                w->close();
            done = true;
        });
        const bool opened = r.open();
        if (!opened) {
            failures << QStringLiteral("%1: could not be opened").arg(r.what);
            continue;
        }
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        if (!failure.isEmpty()) {
            failures << failure;
            continue;
        }
        if (r.command.empty()) {
            QTest::qWait(0);
            QApplication::processEvents();
            if (viewer_command() != before)
                failures << QStringLiteral("%1: the Viewer went to %2").arg(r.what, QString::fromStdString(viewer_command()));
        } else if (!QTest::qWaitFor(
                       [&] {
                           // A search that finds nothing says so, naming
                           // what it looked for.
                           for (const std::string &b : boxes)
                               if (r.command.rfind("search ", 0) == 0 &&
                                   b.find(" " + r.command.substr(7) + ".") != std::string::npos)
                                   return true;
                           return viewer_command() == r.command;
                       },
                       20000)) {
            failures << QStringLiteral("%1: the Viewer shows \"%2\", not \"%3\"%4")
                            .arg(r.what, QString::fromStdString(viewer_command()), QString::fromStdString(r.command),
                                 boxes.empty() ? QString() : QStringLiteral(" (box: %1)").arg(QString::fromStdString(boxes.back())));
        }
        if (QLatin1String(r.object) == QLatin1String("View") && !others_disabled)
            failures << QStringLiteral("%1: the main window stayed enabled under the dialog").arg(r.what);
        if (!QTest::qWaitFor([] { return frame->menuBar()->isEnabled(); }, 20000))
            failures << QStringLiteral("%1: the main window stayed disabled after the dialog").arg(r.what);
    }
    if (ViewerFrame *f = viewer_find_frame())
        qt_keep_picture(f, QStringLiteral("viewer_lookup_dialogs.png"));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(ViewerLookupDialogsXvfbTest)
#include "viewer_lookup_dialogs_xvfb_test.moc"
