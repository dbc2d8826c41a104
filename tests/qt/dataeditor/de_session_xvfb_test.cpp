// The Data Editor in a running session on a real X server, driven with the
// mouse and the keyboard while the kernel's own loop reads and runs the
// lines: an edited cell shows its new value, and the frame its new place,
// as soon as the command has run (read from the pixels on the display);
// every window's busy display comes back to ready after a long command and
// after the mode questions, with nothing more typed; the browse-mode grid
// says why it takes no typing; the grid's dialogs that are not installed
// say which; the Properties panes show their captions whole.
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/settings/l10n_texts.h"
#include "tests/qt/dataeditor/de_session.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/panes/property_pane.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_prop_dlg.h"

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

namespace {

QString menu_text(const char *key)
{
    char buf[1024];
    return QString::fromUtf8(l10n_text("menu", key, buf, sizeof buf));
}

bool ready_text(QLabel *l) { return l && l->text() == gui_text_ui_core("STATUS_READY"); }

}  // namespace

class DeSessionXvfbTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void editedCellShowsAtOnce_data();
    void editedCellShowsAtOnce();
    void busyDisplaysReturnToReady_data();
    void busyDisplaysReturnToReady();
    void browseGridSaysItIsReadOnly();
    void missingDialogsSaySo_data();
    void missingDialogsSaySo();
    void propertiesCaptionsWhole();
};

// A cell changed in the grid (typed and entered, or assigned from the
// context menu): the painted grid shows the new value and the frame where
// the cursor went as soon as the kernel has run the command, with no key
// pressed after it.
void DeSessionXvfbTest::editedCellShowsAtOnce_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");          // empty: the value-label menu
    // The texts as the grid draws them: numbers and value labels laid out
    // to their format's width (%9.0g), strings as they are.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("frame_row");          // where the frame goes
    QTest::addColumn<QString>("below");          // the cell under it, unchanged
    QTest::newRow("number, Enter") << 1 << 1 << "11111" << "     7292" << "    11111" << 2 << "     5000";
    QTest::newRow("string, Enter") << 2 << 2 << "zz" << "a" << "zz" << 3 << "a";
    QTest::newRow("value label from the menu") << 3 << 1 << "" << "       no" << "      yes" << 1 << "       no";
}

void DeSessionXvfbTest::editedCellShowsAtOnce()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, frame_row);
    QFETCH(QString, below);
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt,
                 [=] {
                     DataGrid *g = grid();
                     const QImage pic = picture(g);
                     return cell_shows(g, col, row, before, pic);
                 },
                 "the cell shows its old value first"});
    if (!typed.isEmpty()) {
        s.push_back({at_prompt,
                     [=] {
                         DataGrid *g = grid();
                         QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, col, row));
                         type(typed);
                         key(Qt::Key_Return);
                         return true;
                     },
                     "the value typed into the cell and entered"});
    } else {
        s.push_back({at_prompt,
                     [=] {
                         DataGrid *g = grid();
                         QWidget *cells = grid_window(g)->cells();
                         const QPoint at = cell_centre(g, col, row);
                         later([cells, at] { QTest::mousePress(cells, Qt::RightButton, {}, at); });
                         return true;
                     },
                     "the context menu opened on the cell"});
        s.push_back({any, [] { return pick(menu_text("DATA")); }, "Data"});
        s.push_back({any, [] { return pick(menu_text("TOOLS_VALUE_LABELS_M")); }, "Value labels"});
        s.push_back({any, [] { return pick(menu_text("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL").section(QLatin1Char(' '), 0, 1)); },
                     "Assign value from value label"});
        s.push_back({any, [] { return pick(QStringLiteral("yes (1)")); }, "yes (1)"});
    }
    // The command went to the kernel and ran; the picture follows by itself.
    s.push_back({at_prompt,
                 [=] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending) return false;
                     const QImage pic = picture(g);
                     return cell_shows(g, col, row, after, pic) && frame_on(g, col, frame_row, pic) &&
                            (frame_row == row || !frame_on(g, col, row, pic)) && cell_shows(g, col, row + 1, below, pic);
                 },
                 "the grid shows the new value and the frame where the cursor went",
                 SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [=] {
                     qt_keep_picture(editor(), QStringLiteral("de_session_edit_%1_%2.png").arg(col).arg(row));
                     return true;
                 },
                 "picture kept"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
}

// Every window that shows the busy state is busy while a long command runs
// and ready again once the kernel waits at the prompt, with nothing more
// typed: after `sleep 1500`, and after the questions that `browse` and
// `edit` ask of an open Data Editor, answered with a click.
void DeSessionXvfbTest::busyDisplaysReturnToReady_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("a command until every window was seen busy") << false;
    QTest::newRow("edit asked in browse mode") << true;
}

void DeSessionXvfbTest::busyDisplaysReturnToReady()
{
    QFETCH(bool, question);
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("varmanage")); }, "varmanage"});
    s.push_back({at_prompt, [] { return gui_find_varmgr() && ready_text(gui_find_varmgr()->StateText()); },
                 "the Variables Manager opens ready"});
    // The long command runs until the probe below has seen every window
    // busy at once (it then leaves the file that ends the command's loop),
    // 12,000 rounds of 10 ms at the most (two minutes: a sanitizer build
    // beside other suites took over 20 s): however late a loaded machine
    // shows the busy notices, they show while the command runs.
    QTemporaryDir dir;
    const QString seen_file = dir.filePath(QStringLiteral("seen_busy"));
    if (!question) {
        QVERIFY(dir.isValid());
        const QString dofile = dir.filePath(QStringLiteral("until_seen.do"));
        QFile f(dofile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("local n = 0\n"
                               "while !fileexists(`\"%1\"') & `n' < 12000 {\n"
                               "    sleep 10\n"
                               "    local n = `n' + 1\n"
                               "}\n")
                    .arg(seen_file)
                    .toUtf8());
        f.close();
        s.push_back({at_prompt, [this, dofile] { return command(main_, QStringLiteral("do `\"%1\"'").arg(dofile)); },
                     "the command that waits until every window was seen busy"});
    } else {
        // Each command asks whether the mode may change; the question is up
        // while the command runs.
        auto yes = [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box && box->isVisible() && click_button(gui_text_ui_ex("BTN_YES"));
        };
        s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("browse")); }, "browse"});
        s.push_back({running, yes, "browse mode asked for and answered Yes"});
        s.push_back({at_prompt, [] { return editor() && editor()->Mode() == 0; }, "the Data Editor in browse mode"});
        s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("edit")); }, "edit"});
        s.push_back({running, yes, "edit mode asked for and answered Yes"});
    }
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     CVariableEditor *v = gui_find_varmgr();
                     return e && e->isEnabled() && ready_text(e->StatusPane(0)) && !e->BusyAnimationRunning() &&
                            e->Mode() == 1 && v && ready_text(v->StateText()) && v->Panel()->isEnabled() &&
                            !gui_main_busy_shown();
                 },
                 "every window ready again at the prompt",
                 SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [question] {
                     qt_keep_picture(editor(), question ? QStringLiteral("de_session_ready_after_question.png")
                                                        : QStringLiteral("de_session_ready_after_sleep.png"));
                     if (CVariableEditor *v = gui_find_varmgr()) v->close();
                     return true;
                 },
                 "pictures kept"});
    // Every window busy at once at some time while the command ran.
    bool seen_busy = false;
    auto probe = [&seen_busy, &seen_file, question] {
        CDataEditor *e = editor();
        CVariableEditor *v = gui_find_varmgr();
        if (!seen_busy && e && v && !e->isEnabled() &&
            e->StatusPane(0)->text() == gui_text_ui_core("DATA_EDITOR_STATUS_BUSY_NOT_ACCESSIBLE") &&
            v->StateText()->text() == gui_text_ui_core("VARMANAGE_STATUS_BUSY_BROWSE") && gui_main_busy_shown()) {
            seen_busy = true;
            if (!question) QFile(seen_file).open(QIODevice::WriteOnly);
        }
    };
    std::string failed;
    QVERIFY2(run(s, &failed, probe), failed.c_str());
    // The question holds the command without the kernel's polls, so the
    // busy notice goes out only for the long command.
    if (!question) QVERIFY(seen_busy);
}

// Typing into the Data Browser's grid changes nothing and says why.
void DeSessionXvfbTest::browseGridSaysItIsReadOnly()
{
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("browse")); }, "browse"});
    s.push_back({running,
                 [] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     return box && box->isVisible() && click_button(gui_text_ui_ex("BTN_YES"));
                 },
                 "browse mode answered Yes"});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     if (!e || e->Mode() != 0 || !e->isEnabled()) return false;
                     e->activateWindow();
                     e->raise();
                     return e->isActiveWindow();
                 },
                 "the Data Editor in browse mode, active"});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, 1, 1));
                     type(QStringLiteral("9"));
                     return true;
                 },
                 "a digit typed into price[1]"});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     DataGrid *g = grid();
                     return e->statusBar()->currentMessage() == gui_text_ui_core("DATA_EDITOR_STATUS_BROWSE_READ_ONLY") &&
                            !g->editing && kbd_ring_count() == 0 && cell_shows(g, 1, 1, QStringLiteral("     7292"));
                 },
                 "the status bar says the cells cannot be changed, and nothing changed"});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_session_browse_typed.png"));
                     return true;
                 },
                 "picture kept"});
    // Back in edit mode the word goes.
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("edit")); }, "edit"});
    s.push_back({running,
                 [] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     return box && box->isVisible() && click_button(gui_text_ui_ex("BTN_YES"));
                 },
                 "edit mode answered Yes"});
    s.push_back({at_prompt,
                 [] { return editor()->Mode() == 1 && editor()->statusBar()->currentMessage().isEmpty(); },
                 "the word gone in edit mode"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
}

// A dialog of the grid's that is not installed (no definition file ships)
// says which one could not be opened: Sort... from the context menu, and
// the new variable's dialog of a double click on an empty column's header.
void DeSessionXvfbTest::missingDialogsSaySo_data()
{
    QTest::addColumn<QString>("item");   // the context menu's item, by its text key; empty: the double click
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Sort... in the context menu") << "TOOLS_SORT" << "sort";
    QTest::newRow("double click on an empty header") << "" << "generate";
}

void DeSessionXvfbTest::missingDialogsSaySo()
{
    QFETCH(QString, item);
    QFETCH(QString, dialog);
    std::vector<step> s = fresh_data(main_);
    QString said;
    if (!item.isEmpty()) {
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         QWidget *cells = grid_window(g)->cells();
                         const QPoint at = cell_centre(g, 1, 1);
                         later([cells, at] { QTest::mousePress(cells, Qt::RightButton, {}, at); });
                         return true;
                     },
                     "the context menu opened on price[1]"});
        s.push_back({any, [] { return pick(menu_text("DATA")); }, "Data"});
        s.push_back({any, [item] { return pick(menu_text(item.toLatin1().constData())); }, "the dialog's item"});
    } else {
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         QWidget *cells = grid_window(g)->cells();
                         // The header of the first column right of the variables.
                         const QPoint at = cell_centre(g, 4, 0);
                         later([cells, at] { QTest::mouseDClick(cells, Qt::LeftButton, {}, at); });
                         return true;
                     },
                     "a double click on the header of column 4"});
    }
    s.push_back({any,
                 [&said] {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible() || box->buttons().isEmpty()) return false;
                     said = box->text();
                     qt_keep_picture(box, QStringLiteral("de_session_dialog_missing.png"));
                     return click_button(box->buttons().value(0)->text().remove(QLatin1Char('&')));
                 },
                 "a box says so and is closed"});
    s.push_back({at_prompt, [] { return grid() && kbd_ring_count() == 0; }, "nothing submitted"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QCOMPARE(said, gui_format_ui_ex("PDIALOG_MSGBOX_UNABLE_TO_OPEN_DIALOG_FMT", "%s", dialog.toUtf8().constData()));
}

// Each caption of the Data Editor's Properties pane and of the main
// window's is shown whole: its column is wide enough for its text.
void DeSessionXvfbTest::propertiesCaptionsWhole()
{
    std::vector<step> s = fresh_data(main_);
    QStringList cut;
    s.push_back({at_prompt,
                 [&] {
                     auto *main_pane = qobject_cast<CDataPropertyPane *>(main_->Pane(60042)->widget());
                     for (CDataPropertyPane *p : std::vector<CDataPropertyPane *>{editor()->Properties(), main_pane}) {
                         QTreeView *t = p->grid();
                         const QAbstractItemModel *m = t->model();
                         const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
                         // Every caption shown, at any depth (the note rows too).
                         std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
                             for (int r = 0; r < m->rowCount(parent); ++r) {
                                 const QModelIndex c = m->index(r, 0, parent);
                                 const QString text = c.data().toString();
                                 const QRect rect = t->visualRect(c);
                                 if (rect.isValid() &&
                                     t->fontMetrics().horizontalAdvance(text) + margin > rect.width())
                                     cut << text + QStringLiteral(" (%1 of %2)").arg(rect.width()).arg(t->viewport()->width());
                                 walk(c);
                             }
                         };
                         walk(QModelIndex());
                     }
                     qt_keep_picture(editor(), QStringLiteral("de_session_properties.png"));
                     qt_keep_picture(main_, QStringLiteral("de_session_main_properties.png"));
                     return true;
                 },
                 "the captions measured"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY2(cut.isEmpty(), cut.join(QStringLiteral(", ")).toUtf8().constData());
}

QTEST_MAIN(DeSessionXvfbTest)
#include "de_session_xvfb_test.moc"
