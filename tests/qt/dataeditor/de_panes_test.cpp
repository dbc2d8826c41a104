// The Data Editor's preferences (colours of the wrong size, default
// placements by screen, reset of an open grid's font, the questions
// remembered), its Filter Observations dialog (the texts the grid receives,
// the keyword rule, From and To corrections, errors, Remove, live
// filtering), its Variables pane (hiding, Show All, double clicks, order
// reset and the order command run by the kernel) and its Snapshots pane
// (the list, the lines it submits, quoting and cutting of labels, focus
// after a save), each over a grid and a window standing in for the frame.
#include <QtTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTreeView>

#include "kernel/data/copies/snapshot_cmd.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "platform/settings_store.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/panes/var_pane_model.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Commands are separated by \r, which ends a line in the ring, and all of them run before this
// returns. The result is the return code of the last line executed, or 0 when nothing ran.
int run(const std::string &lines)
{
    // Keys left over from earlier steps are thrown away, so only `lines` runs. A caller may pass
    // qt_keys_drained() itself as the argument: it has been evaluated by now.
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        interp.main_busy = 0;
        // A nonzero answer means that no line could be fetched; leaving here keeps the loop from
        // spinning on a ring that still counts characters.
        if (cmd_next_line(0, 1) != 0) break;
        // main_busy is 1 only around the execution and 0 while a line is fetched, the two states
        // this loop has to keep up by hand as it takes the place of the kernel's own loop.
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

// Message boxes: their texts kept, answered by the button with this text
// (none: closed).
QStringList boxes;
// Compared with a button's text after its '&' is removed. init() empties it, so a test that
// forgets to set it gets its boxes rejected.
QString answer;
// Keeps one string per box, "text|informative text|button,button". With no informative text two
// bars stand together, which is why some tests look for "||" after the message.
void answer_box(QMessageBox *box)
{
    // The texts are collected before the box is answered, since the record has to exist even if
    // the click fails.
    QStringList texts;
    for (QAbstractButton *b : box->buttons()) texts << b->text();
    boxes << box->text() + "|" + box->informativeText() + "|" + texts.join(",");
    for (QAbstractButton *b : box->buttons())
        if (b->text().remove('&') == answer) {
            // The box shows and its button is clicked, as a user answers.
            if (ui_show(box) && ui_click_button(b))
                return;
            // The button was found but could not be shown or clicked. The loop ends and the box is
            // rejected below, so the test fails on its result instead of hanging on an open box.
            break;
        }
    box->reject();
}

// The input box: what it was asked, answered with `typed` (or cancelled).
QString asked_title, asked_content, proposed, typed;
// False plays the cancelled input box. init() does not set it back, so a test that clears it must
// restore it.
bool input_ok = true;
// On entry *text holds the label the pane proposes, and on return the one the user typed. When
// cancelled it is left as it came and false is returned.
bool answer_input(QWidget *, const QString &title, const QString &content, QString *text)
{
    asked_title = title;
    asked_content = content;
    proposed = *text;
    if (!input_ok) return false;
    *text = typed;
    return true;
}

// The stand-in frame and its document.
QMainWindow *frame = nullptr;
// One document serves the whole run; its grid is closed and made anew before each test, so no test
// may keep a grid pointer from an earlier one.
DataDocument doc;
bool frame_open = true;
// Clearing frame_open makes the code under test see no Data Editor window, while the frame object
// itself lives on as the parent of panes and dialogs.
QMainWindow *link_frame() { return frame_open ? frame : nullptr; }
DataGrid *link_grid() { return doc.grid; }

// Closes the document's previous grid first, so it can be called again and again on the same
// `doc`. False means that no grid was created.
bool open_grid(int mode = 1)
{
    dataed_doc_close(&doc);
    // The grid gets the address of the shared font block, so whatever font an earlier test left
    // there is the one this grid opens with.
    const dataed_frame_info info{mode, 0, &dataed_font_block()};
    if (dataed_doc_create_grid(&doc, &info) != 0) return false;
    doc.grid->ep.resize(doc.grid, 1000, 700);
    return true;
}

// Names of the columns in the order the grid shows them, with hidden variables left out. The index
// is 0-based here, while the grid's cur_col counts from 1.
std::string columns(DataGrid *g)
{
    std::string s;
    for (int32_t c = 0; c < dataed_col_count(g); ++c) s += (c ? " " : "") + std::string(gcm_name(g->colmap, c));
    return s;
}

// Names in the order the kernel stores the variables, hidden or not. Comparing this rather than
// columns() proves that a command changed the data and not just the view.
std::string dataset_names()
{
    std::string s;
    // Variables count from 1 and each name sits in a slot of DSA_NAME_SLOT bytes: variable 3
    // starts at 2 * DSA_NAME_SLOT.
    for (uint32_t v = 1; v <= dsa_sys.mirror.K; ++v)
        s += (v > 1 ? " " : "") + std::string(dsa_sys.mirror.nam + (size_t)(v - 1) * DSA_NAME_SLOT);
    return s;
}

// Searches the top level of the menu only, by the command number kept in each action's data. Null
// when the command is not there; most callers use the result unchecked and so rely on the item
// being present.
QAction *menu_item(QMenu *m, int id)
{
    for (QAction *a : m->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Shows the pane (in the stand-in frame when it is the parent), where its
// tool bar and its list take clicks.
bool show_pane(QWidget *pane)
{
    // A child widget is not visible until its window is, so the frame is shown as well. Without a
    // parent the pane is its own window.
    if (pane->parentWidget())
        pane->window()->show();
    pane->resize(400, 300);
    pane->show();
    // Mouse events need a window that is really on screen, hence the wait of up to 20 seconds.
    // False when it never appears.
    return QTest::qWaitForWindowExposed(pane->window(), 20000);
}

// Clicks the pane's tool bar button of the command.
bool press(CSnapshotPane &pane, int id) { return ui_click_button_of(pane.action(id)); }

// Clicks row r of the snapshot list (with Ctrl, added to the selection).
void click_row(CSnapshotPane &pane, int r, Qt::KeyboardModifiers mods = {})
{
    // Column 1 holds the label. visualRect gives viewport coordinates, so the click below goes to
    // the viewport and not to the list.
    const QRect at = pane.list()->visualRect(pane.rows()->index(r, 1));
    QTest::mouseClick(pane.list()->viewport(), Qt::LeftButton, mods, at.center());
}

// Selects the Variables pane's rows as a user does: the first clicked, the
// others Ctrl+clicked.
void select_rows(CDataVarViewPane &pane, std::initializer_list<int> rows)
{
    // Rows are positions in the pane's list, which keeps hidden variables, so they do not shift
    // when a column is hidden.
    QTreeView *r = pane.report();
    // The first click carries no modifier and so replaces the old selection; from the second on
    // Ctrl adds to it.
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    for (int row : rows) {
        const QModelIndex at = r->model()->index(row, VAR_COL_NAME);
        r->scrollTo(at);
        // A failed check in a helper leaves only the helper: the test is marked as failed but its
        // next lines still run.
        QVERIFY(QTest::qWaitFor([&] { return r->visualRect(at).isValid(); }, 20000));
        QTest::mouseClick(r->viewport(), Qt::LeftButton, mods, r->visualRect(at).center());
        mods = Qt::ControlModifier;
    }
}

// Chooses the command from the Variables pane's context menu as a user
// does: a right click on the first selected row (the first row when none
// is), its item clicked.
bool choose(CDataVarViewPane &pane, int id)
{
    // This first menu is built just to learn the item's caption. False when there is no menu or no
    // such command.
    std::unique_ptr<QMenu> m(pane.BuildContextMenu());
    QAction *a = m ? menu_item(m.get(), id) : nullptr;
    if (!a)
        return false;
    const QString caption = ui_caption(a);
    // The caption was copied above because the action dies with its menu. The menu is gone before
    // the right click, which brings up the pane's own.
    m.reset();
    QTreeView *r = pane.report();
    const QModelIndexList sel = r->selectionModel()->selectedRows();
    // The click lands on a selected row so that the menu opens over the rows the command is meant
    // for, and the selection need not change.
    const QModelIndex at = r->model()->index(sel.isEmpty() ? 0 : sel.front().row(), VAR_COL_NAME);
    return ui_context_menu_choose(r->viewport(), r->visualRect(at).center(), caption);
}

// Both rectangles of the monitor get the same bounds from the origin, so the size is the one thing
// that differs between the placement cases.
const gui_monitor screen_of(int w, int h)
{
    return gui_monitor{{0, 0, w, h}, {0, 0, w, h}};
}

}  // namespace

// Qt Test runs the private slots in order of declaration and calls init() before each one, and
// before each row of a _data slot. The kernel, the preference manager and the frame are shared by
// all tests; the data, settings and grid are renewed by init().
class DePanesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void colourOfTheWrongSizeIgnored();
    void defaultPlacement_data();
    void defaultPlacement();
    void saveAndLoad();
    void resetRestoresTheOpenGridsFont();
    void questionsRemembered();
    void fontSavedWhenTheDocumentCloses();
    void openWindowSavedAndRestored();
    void namedSetGetsTheCopies();
    void generalPreferencesPageRedrawsTheGrid();

    void textsTheGridReceives_data();
    void textsTheGridReceives();
    void loadingStripsKeywords();
    void byObservationCorrections_data();
    void byObservationCorrections();
    void syntaxErrors();
    void removeKeepsTheBoxes();
    void liveFiltering();
    void openedCentredOnTheFrame();

    void hideAndShowAll();
    void doubleClicks();
    void orderResetAndApplied();
    void rowsDraggedWithinTheList();
    void browseModeGreysKeepAndDrop();
    void selectionToProperties();

    void snapshotList();
    void snapshotLines();
    void snapshotRemoveAndRestore();
    void snapshotLabelsRunAsTyped();
    void snapshotFocusAfterCommands();
};

void DePanesTest::initTestCase()
{
    // Set before kernel_init, so the kernel finds the build directory in its environment from the
    // start; the last argument overwrites a value inherited from the shell.
    setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
    // Writable arrays with static storage, as a real argv has: they stay valid after this function
    // returns. The count passed is 2, without the closing null.
    static char arg0[] = "de_panes_test", arg1[] = "-q";
    static char *argv[] = {arg0, arg1, nullptr};
    QVERIFY(kernel_init(2, argv) >= 0);
    // Created here and not as a global object, since a widget needs the application object, which
    // exists only once main has run.
    frame = new QMainWindow;
    frame->resize(900, 600);
    // From here on the panes and dialogs reach the frame and the grid through these two functions,
    // so a grid opened anew is picked up without setting the link again.
    de_frame_link.frame = link_frame;
    de_frame_link.grid = link_grid;
    gui_msgbox_hooks.run = answer_box;
    snapshot_pane_hooks.input = answer_input;
}

void DePanesTest::cleanupTestCase()
{
    // The document is closed while the frame and the links are still there; the frame goes last.
    dataed_doc_close(&doc);
    de_frame_link = de_frame_link_t{};
    gui_msgbox_hooks.run = nullptr;
    snapshot_pane_hooks.input = nullptr;
    // The placement test removes its override itself, but a failed check leaves it early, so the
    // override is taken off here too.
    gui_monitors_override(nullptr, 0);
    delete frame;
}

// Brings the state shared by the tests back to a known start. The preference manager's values in
// memory and the shared font block are not touched, so tests that change them in a way that
// matters put them back themselves.
void DePanesTest::init()
{
    boxes.clear();
    answer.clear();
    frame_open = true;
    winpref.active_set.clear();
    std::vector<std::string> keys;
    // The names are gathered first and deleted afterwards, so the store is not changed while it is
    // being listed.
    settings_list("", &keys, nullptr);
    for (const std::string &k : keys) settings_delete(k.c_str(), nullptr);
    // Gives 100 observations: price runs 10, 20, ... 1000, ifx runs 1 to 100, the others are
    // constant. The row counts in the filter tests follow from this, and the creation order makes
    // price row 0 and weight row 4 of the Variables pane.
    QCOMPARE(run("clear\rsnapshot erase _all\rset obs 100\rgenerate price = _n * 10\rgenerate mpg = 2\r"
                 "generate ifx = _n\rgenerate str5 make = \"car\"\rgenerate weight = 4\r"),
             0);
    // Opened after the data exist, so its columns are the five variables.
    QVERIFY(open_grid());
    // Tests compare the drained keys with exact command lines, so the ring must be empty when they
    // start.
    qt_keys_drained();
}

// --- preferences ---

void DePanesTest::colourOfTheWrongSizeIgnored()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    // Three bytes where a colour takes four: Load drops the value and keeps the default. The label
    // colour next to it is well formed and shows that one bad value does not stop the others.
    pm.WriteBinary("StringColor", QByteArray("\x10\x20\x30", 3));
    pm.WriteBinary("ValueLabelColor", QByteArray("\x01\x02\x03\x00", 4));
    pm.Load();
    QCOMPARE(pm.values.string_color, (uint32_t)0x0000A0);
    // The stored bytes run red, green, blue, zero and are read with the lowest byte first: 01 02
    // 03 00 becomes 0x030201.
    QCOMPARE(pm.values.label_color, (uint32_t)0x030201);
    // The open grid takes the colours at once: strings in red 160.
    QCOMPARE(doc.grid->palette.string_text, qRgb(160, 0, 0));
    QCOMPARE(doc.grid->palette.vlabel_text, qRgb(1, 2, 3));
    // The same colour with its fourth byte is accepted. The length is given because a zero byte
    // would end a plain C string.
    pm.WriteBinary("StringColor", QByteArray("\x10\x20\x30\x00", 4));
    pm.Load();
    QCOMPARE(doc.grid->palette.string_text, qRgb(0x10, 0x20, 0x30));
}

void DePanesTest::defaultPlacement_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("rect");
    // The rectangle is x, y, width, height.
    QTest::newRow("1280x1024") << 1280 << 1024 << QRect(50, 50, 1150, 795);
    QTest::newRow("1024x720") << 1024 << 720 << QRect(0, 0, 577, 500);
    QTest::newRow("1152x864") << 1152 << 864 << QRect(50, 50, 750, 600);
    QTest::newRow("1920x1080") << 1920 << 1080 << QRect(50, 50, 1150, 795);
    // As wide as the first case but 24 pixels lower, and it gets the smaller window: the height
    // decides here, not only the width.
    QTest::newRow("1280x1000") << 1280 << 1000 << QRect(50, 50, 750, 600);
}

void DePanesTest::defaultPlacement()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, rect);
    const gui_monitor m[] = {screen_of(w, h)};
    gui_monitors_override(m, 1);
    gui_placement p;
    CDePrefManager::Instance().SetDefaults(&p);
    // The placement keeps edges while QRect takes a size, so width() and height() are used and not
    // right and bottom.
    QCOMPARE(QRect(p.normal.left, p.normal.top, p.normal.width(), p.normal.height()), rect);
    QCOMPARE(p.show_cmd, (int32_t)GUI_SHOW_NORMAL);
    // Nothing stored: Load keeps the default placement.
    CDePrefManager::Instance().Load();
    // init() removed the stored settings, so there is no saved placement that could replace the
    // default.
    QCOMPARE(CDePrefManager::Instance().placement.normal, p.normal);
    gui_monitors_override(nullptr, 0);
}

void DePanesTest::saveAndLoad()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    frame_open = false;   // no window: the manager's own values only
    pm.values.copy_varnames = 0;
    pm.values.print_color = 1;
    pm.values.string_color = 0x123456;
    pm.find_match_type = 1;
    pm.find_ignore_diacritic = 1;
    QFont f("DejaVu Sans Mono");
    f.setPointSize(14);
    // The font is not among the manager's values; Save takes it from the shared block and Load
    // puts it back there.
    dataed_font_block() = f;
    pm.Save();
    std::string v;
    // settings_get answers 0 when the value exists. Numbers are stored as text, so the 0 set above
    // reads back as "0".
    QCOMPARE(settings_get("DataEditor", "CopyVariableNames", v), 0);
    QCOMPARE(QString::fromStdString(v), QString("0"));
    QCOMPARE(settings_get("DataEditor", "EditLogFont", v), 0);
    QCOMPARE(QString::fromStdString(v), f.toString());
    // Changed in memory before Load, so that a match afterwards can only come from the store and
    // not from what Save left behind.
    pm.values.copy_varnames = 1;
    pm.values.print_color = 0;
    pm.values.string_color = 0;
    pm.find_match_type = 0;
    dataed_font_block() = pm.default_font;
    pm.Load();
    QCOMPARE((int)pm.values.copy_varnames, 0);
    QCOMPARE((int)pm.values.print_color, 1);
    QCOMPARE(pm.values.string_color, (uint32_t)0x123456);
    QCOMPARE(pm.find_match_type, 1);
    QCOMPARE(pm.find_ignore_diacritic, 1);
    QCOMPARE(dataed_font_block().pointSize(), 14);
    // Reset returns to the built-in values, which differ from the ones just loaded: names copied
    // again, strings in red 160, match type 0.
    pm.Reset();
    QCOMPARE((int)pm.values.copy_varnames, 1);
    QCOMPARE(pm.values.string_color, (uint32_t)0x0000A0);
    QCOMPARE(pm.find_match_type, 0);
}

void DePanesTest::resetRestoresTheOpenGridsFont()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    // Measured rather than written down, as the width of a character depends on the fonts of the
    // machine.
    const int default_width = doc.grid->char_width;
    QFont big("DejaVu Sans Mono");
    big.setPixelSize(30);
    dataed_font_block() = big;
    // The call takes no font: it reads the shared block, so the block has to be set first.
    dataed_apply_font(doc.grid);
    QVERIFY(doc.grid->char_width > default_width);
    // Stored as well, so that the last check of this test shows Reset removing a value that was
    // really there.
    pm.WriteFont(CDePrefManager::FONT, big);
    pm.Reset();
    QVERIFY(doc.grid->font);
    QCOMPARE(doc.grid->font->pointSize(), 8);
    QCOMPARE(doc.grid->font->family(), gui_fixed_font_face());
    QCOMPARE(doc.grid->char_width, default_width);
    std::string v;
    // Nonzero means no such value: the font is back to the default because nothing is stored, not
    // because the default was written.
    QVERIFY(settings_get("DataEditor", "EditLogFont", v) != 0);
}

void DePanesTest::questionsRemembered()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    answer = gui_text_ui_ex("BTN_NO");
    // The questions answer with numbers: 7 for No and 6 for Yes.
    QCOMPARE(gui_data_editor_confirm_edit_mode(pm, frame), 7);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_TO_EDIT_1")),
             qPrintable(boxes[0]));
    // Ticked "do not ask again" (as the General Preferences page clears
    // its box): no question, Yes.
    pm.WriteIntRaw("EditModeNoWarn", 1);
    QCOMPARE(gui_data_editor_confirm_edit_mode(pm, frame), 6);
    QCOMPARE(boxes.size(), 1);
    // Set on again: the question comes back.
    pm.WriteIntRaw("EditModeNoWarn", 0);
    QCOMPARE(gui_data_editor_confirm_edit_mode(pm, frame), 7);
    QCOMPARE(boxes.size(), 2);
    pm.WriteIntRaw("MouseNavNoWarn", 1);
    // `answer` is still No, so a 6 can only come from the remembered setting and not from a box.
    QCOMPARE(gui_data_editor_confirm_mouse_navigation(pm, frame), 6);
    answer = gui_text_ui_ex("BTN_YES");
    QCOMPARE(gui_data_editor_confirm_paste_filtered(pm, frame), 6);
    // Two boxes came from the edit mode question and one from the paste question. The mouse
    // question in between added none.
    QCOMPARE(boxes.size(), 3);
}

void DePanesTest::fontSavedWhenTheDocumentCloses()
{
    QFont f("DejaVu Sans Mono");
    f.setPointSize(11);
    dataed_font_block() = f;
    std::string v;
    // Deleted first, so that the value found after closing was written by the close.
    settings_delete("DataEditor", "EditLogFont");
    QVERIFY(settings_get("DataEditor", "EditLogFont", v) != 0);
    dataed_doc_close(&doc);
    QCOMPARE(settings_get("DataEditor", "EditLogFont", v), 0);
    QCOMPARE(QString::fromStdString(v), f.toString());
    // The shared font block outlives the document, and init() would open the next grid with this
    // 11 point font.
    dataed_font_block() = CDePrefManager::Instance().default_font;
}

// The open window's placement, layout, pane states and tool bars are saved;
// Load hands the manager to the window to restore them.
CSnapshotPane *saved_snaps = nullptr;
// At file scope because the hooks below capture nothing and need some way to reach the test's
// local panes.
CDataVarViewPane *saved_vars = nullptr;
CDePropertyPane *saved_props = nullptr;
int applied = 0, bars_saved = 0;

void DePanesTest::openWindowSavedAndRestored()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    CSnapshotPane snaps(frame);
    CDataVarViewPane vars(frame);
    CDePropertyPane props(frame);
    saved_snaps = &snaps;
    saved_vars = &vars;
    saved_props = &props;
    applied = bars_saved = 0;
    de_frame_link.snapshots = [] { return saved_snaps; };
    de_frame_link.vars = [] { return saved_vars; };
    de_frame_link.properties = [] { return saved_props; };
    // The comparison adds 1 only when the manager handed over is the shared one, so the counter
    // checks the argument along with the call.
    de_frame_link.apply_prefs = [](CDePrefManager *m) { applied += m == &CDePrefManager::Instance(); };
    de_frame_link.save_command_bars = [](CDePrefManager *m) {
        bars_saved += m == &CDePrefManager::Instance();
        m->WriteStringRaw("CommandBars", "1");
    };
    frame->setGeometry(120, 130, 640, 480);
    // A width unlikely to be the default, so that a new pane showing 133 must have read it from
    // the store.
    snaps.list()->header()->resizeSection(1, 133);
    // With a window open Save also asks the frame for its geometry and the hooked panes for their
    // states, so both have to be ready before this call.
    pm.Save();
    QCOMPARE(bars_saved, 1);
    QCOMPARE(pm.placement.normal.width(), 640);
    std::string v;
    QCOMPARE(settings_get("DataEditor", "SnapshotCtrlState", v), 0);
    QVERIFY(pm.LoadReportDefaults(snaps.list()->header(), CDePrefManager::SNAPSHOT_DEFAULTS));
    QCOMPARE(settings_get("DataEditor", "WinPlacement", v), 0);
    QVERIFY(pm.LoadLayout(frame));
    pm.Load();
    QCOMPARE(applied, 1);
    // A new pane takes the saved column widths.
    CSnapshotPane again(frame);
    // The constructor has taken the widths already; nothing was loaded into this pane by hand.
    QCOMPARE(again.list()->header()->sectionSize(1), 133);
    // Without a window Load restores nothing.
    frame_open = false;
    pm.Load();
    QCOMPARE(applied, 1);
    // The hooks return pointers to panes that die with this function, so they must be taken off
    // before it ends.
    de_frame_link.snapshots = nullptr;
    de_frame_link.vars = nullptr;
    de_frame_link.properties = nullptr;
    de_frame_link.apply_prefs = nullptr;
    de_frame_link.save_command_bars = nullptr;
}

void DePanesTest::namedSetGetsTheCopies()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    frame_open = false;
    // With a named set active the manager also works under "Work\DataEditor", while the plain
    // section keeps its own copy of the values.
    winpref.active_set = "Work";
    pm.Load();
    pm.values.string_color = 0x00FF00;
    pm.WriteIntRaw("EditModeNoWarn", 1);
    pm.Save();
    QByteArray b;
    QVERIFY(pm.GetBinary("StringColor", &b));
    // 0x00FF00 has the lowest byte first, so green is the second of the four bytes.
    QCOMPARE(b, QByteArray("\x00\xFF\x00\x00", 4));
    std::string v;
    QCOMPARE(settings_get("Work\\DataEditor", "StringColor", v), 0);
    QCOMPARE(settings_get("DataEditor", "StringColor", v), 0);
    pm.values.string_color = 0;
    pm.Load();
    QCOMPARE(pm.values.string_color, (uint32_t)0x00FF00);
    // The remembered answer stays in the plain section.
    QCOMPARE(pm.GetIntRaw("EditModeNoWarn", 0), 1);
    // The set is left before Reset, so that Reset runs without one and the later tests start from
    // the plain section.
    winpref.active_set.clear();
    pm.Reset();
}

void DePanesTest::generalPreferencesPageRedrawsTheGrid()
{
    {
        // The dialog lives in a block of its own: the checks after it see what Apply left behind
        // once the dialog is destroyed.
        GuiGeneralPrefsDialog d(nullptr, GUI_PREFS_PAGE_DATAEDITOR);
        auto *page = static_cast<GuiDataEditorPage *>(d.page(GUI_PREFS_PAGE_DATAEDITOR));
        QVERIFY(ui_show(&d));
        // The labels' colour button opens the colour dialog: the colour
        // typed into its HTML field, then OK.
        bool picked = false;
        // Registered before the click because the colour dialog is modal and the click does not
        // return until it closes. The lambda then works inside that dialog.
        qt_when_modal([&](QWidget *w) {
            if (auto *cd = qobject_cast<QColorDialog *>(w)) {
                // The fields are searched by what they show, and the HTML one is the visible field
                // whose text begins with '#'.
                for (QLineEdit *e : cd->findChildren<QLineEdit *>())
                    if (e->isVisible() && e->text().startsWith('#'))
                        picked = ui_type_into(e, QStringLiteral("#0ac81e"));
                // The colour dialog has other push buttons too, so OK is recognised by its accept
                // role in the button box. The visibility test stops further clicks once the dialog
                // has closed.
                for (QPushButton *b : cd->findChildren<QPushButton *>())
                    if (picked && cd->isVisible() && b->isVisible() &&
                        qobject_cast<QDialogButtonBox *>(b->parentWidget()) &&
                        static_cast<QDialogButtonBox *>(b->parentWidget())->buttonRole(b) == QDialogButtonBox::AcceptRole)
                        ui_click_button(b);
            }
            // Reached with an open dialog when the typing or OK did not work. Closing it lets the
            // click return and the test fail, where it would otherwise wait forever.
            if (w->isVisible())
                static_cast<QDialog *>(w)->reject();
        });
        QVERIFY(ui_click_button(page->labels));
        QVERIFY(picked);
        // #0ac81e in decimal: 0a is 10, c8 is 200 and 1e is 30.
        QCOMPARE(page->labels->color(), QColor(10, 200, 30));
        QVERIFY(ui_set_checked(page->print_color, true));
        QVERIFY(ui_click_button(d.applyButton()));
    }
    // The same colour with red in the lowest byte: 1E blue, C8 green, 0A red.
    QCOMPARE(CDePrefManager::Instance().values.label_color, (uint32_t)0x1EC80A);
    QCOMPARE((int)CDePrefManager::Instance().values.print_color, 1);
    QCOMPARE(doc.grid->palette.vlabel_text, qRgb(10, 200, 30));
    CDePrefManager::Instance().Reset();
    // Reset reaches the open grid without any further call; blue 160 is the default for labels.
    QCOMPARE(doc.grid->palette.vlabel_text, qRgb(0, 0, 160));
}

// --- the filter dialog ---

void DePanesTest::textsTheGridReceives_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("if_text");
    QTest::addColumn<QString>("in_text");
    QTest::addColumn<int>("rows");
    // price is ten times the observation number, so price>100 leaves observations 11 to 100, which
    // is 90 rows.
    QTest::newRow("bare expression") << "price>100" << "" << "if price>100" << "" << 90;
    QTest::newRow("keyed expression") << "  if price>100 " << "" << "if price>100" << "" << 90;
    QTest::newRow("bare range") << "" << "1/25" << "" << "in 1/25" << 25;
    QTest::newRow("keyed range") << "" << "in 1/25" << "" << "in 1/25" << 25;
    // Both conditions hold for observations 11 to 30 only: 20 rows.
    QTest::newRow("both") << "price>100" << "5/30" << "if price>100" << "in 5/30" << 20;
    // A variable whose name begins with the keyword is no keyword.
    QTest::newRow("ifx") << "ifx>3" << "" << "if ifx>3" << "" << 97;
    // No blank follows the keyword, so "if(" is taken as part of the expression and a second "if"
    // goes in front. This case leaves the test early, so its row count is not compared.
    QTest::newRow("if(") << "if(ifx>3)" << "" << "if if(ifx>3)" << "" << 100;
}

void DePanesTest::textsTheGridReceives()
{
    QFETCH(QString, expression);
    QFETCH(QString, range);
    QFETCH(QString, if_text);
    QFETCH(QString, in_text);
    QFETCH(int, rows);
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    d.expression->setText(expression);
    d.range->setText(range);
    // Read before Enter is pressed: the two getters build the texts from the boxes alone, and the
    // grid has not been touched yet.
    QCOMPARE(d.GetIfExpression(), if_text);
    QCOMPARE(d.GetInRange(), in_text);
    if (if_text.startsWith("if if(")) {
        // "if(" is read as an expression and refused by the parser.
        QTest::keyClick(d.expression, Qt::Key_Return);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(QString(doc.grid->if_text), QString());
        return;
    }
    QTest::keyClick(d.expression, Qt::Key_Return);
    // Comparing the whole list, not its size, makes a failure print the message that came up.
    QCOMPARE(boxes, QStringList());
    QCOMPARE(QString(doc.grid->if_text), if_text);
    QCOMPARE(QString(doc.grid->in_text), in_text);
    QCOMPARE(doc.grid->n_rows, (int64_t)rows);
}

void DePanesTest::loadingStripsKeywords()
{
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    // Chosen first so that the loading has something to undo: a range must switch the dialog back
    // to the range box and disable From and To.
    QVERIFY(ui_click_check(d.by_obs));
    d.SetFilter(" if  ifx>3 ", "in 1/5");
    QCOMPARE(d.expression->text(), QString("ifx>3"));
    QCOMPARE(d.range->text(), QString("1/5"));
    QVERIFY(d.use_range->isChecked());
    QVERIFY(d.range->isEnabled());
    QVERIFY(!d.from->isEnabled() && !d.to_spin->isEnabled());
    // Without a blank after it "in" is no keyword, so "in1/5" stays whole, just as ifx does.
    d.SetFilter("ifx>3", "in1/5");
    QCOMPARE(d.expression->text(), QString("ifx>3"));
    QCOMPARE(d.range->text(), QString("in1/5"));
    // The expression builder is not there yet: "..." leaves the box alone.
    QVERIFY(ui_click_button(d.builder));
    QCOMPARE(d.expression->text(), QString("ifx>3"));
    // The keyword alone, with nothing after it, counts too.
    QVERIFY(de_filter_has_keyword("if", "if"));
    QVERIFY(!de_filter_has_keyword("ifx", "if"));
    // A tab separates the keyword as well as a blank does.
    QCOMPARE(de_filter_strip_keyword("in\t1/2", "in"), QString("1/2"));
}

void DePanesTest::byObservationCorrections_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("from_after");
    QTest::addColumn<QString>("to_after");
    QTest::newRow("to below from") << "50" << "20" << "50" << "50";
    // Two corrections in a row: From 150 comes down to the last observation, 100, and To 20, now
    // below it, is raised to 100.
    QTest::newRow("from above the data") << "150" << "20" << "100" << "100";
    QTest::newRow("to above the data") << "3" << "500" << "3" << "100";
    QTest::newRow("in order") << "10" << "12" << "10" << "12";
}

void DePanesTest::byObservationCorrections()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, from_after);
    QFETCH(QString, to_after);
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    // The dialog opens with the full span of the data, 1 to the number of observations.
    QCOMPARE(d.from->text(), QString("1"));
    QCOMPARE(d.to->text(), QString("100"));
    QVERIFY(ui_click_check(d.by_obs));
    QVERIFY(!d.range->isEnabled() && d.from->isEnabled() && d.to->isEnabled());
    d.from->setText(from);
    d.to->setText(to);
    // Poll brings the buttons in line with the boxes. It is called by hand here and in the tests
    // below, so they need not wait for the dialog to do it.
    d.Poll();
    QVERIFY(ui_click_button(d.apply));
    QCOMPARE(d.from->text(), from_after);
    QCOMPARE(d.to->text(), to_after);
    QCOMPARE(QString(doc.grid->in_text), "in " + from_after + "/" + to_after);
    // Both ends count, so 50/50 shows one row and 3/100 shows 98.
    QCOMPARE(doc.grid->n_rows, (int64_t)(to_after.toInt() - from_after.toInt() + 1));
    // Typing a From above the limit makes it the limit at once.
    d.from->clear();
    // Typed key by key: 9 and 99 are within the limit, and the third digit makes 999, which turns
    // into 100.
    QTest::keyClicks(d.from, "999");
    QCOMPARE(d.from->text(), QString("100"));
}

void DePanesTest::syntaxErrors()
{
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    d.expression->setText("price >");
    // Enter in the box applies.
    QTest::keyClick(d.expression, Qt::Key_Return);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(gui_text_ui_ex("FILTER_MSGBOX_EXPRESSION_ERROR") + "|"), qPrintable(boxes[0]));
    // The message quotes the expression as the user typed it, without the "if" that is put in
    // front for the grid.
    QVERIFY2(boxes[0].contains("price >") && !boxes[0].contains("if price"), qPrintable(boxes[0]));
    QCOMPARE(QString(doc.grid->filter_text), QString());
    // Made valid, so that the next error can only be about the range.
    d.expression->setText("price > 5");
    d.range->setText("1/x/y");
    QTest::keyClick(d.range, Qt::Key_Return);
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes[1].startsWith(gui_text_ui_ex("FILTER_MSGBOX_INRANGE_ERROR") + "||"), qPrintable(boxes[1]));
    // The valid expression was not applied either: one wrong box stops the whole filter.
    QCOMPARE(QString(doc.grid->filter_text), QString());
}

void DePanesTest::removeKeepsTheBoxes()
{
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    d.Poll();
    // The boxes are empty and the grid has no filter, so there is nothing to apply and nothing to
    // remove.
    QVERIFY(!d.apply->isEnabled());
    QVERIFY(!d.remove->isEnabled());
    d.expression->setText("price>500");
    d.range->setText("1/80");
    d.Poll();
    QVERIFY(d.apply->isEnabled());
    QVERIFY(ui_click_button(d.apply));
    // price>500 begins at observation 51 and the range ends at 80: 30 rows.
    QCOMPARE(doc.grid->n_rows, (int64_t)30);
    d.Poll();
    // Apply is on only while the boxes differ from the filter in force, and they now agree.
    QVERIFY(!d.apply->isEnabled());
    QVERIFY(d.remove->isEnabled());
    QVERIFY(ui_click_button(d.remove));
    QCOMPARE(QString(doc.grid->filter_text), QString());
    QCOMPARE(doc.grid->n_rows, (int64_t)100);
    QCOMPARE(d.expression->text(), QString("price>500"));
    QCOMPARE(d.range->text(), QString("1/80"));
    d.Poll();
    // After Remove the boxes still hold their texts and the grid has none, so they differ again.
    QVERIFY(d.apply->isEnabled());
    QVERIFY(!d.remove->isEnabled());
}

void DePanesTest::liveFiltering()
{
    CDataEditorFilterDlg d(frame);
    QVERIFY(ui_show(&d));
    d.Poll();
    QVERIFY(d.live->isChecked());
    d.expression->setText("price>900");
    QVERIFY(ui_click_check(d.live));   // off
    QCOMPARE((int)doc.grid->live_filter, 0);
    // The text typed above was not applied by switching live filtering off.
    QCOMPARE(QString(doc.grid->if_text), QString());
    QVERIFY(ui_click_check(d.live));   // on: applied
    QCOMPARE((int)doc.grid->live_filter, 1);
    QCOMPARE(QString(doc.grid->if_text), QString("if price>900"));
    // Observations 91 to 100.
    QCOMPARE(doc.grid->n_rows, (int64_t)10);
    // Changed elsewhere: the box follows; a stale filter turns Apply on.
    doc.grid->live_filter = 0;
    // Set straight on the grid, as if something outside the dialog had done it; the dialog learns
    // of it at the next Poll.
    doc.grid->filter_stale = 1;
    d.Poll();
    QVERIFY(!d.live->isChecked());
    QVERIFY(d.apply->isEnabled());
    doc.grid->filter_stale = 0;
    d.Poll();
    QVERIFY(!d.apply->isEnabled());
    doc.grid->live_filter = 1;
    // While the grid builds its filter Apply is off.
    doc.grid->filtering = 1;
    // A changed expression would turn Apply on by itself, so the check below shows that the
    // running build takes precedence.
    d.expression->setText("price>1");
    d.Poll();
    QVERIFY(!d.apply->isEnabled());
    doc.grid->filtering = 0;
}

void DePanesTest::openedCentredOnTheFrame()
{
    // The caller's pointer keeps the dialog between calls: null at first, filled by the first
    // successful one.
    CDataEditorFilterDlg *kept = nullptr;
    frame_open = false;
    QVERIFY(!de_show_filter_dialog(frame, &kept));
    frame_open = true;
    // Set without the dialog, which has to pick the filter up from the grid when it opens and drop
    // the keywords.
    dataed_set_obs_filter(doc.grid, "if price>10", "in 2/50");
    frame->move(100, 100);
    QVERIFY(de_show_filter_dialog(frame, &kept));
    QVERIFY(kept && kept->isVisible());
    QCOMPARE(kept->expression->text(), QString("price>10"));
    QCOMPARE(kept->range->text(), QString("2/50"));
    const QPoint fc = frame->frameGeometry().center(), dc = kept->frameGeometry().center();
    // Centring halves odd sizes, so two pixels either way are allowed.
    QVERIFY2(std::abs(fc.x() - dc.x()) <= 2 && std::abs(fc.y() - dc.y()) <= 2, "centred");
    QVERIFY(ui_click_button(kept->close));
    QVERIFY(!kept->isVisible());
    CDataEditorFilterDlg *same = kept;
    // Closing only hid the dialog; the second call shows the same object again and makes no new
    // one.
    QVERIFY(de_show_filter_dialog(frame, &kept) == same);
    QVERIFY(kept->isVisible());
    // Deleted here because the close button does not destroy it.
    delete kept;
}

// --- the Variables pane ---

void DePanesTest::hideAndShowAll()
{
    CDataVarViewPane pane(frame);
    // The model belongs to the grid's column map and is shared, so hiding a row in the pane
    // changes the grid's columns at once.
    pane.AttachModel(doc.grid->colmap->pane);
    QVERIFY(show_pane(&pane));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx make weight"));
    // mpg and make.
    select_rows(pane, {1, 3});
    std::unique_ptr<QMenu> m(pane.BuildContextMenu());
    QVERIFY(m);
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_SHOW_ALL)->isEnabled());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_HIDE)->isEnabled());
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_SHOW)->isEnabled());
    // The cursor can go to one column only, so the command is off with two rows selected.
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_MOVE_CURSOR)->isEnabled());
    QCOMPARE(menu_item(m.get(), DEVAR_CMD_COPY)->text(), gui_text_menu("POPUP_COPY_VARLIST") + "\tCtrl+C");
    QVERIFY(choose(pane, DEVAR_CMD_HIDE));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price ifx weight"));
    QCOMPARE((int)doc.grid->vars_filtered, 1);
    // The items' states are fixed when the menu is built, so after each change a new menu is
    // needed to see them.
    m.reset(pane.BuildContextMenu());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_SHOW_ALL)->isEnabled());
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_HIDE)->isEnabled());
    // Hiding leaves the two rows in the list and still selected, so they can be shown again from
    // there.
    QVERIFY(menu_item(m.get(), DEVAR_CMD_SHOW)->isEnabled());
    QVERIFY(choose(pane, DEVAR_CMD_SHOW_ALL));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx make weight"));
    QCOMPARE((int)doc.grid->vars_filtered, 0);
    m.reset(pane.BuildContextMenu());
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_SHOW_ALL)->isEnabled());
    select_rows(pane, {2});
    QVERIFY(choose(pane, DEVAR_CMD_SHOW_ONLY));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("ifx"));
    // Without a Data Editor there is no menu.
    frame_open = false;
    QVERIFY(!pane.BuildContextMenu());
}

void DePanesTest::doubleClicks()
{
    CDataVarViewPane pane(nullptr);
    pane.resize(500, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.AttachModel(doc.grid->colmap->pane);
    select_rows(pane, {3});
    QVERIFY(choose(pane, DEVAR_CMD_HIDE));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx weight"));
    // On the name of the hidden make: shown, and the cursor on its column.
    const QPoint on_make = pane.report()->visualRect(pane.report()->model()->index(3, VAR_COL_NAME)).center();
    // A user's double click begins with a plain click, so one is sent before it.
    QTest::mouseClick(pane.report()->viewport(), Qt::LeftButton, {}, on_make);
    QTest::mouseDClick(pane.report()->viewport(), Qt::LeftButton, {}, on_make);
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx make weight"));
    // cur_col counts the visible columns from 1: price, mpg, ifx, make.
    QCOMPARE(doc.grid->cur_col, 4);
    // On the show box only the box changes: hidden again, the cursor stays
    // where the columns leave it.
    QTest::mouseClick(pane.report()->viewport(), Qt::LeftButton, {},
                      pane.report()->visualRect(pane.report()->model()->index(1, VAR_COL_SHOW)).center());
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price ifx make weight"));
    select_rows(pane, {4});
    QVERIFY(choose(pane, DEVAR_CMD_MOVE_CURSOR));
    // weight is the fifth variable, but with mpg hidden it stands in the fourth column.
    QCOMPARE(doc.grid->cur_col, 4);
    QCOMPARE(std::string(gcm_name(doc.grid->colmap, doc.grid->cur_col - 1)), std::string("weight"));
}

void DePanesTest::orderResetAndApplied()
{
    CDataVarViewPane pane(frame);
    VarPaneModel *m = doc.grid->colmap->pane;
    pane.AttachModel(m);
    QVERIFY(show_pane(&pane));
    std::unique_ptr<QMenu> menu(pane.BuildContextMenu());
    QVERIFY(!menu_item(menu.get(), DEVAR_CMD_RESET_ORDER)->isEnabled());
    QVERIFY(!menu_item(menu.get(), DEVAR_CMD_APPLY_ORDER)->isEnabled());
    // weight dragged to the front.
    const int32_t pos[] = {4};
    // Takes a list of positions, its length and the target position. The model's callback is
    // called directly, so the pane and the grid are told of the move in the next two lines.
    m->cb.move_rows(m, pos, 1, 0);
    pane.Refresh();
    gui_data_editor_refresh_columns();
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("weight price mpg ifx make"));
    menu.reset(pane.BuildContextMenu());
    QVERIFY(menu_item(menu.get(), DEVAR_CMD_RESET_ORDER)->isEnabled());
    QVERIFY(menu_item(menu.get(), DEVAR_CMD_APPLY_ORDER)->isEnabled());
    QVERIFY(choose(pane, DEVAR_CMD_RESET_ORDER));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx make weight"));
    menu.reset(pane.BuildContextMenu());
    QVERIFY(!menu_item(menu.get(), DEVAR_CMD_APPLY_ORDER)->isEnabled());
    // Again, and applied: the order line runs the order program.
    m->cb.move_rows(m, pos, 1, 0);
    pane.Refresh();
    answer = gui_text_ui_ex("BTN_CHANGE");
    // The command asks first and then only puts a line into the key ring; the data do not change
    // until run() executes it below.
    QVERIFY(choose(pane, DEVAR_CMD_APPLY_ORDER));
    const std::string line = qt_keys_drained();
    // Naming the two leading variables is enough: the order command moves them to the front and
    // the others follow in their old order.
    QCOMPARE(QString::fromStdString(line), QString("order weight price\r"));
    QCOMPARE(run(line), 0);
    QCOMPARE(QString::fromStdString(dataset_names()), QString("weight price mpg ifx make"));
}

void DePanesTest::rowsDraggedWithinTheList()
{
    CDataVarViewPane pane(nullptr);
    pane.resize(500, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.AttachModel(doc.grid->colmap->pane);
    QAbstractItemModel *t = pane.report()->model();
    QVERIFY(t->mimeTypes().contains("application/x-korva-DataEditor"));
    // Taken while price is still the first row; both drops below use this point.
    const QPoint on_first = pane.report()->visualRect(t->index(0, VAR_COL_NAME)).center();
    // A plain text drop (from elsewhere) is not taken.
    {
        QMimeData text;
        text.setText(" weight");
        // The text does name a variable, but only data in the pane's own format is accepted, and
        // the columns stay as they were.
        QVERIFY(!pane.DropRowData(&text, on_first));
        QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("price mpg ifx make weight"));
    }
    // weight and ifx dragged onto price: they go before it, in list order.
    std::unique_ptr<QMimeData> rows(t->mimeData({t->index(4, VAR_COL_NAME), t->index(2, VAR_COL_LABEL)}));
    // The rows were given as 4 and 2, with cells from different columns. The data holds row
    // numbers only, sorted, each followed by a blank.
    QCOMPARE(rows->data("application/x-korva-DataEditor"), QByteArray("2 4 "));
    QVERIFY(pane.DropRowData(rows.get(), on_first));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("ifx weight price mpg make"));
    std::unique_ptr<QMenu> m(pane.BuildContextMenu());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_RESET_ORDER)->isEnabled());
}

void DePanesTest::browseModeGreysKeepAndDrop()
{
    CDataVarViewPane pane(frame);
    pane.AttachModel(doc.grid->colmap->pane);
    QVERIFY(show_pane(&pane));
    select_rows(pane, {0});
    std::unique_ptr<QMenu> m(pane.BuildContextMenu());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_KEEP)->isEnabled());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_DROP)->isEnabled());
    // Set on the grid directly. The pane looks at it when it builds the menu, so the menu has to
    // be built again.
    doc.grid->edit_mode = 0;
    m.reset(pane.BuildContextMenu());
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_KEEP)->isEnabled());
    QVERIFY(!menu_item(m.get(), DEVAR_CMD_DROP)->isEnabled());
    // Hiding and moving the cursor change only the view, so they stay available where Keep and
    // Drop, which change the data, do not.
    QVERIFY(menu_item(m.get(), DEVAR_CMD_HIDE)->isEnabled());
    QVERIFY(menu_item(m.get(), DEVAR_CMD_MOVE_CURSOR)->isEnabled());
    QVERIFY(choose(pane, DEVAR_CMD_HIDE));
    QCOMPARE(QString::fromStdString(columns(doc.grid)), QString("mpg ifx make weight"));
    doc.grid->edit_mode = 1;
    // Keep in edit mode asks, then submits.
    select_rows(pane, {1});
    answer = gui_text_ui_ex("BTN_YES");
    QVERIFY(choose(pane, DEVAR_CMD_KEEP));
    // The line waits in the key ring and is not run here, so the data stay whole.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("keep mpg\r"));
}

void DePanesTest::selectionToProperties()
{
    CDataVarViewPane pane(nullptr);
    pane.resize(500, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    CDePropertyPane props(frame);
    pane.AttachModel(doc.grid->colmap->pane);
    int refreshed = 0;
    // The hook captures nothing and reaches the counter through this static pointer, which is set
    // anew in the next line.
    static int *counter = nullptr;
    counter = &refreshed;
    de_frame_link.side_pane_refresh = [] { ++*counter; };
    select_rows(pane, {3});
    // (as the Data Editor window hands the selection to its Properties pane)
    pane.ShowSelectionInProperties(&props);
    QCOMPARE(props.value_item(PROP_VAR_NAME)->text(), QString("make"));
    QTest::mouseClick(pane.report()->viewport(), Qt::LeftButton, {},
                      pane.report()->visualRect(pane.report()->model()->index(1, VAR_COL_NAME)).center());
    // Only that the hook was called matters; how many times it is called per click is left open.
    QVERIFY(refreshed > 0);
    // The counter is a local variable, so the hook must not outlive this function.
    de_frame_link.side_pane_refresh = nullptr;
}

// --- the Snapshots pane ---

void DePanesTest::snapshotList()
{
    {
        CSnapshotPane empty(frame);
        QCOMPARE(empty.rows()->rowCount(), 0);
        // isHidden and not isVisible: the pane was never shown, so none of its children would
        // count as visible.
        QVERIFY(!empty.emptyLabel()->isHidden());
        QCOMPARE(empty.emptyLabel()->text(), gui_text_ui_core("LBL_REPORT_EMPTY"));
        QVERIFY(empty.action(SNAP_CMD_SAVE)->isEnabled());
        for (int id : {SNAP_CMD_RELABEL, SNAP_CMD_REMOVE, SNAP_CMD_RESTORE}) QVERIFY(!empty.action(id)->isEnabled());
        QCOMPARE(empty.action(SNAP_CMD_SAVE)->toolTip(), gui_text_ui_core("TB_SNAPSHOT_ADD"));
    }
    // Leaves snapshots 1 and 3. The numbers keep their gap, so row 1 of the list carries number 3.
    QCOMPARE(run("snapshot save, label(first)\rsnapshot save\rsnapshot save, label(third)\rsnapshot erase 2\r"), 0);
    CSnapshotPane pane(frame);
    QVERIFY(show_pane(&pane));
    QCOMPARE(pane.rows()->rowCount(), 2);
    QVERIFY(pane.emptyLabel()->isHidden());
    QCOMPARE(pane.rows()->item(0, 0)->text(), QString("1"));
    QCOMPARE(pane.rows()->item(1, 0)->text(), QString("3"));
    QCOMPARE(pane.rows()->item(1, 1)->text(), QString("third"));
    QVERIFY(!pane.rows()->item(1, 2)->text().isEmpty());
    QCOMPARE(pane.rows()->item(1, 3)->text(), QString("[Untitled]"));
    // The save box proposes the label of number 4.
    typed.clear();
    input_ok = false;
    QVERIFY(press(pane, SNAP_CMD_SAVE));
    // One more than the highest number in use, not the number of rows, which is 2.
    QCOMPARE(proposed, gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_FMT", "%d", 4));
    QCOMPARE(asked_content, gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_LABEL_FMT", "%d", 4));
    QCOMPARE(asked_title, gui_text_ui_ex("SNAPSHOT_LBL_SNAPSHOT_ADD"));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    // A cancelled box submits nothing and leaves the pane expecting no new snapshot.
    QCOMPARE(pane.snapshotAdded(), 0);
    // Set back for the tests that follow, because init() does not do it.
    input_ok = true;
    // A saved dataset's file name without its folder.
    const QString file = QDir::tempPath() + "/de_panes_snap.dta";
    // The save gives the dataset a file name, which the next snapshot records; `replace` lets the
    // test run again over the file it left behind.
    QCOMPARE(run("save \"" + file.toStdString() + "\", replace\rsnapshot save\r"), 0);
    // The kernel ran the commands without telling this pane, so the list is read again by hand.
    pane.RefreshFromKernel();
    QCOMPARE(pane.rows()->rowCount(), 3);
    QCOMPARE(pane.rows()->item(2, 3)->text(), QString("de_panes_snap.dta"));
}

void DePanesTest::snapshotLines()
{
    QCOMPARE(run("snapshot save\rsnapshot save\rsnapshot save\r"), 0);
    CSnapshotPane pane(frame);
    QVERIFY(show_pane(&pane));
    input_ok = true;
    typed.clear();
    QVERIFY(press(pane, SNAP_CMD_SAVE));
    // An empty label leaves out the whole option. The lines are only drained and not run in this
    // test, so the list stays at three rows.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot save\r"));
    QCOMPARE(pane.snapshotAdded(), 1);
    struct label_case { QString typed; QString line; };
    // A backquote and a dollar sign get a backslash, which keeps the interpreter from expanding
    // them. A label that contains double quotes is wrapped in compound quotes instead.
    const label_case saves[] = {
        {"plain", "snapshot save, label(\"plain\")\r"},
        {"it's `odd'", "snapshot save, label(\"it's \\`odd'\")\r"},
        {"say \"hi\"", "snapshot save, label(`\"say \"hi\"\"')\r"},
        {"cost $x", "snapshot save, label(\"cost \\$x\")\r"},
    };
    for (const label_case &c : saves) {
        typed = c.typed;
        QVERIFY(press(pane, SNAP_CMD_SAVE));
        QCOMPARE(QString::fromStdString(qt_keys_drained()), c.line);
    }
    // 100 characters: the first 80; a pair of surrogates is not split.
    typed = QString(100, 'a');
    QVERIFY(press(pane, SNAP_CMD_SAVE));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), "snapshot save, label(\"" + QString(80, 'a') + "\")\r");
    // The emoji takes two UTF-16 units, the 80th and the 81st here. Cutting at 80 would halve it,
    // so the cut moves back to 79.
    QCOMPARE(snapshot_label_cut(QString(79, 'b') + QString::fromUtf8("\xF0\x9F\x98\x80") + "z"), QString(79, 'b'));
    // One character less in front and the pair just fits: 78 + 2 is 80, and only the z goes.
    QCOMPARE(snapshot_label_cut(QString(78, 'b') + QString::fromUtf8("\xF0\x9F\x98\x80") + "z"),
             QString(78, 'b') + QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Relabel: the number and the quoted label, empty ones too.
    click_row(pane, 2);
    typed.clear();
    QVERIFY(press(pane, SNAP_CMD_RELABEL));
    QCOMPARE(asked_title, gui_text_ui_ex("SNAPSHOT_LBL_SNAPSHOT_MODIFY"));
    QCOMPARE(asked_content, gui_format_ui_ex("SNAPSHOT_LBL_SNAPSHOT_LABEL_FMT", "%d", 3));
    // Unlike a save, a relabel sends an empty label too, which is how a label is cleared.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot label 3 \"\"\r"));
    typed = "new";
    QVERIFY(press(pane, SNAP_CMD_RELABEL));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot label 3 \"new\"\r"));
    // Without a Data Editor nothing is submitted.
    frame_open = false;
    // The button still takes the click; it is the submission that fails to happen without a
    // window.
    QVERIFY(press(pane, SNAP_CMD_SAVE));
    QVERIFY(press(pane, SNAP_CMD_RELABEL));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
}

void DePanesTest::snapshotRemoveAndRestore()
{
    QCOMPARE(run("snapshot save\rsnapshot save\r"), 0);
    CSnapshotPane pane(nullptr);
    QVERIFY(show_pane(&pane));
    click_row(pane, 0);
    click_row(pane, 1, Qt::ControlModifier);
    QVERIFY(pane.action(SNAP_CMD_REMOVE)->isEnabled());
    // Restoring needs exactly one snapshot, so two selected rows turn the button off.
    QVERIFY(!pane.action(SNAP_CMD_RESTORE)->isEnabled());
    answer = gui_text_ui_ex("BTN_CANCEL");
    QVERIFY(press(pane, SNAP_CMD_REMOVE));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    QVERIFY2(boxes.last().startsWith(gui_format_ui_ex("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOTS_FMT", "%d", 2)),
             qPrintable(boxes.last()));
    answer = gui_text_ui_ex("BTN_REMOVE");
    QVERIFY(press(pane, SNAP_CMD_REMOVE));
    // All rows of a list with more than one are selected, so a single _all replaces the numbers.
    // The line is not run and both rows remain for the next step.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot erase _all\r"));
    // One of two rows: its number and a blank.
    click_row(pane, 1);
    QVERIFY(press(pane, SNAP_CMD_REMOVE));
    QVERIFY2(boxes.last().startsWith(gui_text_ui_ex("SNAPSHOT_MSGBOX_CONFIRM_REMOVE_SNAPSHOT_1")),
             qPrintable(boxes.last()));
    // Each number is followed by a blank, the last one too, so the expected line has a blank
    // before the \r.
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot erase 2 \r"));
    // All of a one-row list: the number, not _all.
    QCOMPARE(run("snapshot erase 2\r"), 0);
    pane.RefreshFromKernel();
    QCOMPARE(pane.rows()->rowCount(), 1);
    click_row(pane, 0);
    QVERIFY(press(pane, SNAP_CMD_REMOVE));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot erase 1 \r"));
    // Restore asks with a warning; a double click on a row does the same.
    answer = gui_text_ui_ex("BTN_RESTORE");
    QVERIFY(press(pane, SNAP_CMD_RESTORE));
    QVERIFY2(boxes.last().startsWith(gui_format_ui_ex("SNAPSHOT_MSGBOX_CONFIRM_RESTORE_SNAPSHOT_FMT", "%d", 1)),
             qPrintable(boxes.last()));
    // The recorded box ends with its buttons, so this fixes their order as well as their texts.
    QVERIFY2(boxes.last().endsWith(gui_text_ui_ex("BTN_RESTORE") + "," + gui_text_ui_ex("BTN_CANCEL")),
             qPrintable(boxes.last()));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot restore 1\r"));
    const QPoint on_row = pane.list()->visualRect(pane.rows()->index(0, 1)).center();
    QTest::mouseClick(pane.list()->viewport(), Qt::LeftButton, {}, on_row);
    QTest::mouseDClick(pane.list()->viewport(), Qt::LeftButton, {}, on_row);
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("snapshot restore 1\r"));
    const int before = boxes.size();
    // Three pixels above the bottom of the viewport, well under the only row: a double click on
    // empty space must not ask to restore.
    QTest::mouseDClick(pane.list()->viewport(), Qt::LeftButton, {}, QPoint(5, pane.list()->viewport()->height() - 3));
    QCOMPARE(boxes.size(), before);
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    answer = gui_text_ui_ex("BTN_CANCEL");
    QVERIFY(press(pane, SNAP_CMD_RESTORE));
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    pane.hide();
}

void DePanesTest::snapshotLabelsRunAsTyped()
{
    CSnapshotPane pane(frame);
    QVERIFY(show_pane(&pane));
    // Two labels with characters the interpreter would otherwise act on, and one of 95 characters
    // that includes an accented letter, to be cut to 80.
    const QString labels[] = {"say \"hi\" $x", "it's `x' and $y", QString::fromUtf8("caf\xC3\xA9 ") + QString(90, 'e')};
    int n = 0;
    for (const QString &l : labels) {
        typed = l;
        QVERIFY(press(pane, SNAP_CMD_SAVE));
        const std::string line = qt_keys_drained();
        // Run for real: a label quoted wrongly would fail here or reach the kernel changed.
        QCOMPARE(run(line), 0);
        ++n;
        // Snapshots are found by their number written as text. init() erased the old ones, so the
        // first save is number 1 and the counter keeps step.
        const auto *h = static_cast<const snapshot_header *>(nobj_find(std::to_string(n).c_str(), NOBJ_SNAPSHOT, nullptr));
        QVERIFY(h);
        // The kernel keeps the label in UTF-8, so it is decoded before being compared with the cut
        // label.
        QCOMPARE(QString::fromUtf8(h->label), snapshot_label_cut(l));
    }
    // A relabel too, run by the kernel.
    pane.RefreshFromKernel();
    // The pane was created before the saves, so there is a row to click only after the refresh
    // above.
    click_row(pane, 0);
    typed = "$HOME \"q\"";
    QVERIFY(press(pane, SNAP_CMD_RELABEL));
    QCOMPARE(run(qt_keys_drained()), 0);
    pane.RefreshFromKernel();
    QCOMPARE(pane.rows()->item(0, 1)->text(), QString("$HOME \"q\""));
}

void DePanesTest::snapshotFocusAfterCommands()
{
    QCOMPARE(run("snapshot save\rsnapshot save\r"), 0);
    CSnapshotPane pane(frame);
    QVERIFY(show_pane(&pane));
    typed = "three";
    QVERIFY(press(pane, SNAP_CMD_SAVE));
    // The pane has only submitted the line. The snapshot exists after this run and shows in the
    // list after the refresh, so the order of these steps matters.
    QCOMPARE(run(qt_keys_drained()), 0);
    pane.RefreshFromKernel();
    QCOMPARE(pane.rows()->rowCount(), 3);
    // The pane remembered that it had asked for a new snapshot and moved to its row, the third.
    QCOMPARE(pane.list()->selectionModel()->currentIndex().row(), 2);
    // The refresh has used up that expectation, so a later one will not jump to the last row
    // again.
    QCOMPARE(pane.snapshotAdded(), 0);
    // Relabel of the second row: the focus returns to row 2 of the list.
    click_row(pane, 1);
    // Rows count from 0 here, so the second row is 1.
    QCOMPARE(pane.lastFocusedRow(), 1);
    typed = "two";
    QVERIFY(press(pane, SNAP_CMD_RELABEL));
    QCOMPARE(run(qt_keys_drained()), 0);
    pane.RefreshFromKernel();
    // Reading the list again did not lose the place: the pane went back to the row it had noted
    // before the relabel.
    QCOMPARE(pane.list()->selectionModel()->currentIndex().row(), 1);
    QCOMPARE(pane.rows()->item(1, 1)->text(), QString("two"));
}

// Supplies main, which creates the application object and runs the slots. The moc output is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(DePanesTest)
#include "de_panes_test.moc"
