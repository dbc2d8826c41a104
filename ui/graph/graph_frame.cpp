// The graph frame: the tabbed window of the graph children, its menus,
// bars and keys, its close and the opener of the kernel's graph windows.
#include "ui/graph/graph_frame.h"
#include "ui/shell/gui_command_icons.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "include/korva/host/graph.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "platform/settings_store.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_menus.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/gedit_mouse.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/gedit_propcmds.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/gedit_tools_frame.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_prefs.h"
#include "ui/graph/graph_render.h"
#include "ui/services/customize_sheet.h"
#include "ui/services/modal_windows.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_windows.h"
#include "ui/services/owned_windows.h"

namespace {

// The frames, the one last activated first.
std::vector<GraphFrame *> &frame_list()
{
    // The list does not own the frames: the constructor adds each one and the destructor takes it
    // out. As a local static it is created at its first use.
    static std::vector<GraphFrame *> list;
    return list;
}

void to_front(GraphFrame *f)
{
    // With A, B, C in the list, activating C gives C, A, B. The front entry is the frame
    // graph_frame_area_for_open reuses, so the order decides where the next graph opens.
    auto &list = frame_list();
    auto it = std::find(list.begin(), list.end(), f);
    if (it != list.end())
        list.erase(it);
    list.insert(list.begin(), f);
}

QString text_of(const char *kind, const char *key)
{
    // Texts pass through a fixed buffer of 512 bytes and are read as UTF-8.
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// The docking layout of the panes saved at a close while editing.
constexpr const char *EDIT_LAYOUT_SECTION = "_GraphEditorLayouts";
constexpr const char *EDIT_LAYOUT_NAME = "NormalLayoutEdit";
// The nothing-selected label of the Object properties bar.
constexpr int OBJECT_BAR_LABEL = GBAR_NONE_NOTHING_SELECTED;

// A separator in the bars' and menus' tables.
constexpr int SEP = 0;

// The order here is the order of the buttons. makeBar turns a 0 into a separator, so a command
// with the id 0 could not appear in these tables.
constexpr int STANDARD_BAR[] = {GRAPH_CMD_FILE_OPEN,
                                GRAPH_CMD_FILE_SAVE,
                                GRAPH_CMD_FILE_PRINT,
                                SEP,
                                GRAPH_CMD_EDIT_COPY,
                                GEDIT_CMD_RENAME,
                                SEP,
                                GRAPH_CMD_START_EDITOR,
                                GEDIT_CMD_BROWSER,
                                GEDIT_CMD_DESELECT,
                                GRAPH_CMD_UNDO,
                                GRAPH_CMD_REDO,
                                SEP,
                                GREC_CMD_START_END,
                                GREC_CMD_PAUSE_TOGGLE,
                                GREC_CMD_PLAY_LAST};
constexpr int TOOL_MODES_BAR[] = {GTOOL_CMD_POINTER, GTOOL_CMD_ADDTEXT, GTOOL_CMD_ADDLINE, GTOOL_CMD_ADDMARKER,
                                  GTOOL_CMD_GRIDMODE};
// The bar starts with nothing but its label, which makeBar shows disabled and connects to no
// command.
constexpr int OBJECT_BAR[] = {OBJECT_BAR_LABEL};
// SetToolbarIcons uses this list to tell tools from other commands. It holds the same ids as
// TOOL_MODES_BAR, so a tool added to one belongs in the other.
constexpr int TOOL_COMMANDS[] = {GTOOL_CMD_POINTER, GTOOL_CMD_ADDTEXT, GTOOL_CMD_ADDLINE, GTOOL_CMD_ADDMARKER,
                                 GTOOL_CMD_GRIDMODE};

// The icon of each command (the icon resources of the bars), drawn from
// the style's standard set; the commands every window has (open, save,
// print, copy, undo, redo) show the pictures they show everywhere.
struct icon_entry {
    int id;
    // This number is only stored on the action as its "icon_id" property; the picture itself comes
    // from shared or pixmap.
    int icon;
    QStyle::StandardPixmap pixmap;
    // Entries with only three values keep -1 and so fall back to the style's pixmap.
    int shared = -1;  // a gui_command_picture, or -1
};
constexpr icon_entry ICONS[] = {
    {GRAPH_CMD_FILE_OPEN, 348, QStyle::SP_DialogOpenButton, GUI_PICTURE_OPEN},
    {GRAPH_CMD_FILE_SAVE, 349, QStyle::SP_DialogSaveButton, GUI_PICTURE_SAVE},
    {GRAPH_CMD_FILE_PRINT, 353, QStyle::SP_FileDialogDetailedView, GUI_PICTURE_PRINT},
    {GRAPH_CMD_EDIT_COPY, 351, QStyle::SP_FileDialogContentsView, GUI_PICTURE_COPY},
    {GEDIT_CMD_RENAME, 354, QStyle::SP_FileDialogInfoView},
    {GRAPH_CMD_START_EDITOR, 355, QStyle::SP_DesktopIcon},
    {GEDIT_CMD_BROWSER, 356, QStyle::SP_FileDialogListView},
    {GEDIT_CMD_DESELECT, 318, QStyle::SP_DialogResetButton},
    {GRAPH_CMD_UNDO, 316, QStyle::SP_ArrowBack, GUI_PICTURE_UNDO},
    {GRAPH_CMD_REDO, 317, QStyle::SP_ArrowForward, GUI_PICTURE_REDO},
    {GREC_CMD_START_END, 357, QStyle::SP_MediaPlay},
    {GREC_CMD_PAUSE_TOGGLE, 358, QStyle::SP_MediaPause},
    {GREC_CMD_PLAY_LAST, 359, QStyle::SP_MediaSeekForward},
    {GTOOL_CMD_POINTER, 40100, QStyle::SP_ArrowUp},
    {GTOOL_CMD_ADDTEXT, 40111, QStyle::SP_FileIcon},
    {GTOOL_CMD_ADDLINE, 32909, QStyle::SP_ToolBarHorizontalExtensionButton},
    {GTOOL_CMD_ADDMARKER, 33028, QStyle::SP_DialogApplyButton},
    {GTOOL_CMD_GRIDMODE, 32913, QStyle::SP_FileDialogDetailedView},
};

// The keys of the frame (its accelerator table).
struct key_entry {
    int id;
    QKeySequence key;
};
// The keys take effect through addMenuItem, which looks each item up here. An id that is in no
// menu would get no shortcut from this table.
const key_entry KEYS[] = {
    {GRAPH_CMD_REDO, QKeySequence(Qt::CTRL | Qt::Key_Y)},
    {GRAPH_CMD_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {GRAPH_CMD_FILE_CLOSE, QKeySequence(Qt::CTRL | Qt::Key_W)},
    {GRAPH_CMD_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {GRAPH_CMD_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {GRAPH_CMD_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {GRAPH_CMD_FILE_SAVE_AS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    {GTOOL_CMD_ADDLINE, QKeySequence(Qt::CTRL | Qt::Key_L)},
    {GTOOL_CMD_ADDMARKER, QKeySequence(Qt::CTRL | Qt::Key_M)},
    {GTOOL_CMD_ADDTEXT, QKeySequence(Qt::CTRL | Qt::Key_T)},
    {GTOOL_CMD_GRIDMODE, QKeySequence(Qt::CTRL | Qt::Key_G)},
    {GTOOL_CMD_POINTER, QKeySequence(Qt::CTRL | Qt::Key_K)},
    {GEDIT_CMD_DELETE, QKeySequence(Qt::Key_Delete)},
    {GEDIT_CMD_DESELECT, QKeySequence(Qt::CTRL | Qt::Key_D)},
    {GRAPH_CMD_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
};

// A menu item: its command, its "menu" key and the accelerator suffix.
struct menu_entry {
    int id;   // SEP for a separator, -1 for the recorder submenu
    const char *key;
    // Display text only, put after a tab in the item's caption. The working key comes from KEYS,
    // so a changed key must be changed in both places.
    const char *suffix;
};
const menu_entry FILE_MENU[] = {
    {GRAPH_CMD_FILE_OPEN, "FILE_OPEN", nullptr},
    {GRAPH_CMD_FILE_CLOSE, "FILE_CLOSE", nullptr},
    {GRAPH_CMD_FILE_SAVE, "FILE_SAVE", nullptr},
    {GRAPH_CMD_FILE_SAVE_AS, "FILE_SAVEAS", nullptr},
    {SEP, nullptr, nullptr},
    {GRAPH_CMD_START_EDITOR, "FILE_START_GRAPH_EDITOR", nullptr},
    {SEP, nullptr, nullptr},
    {GRAPH_CMD_FILE_PRINT, "FILE_PRINT", nullptr},
    {SEP, nullptr, nullptr},
    {GRAPH_CMD_EXIT, "FILE_EXIT", nullptr},
};
const menu_entry EDIT_MENU[] = {
    {GRAPH_CMD_UNDO, "EDIT_UNDO", "Ctrl-Z"},
    {GRAPH_CMD_REDO, "EDIT_REDO", "Ctrl-Y"},
    {SEP, nullptr, nullptr},
    {GRAPH_CMD_EDIT_COPY, "EDIT_COPY", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_RENAME, "EDIT_RENAME_GRAPH", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_SCHEME, "EDIT_APPLY_SCHEME", nullptr},
    {SEP, nullptr, nullptr},
    {GRAPH_CMD_PREFERENCES, "EDIT_PREFERENCES", nullptr},
};
const menu_entry OBJECT_MENU[] = {
    {GEDIT_CMD_HIDE_SHOW, "OBJECT_HIDE_SHOW", nullptr},
    {GEDIT_CMD_DELETE, "OBJECT_DELETE", "Del"},
    {GEDIT_CMD_LOCK_OBJECT, "OBJECT_LOCK_UNLOCK_OBJECT", nullptr},
    {GEDIT_CMD_UNLOCK_ALL, "OBJECT_UNLOCKALL", nullptr},
    {GEDIT_CMD_LOCK_POSITION, "OBJECT_LOCK_UNLOCK_POSITION", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_OBJECT_PROPERTIES, "OBJECT_OBJECTPROPERTIES", nullptr},
    {GEDIT_CMD_OBS_PROPERTIES, "OBJECT_OBSPROPERTIES", nullptr},
    {GEDIT_CMD_SPECIFIC_PROPERTIES, "OBJECT_OBJECT_SPECIFIC_PROPERTIES", nullptr},
    {GEDIT_CMD_TICK_PROPERTIES, "OBJECT_TICKPROPERTIES", nullptr},
    {GEDIT_CMD_ADD_TICK, "OBJECT_ADDTICK", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_DESELECT, "OBJECT_DESELECTOBJECT", "Ctrl-D"},
};
const menu_entry GRAPH_MENU[] = {
    {GEDIT_CMD_TITLES, "GRAPHEDITOR_GRAPH_TITLES", nullptr},
    {GEDIT_CMD_GRAPH_SIZE, "GRAPHEDITOR_GRAPH_GRAPHSIZE", nullptr},
    {GEDIT_CMD_ASPECT_RATIO, "GRAPHEDITOR_GRAPH_ASPECTRATIO", nullptr},
    {GEDIT_CMD_GRAPH_REGION, "GRAPHEDITOR_GRAPH_GRAPHREGIONPROPERTIES", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_BY, "GRAPHEDITOR_GRAPH_BY", nullptr},
    {GEDIT_CMD_PLOT_REGION, "GRAPHEDITOR_GRAPH_PLOTREGIONPROPERTIES", nullptr},
    {GEDIT_CMD_REFERENCE_LINES, "GRAPHEDITOR_GRAPH_ADDREFERENCELINES", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_LEGEND, "GRAPHEDITOR_GRAPH_LEGENDPROPERTIES", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_XAXIS, "GRAPHEDITOR_GRAPH_XAXIS", nullptr},
    {GEDIT_CMD_YAXIS, "GRAPHEDITOR_GRAPH_YAXIS", nullptr},
};
// The -1 entry marks where buildMenus puts the items of RECORDER_MENU as a submenu.
const menu_entry TOOLS_MENU[] = {
    {GTOOL_CMD_POINTER, "GRAPHEDITOR_GRAPH_POINTER", "Ctrl-K"},
    {GTOOL_CMD_ADDTEXT, "GRAPHEDITOR_GRAPH_ADDTEXT", "Ctrl-T"},
    {GTOOL_CMD_ADDLINE, "GRAPHEDITOR_GRAPH_ADDLINE", "Ctrl-L"},
    {GTOOL_CMD_ADDMARKER, "GRAPHEDITOR_GRAPH_ADDMARKER", "Ctrl-M"},
    {GTOOL_CMD_GRIDMODE, "GRAPHEDITOR_GRAPH_GRIDMODE", "Ctrl-G"},
    {SEP, nullptr, nullptr},
    {-1, "GRAPHEDITOR_GRAPH_RECORDER_M", nullptr},
    {SEP, nullptr, nullptr},
    {GEDIT_CMD_BROWSER, "GRAPHEDITOR_GRAPH_HIDEOBJECTBROWSER", nullptr},
};
// GREC_CMD_PLAY becomes a further submenu that lists the recordings, not a plain item.
const menu_entry RECORDER_MENU[] = {
    {GREC_CMD_BEGIN, "GRAPHEDITOR_GRAPH_RECORDER_BEGIN", nullptr},
    {GREC_CMD_END, "GRAPHEDITOR_GRAPH_RECORDER_END", nullptr},
    {SEP, nullptr, nullptr},
    {GREC_CMD_PAUSE, "GRAPHEDITOR_GRAPH_RECORDER_PAUSE", nullptr},
    {GREC_CMD_UNPAUSE, "GRAPHEDITOR_GRAPH_RECORDER_UNPAUSE", nullptr},
    {SEP, nullptr, nullptr},
    {GREC_CMD_PLAY, "GRAPHEDITOR_GRAPH_RECORDER_PLAY", nullptr},
};
const menu_entry HELP_MENU[] = {
    {GEDIT_CMD_HELP_EDITOR, "HELP_GRAPH_EDITOR", nullptr},
    {GEDIT_CMD_HELP_ADVICE, "HELP_ADVICE", nullptr},
    {GEDIT_CMD_HELP_CONTENTS, "HELP_CONTENTS", nullptr},
    {GEDIT_CMD_HELP_SEARCH, "HELP_SEARCH", nullptr},
    {GEDIT_CMD_HELP_SEARCH_COMMAND, "HELP_SEARCH_COMMAND", nullptr},
};

// The frame's own keys beside the menus': Ctrl+Tab and Ctrl+Shift+Tab.
bool is_ctrl_tab(const QKeyEvent *k)
{
    // Qt reports Shift+Tab as Key_Backtab, so both keys are tested to catch the two directions.
    return (k->modifiers() & Qt::ControlModifier) && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab);
}

// No device counts as not drawing, so an empty view never holds up a close.
bool device_drawing(const gr_device *dev) { return dev && !host_graph_page_done(dev); }

}  // namespace

// Callers get a copy, so a loop over it is not upset when a frame is added, removed or moved to
// the front. The pointers in it can still go stale if a frame is destroyed meanwhile.
std::vector<GraphFrame *> GraphFrame::frames() { return frame_list(); }

GraphFrame::GraphFrame(QWidget *parent) : QMainWindow(parent)
{
    gui_frame_ops.graph_editing = graph_frames_editing;
    // Qt deletes the frame once its close is accepted, so frames must be created with new and not
    // kept by pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("graphFrame"));
    setWindowTitle(text_of("ui_core", "LBL_WINDOW_GRAPH"));
    setAcceptDrops(true);
    // A new frame opens on top of the others.
    frame_list().insert(frame_list().begin(), this);

    statusBar();
    // The bars must exist before restoreState below, which finds each one by its object name.
    buildBars();
    m_dockable = host_pref_dockable() ? 1 : 0;

    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("graphTabs"));
    area_->setViewMode(QMdiArea::TabbedView);
    area_->setDocumentMode(true);
    area_->setTabsClosable(true);
    setCentralWidget(area_);
    // The signal also comes with a null window when no graph is left active, so the controls grey
    // out without waiting for the timer.
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { updateControls(); });

    // The bars as the user left them, silently nothing when none are stored.
    QByteArray state;
    if (CGraphPrefManager::Instance().LoadCommandBars(&state))
        restoreState(state);
    const bool large = main_toolbar_large_icons();
    // The icon sizes are set before SetToolbarIcons, which copies the bar's size into the
    // "icon_side" property.
    standard_->setIconSize(QSize(barIconSide(false, large), barIconSide(false, large)));
    tool_modes_->setIconSize(QSize(barIconSide(true, large), barIconSide(true, large)));
    SetToolbarIcons(standard_);
    SetToolbarIcons(tool_modes_);
    buildMenus();
    SetEditMode(m_bEditing, 0);
    main_refresh_window_list();

    // The filter sits on the application, so it sees the events of widgets in every window;
    // eventFilter sorts out those of this frame.
    qApp->installEventFilter(this);
    // The bars' controls follow the state as the program's idle updates do.
    auto *idle = new QTimer(this);
    // Four updates a second, so a change in the kernel that sends no signal still shows within
    // about 250 ms.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &GraphFrame::updateControls);
    idle->start();
    updateControls();
}

GraphFrame::~GraphFrame()
{
    qApp->removeEventFilter(this);
    // The frame leaves the list before its children are deleted and before the window list is
    // refreshed, so neither finds a frame that is half gone.
    auto &list = frame_list();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The children go while the frame is whole: their views still talk to
    // it as they are destroyed.
    if (area_)
        for (QMdiSubWindow *w : area_->subWindowList())
            delete w;
    main_refresh_window_list();
}

int GraphFrame::barIconSide(bool tool_modes, bool large_icons)
{
    // The tool bar has one size; the user's choice of large icons does not affect it.
    if (tool_modes)
        return graph_dpi_x(24);
    const int s = graph_dpi_x(16);
    // Multiplied before dividing, so that little is lost to rounding: 16 gives 24 and 17 gives 25,
    // while 3 / 2 taken first would be 1 and change nothing.
    return large_icons ? s * 3 / 2 : s;
}

QToolBar *GraphFrame::makeBar(const char *name, const int *ids, int count, Qt::ToolBarArea area)
{
    auto *bar = new QToolBar(QString::fromLatin1(name), this);
    // saveState and restoreState know a bar by this name. Renaming it would make the layouts users
    // have stored miss the bar.
    bar->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i) {
        if (ids[i] == SEP) {
            bar->addSeparator();
            continue;
        }
        // The button starts without text; updateAction supplies the caption and tooltip when a
        // handler offers them.
        QAction *a = bar->addAction(QString());
        a->setData(ids[i]);
        const int id = ids[i];
        if (id == OBJECT_BAR_LABEL) {
            // The label stays out of bar_actions_, so updateControls never enables or retitles it.
            a->setEnabled(false);
        } else {
            // The id is captured by value, since the array and the loop variable are not there to
            // be read when the click comes.
            connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
            bar_actions_.push_back(a);
        }
    }
    addToolBar(area, bar);
    return bar;
}

void GraphFrame::buildBars()
{
    standard_ = makeBar("Standard", STANDARD_BAR, (int)std::size(STANDARD_BAR), Qt::TopToolBarArea);
    tool_modes_ = makeBar("Tool Modes", TOOL_MODES_BAR, (int)std::size(TOOL_MODES_BAR), Qt::LeftToolBarArea);
    object_bar_ = makeBar("Object properties", OBJECT_BAR, (int)std::size(OBJECT_BAR), Qt::TopToolBarArea);
    object_bar_->update();
    // The play button plays the last recording; its arrow opens the list
    // of recordings, filled afresh each time it opens.
    for (QAction *a : standard_->actions())
        if (a->data().toInt() == GREC_CMD_PLAY_LAST)
            if (auto *b = qobject_cast<QToolButton *>(standard_->widgetForAction(a))) {
                // The menu is a child of the button and goes with it.
                auto *menu = new QMenu(b);
                fillWithRecordings(menu);
                b->setMenu(menu);
                b->setPopupMode(QToolButton::MenuButtonPopup);
            }
}

void GraphFrame::SetToolbarIcons(QToolBar *bar)
{
    if (!bar)
        return;
    const bool tools = bar == tool_modes_;
    QStyle *st = style();
    for (QAction *a : bar->actions()) {
        // Separators carry no data, which reads as 0 and matches no entry in the icon table.
        const int id = a->data().toInt();
        for (const icon_entry &e : ICONS)
            if (e.id == id) {
                // A shared picture wins over the style's pixmap, so these commands look the same
                // here as in other windows.
                a->setIcon(e.shared >= 0 ? gui_command_icon((gui_command_picture)e.shared, st)
                                         : st->standardIcon(e.pixmap));
                a->setProperty("icon_id", e.icon);
                const bool tool = std::find(std::begin(TOOL_COMMANDS), std::end(TOOL_COMMANDS), id) !=
                                  std::end(TOOL_COMMANDS);
                // A tool on the tool bar records that bar's fixed size; a button elsewhere records
                // the current icon width of its own bar.
                a->setProperty("icon_side", tool && tools ? barIconSide(true, false) : bar->iconSize().width());
            }
    }
}

// A list of the recordings (Browse, the last one, those on disk), read
// afresh each time it opens; its items are the frame's commands.
void GraphFrame::fillWithRecordings(QMenu *list)
{
    // The list is cleared and refilled just before it shows, so recordings added or deleted since
    // the last time are picked up.
    connect(list, &QMenu::aboutToShow, list, [list] {
        list->clear();
        graph_fill_recordings_menu(list);
    });
    // One connection serves every item: the command id travels in the item's data, so items made
    // later need no connection of their own.
    connect(list, &QMenu::triggered, this, [this](QAction *item) { onCommand(item->data().toInt()); });
}

// The Recorder menu's Play item opens the same list as the play button's
// arrow; it is greyed as the play command is.
QAction *GraphFrame::addRecordingsMenu(QMenu *menu, const char *key)
{
    QMenu *list = menu->addMenu(text_of("menu", key));
    list->setObjectName(QString::fromLatin1(key));
    fillWithRecordings(list);
    QAction *a = list->menuAction();
    // The submenu's own action carries the play command's id and joins menu_actions_, which is how
    // updateControls comes to grey it.
    a->setData(GREC_CMD_PLAY);
    menu_actions_.push_back(a);
    return a;
}

QAction *GraphFrame::addMenuItem(QMenu *menu, int id, const char *key, const char *suffix)
{
    QString text = text_of("menu", key);
    // Qt shows what follows the tab in the key column: "Undo" with the suffix "Ctrl-Z" reads as
    // caption and key.
    if (suffix)
        text += QLatin1Char('\t') + QString::fromLatin1(suffix);
    QAction *a = menu->addAction(text);
    a->setData(id);
    for (const key_entry &k : KEYS)
        if (k.id == id) {
            a->setShortcut(k.key);
            // The keys work only while this frame is the active window, so several frames can use
            // the same ones without clashing.
            a->setShortcutContext(Qt::WindowShortcut);
        }
    connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
    menu_actions_.push_back(a);
    return a;
}

void GraphFrame::buildMenus()
{
    menuBar()->clear();
    // This also runs after the bars are customized. The former actions must leave the list first,
    // or menuAction would find an old item before its replacement and updateControls would go on
    // working on old ones.
    for (QAction *a : menu_actions_)
        removeAction(a);
    menu_actions_.clear();
    struct popup {
        const char *key;
        const menu_entry *items;
        int count;
    };
    const popup popups[] = {
        {"FILE", FILE_MENU, (int)std::size(FILE_MENU)},
        {"EDIT", EDIT_MENU, (int)std::size(EDIT_MENU)},
        {"OBJECT", OBJECT_MENU, (int)std::size(OBJECT_MENU)},
        {"GRAPHEDITOR_GRAPH", GRAPH_MENU, (int)std::size(GRAPH_MENU)},
        {"TOOLS", TOOLS_MENU, (int)std::size(TOOLS_MENU)},
        {"HELP", HELP_MENU, (int)std::size(HELP_MENU)},
    };
    for (const popup &p : popups) {
        QMenu *menu = menuBar()->addMenu(text_of("menu", p.key));
        menu->setObjectName(QString::fromLatin1(p.key));
        // The items are brought up to date as the menu opens, so it does not show a state left
        // from the last timer tick.
        connect(menu, &QMenu::aboutToShow, this, &GraphFrame::updateControls);
        for (int i = 0; i < p.count; ++i) {
            const menu_entry &e = p.items[i];
            if (e.id == SEP) {
                menu->addSeparator();
            } else if (e.id == -1) {
                QMenu *sub = menu->addMenu(text_of("menu", e.key));
                sub->setObjectName(QString::fromLatin1(e.key));
                connect(sub, &QMenu::aboutToShow, this, &GraphFrame::updateControls);
                for (const menu_entry &r : RECORDER_MENU) {
                    if (r.id == SEP)
                        sub->addSeparator();
                    else if (r.id == GREC_CMD_PLAY)
                        addRecordingsMenu(sub, r.key);
                    else
                        addMenuItem(sub, r.id, r.key, r.suffix);
                }
            } else {
                addMenuItem(menu, e.id, e.key, e.suffix);
            }
        }
    }
}

QAction *GraphFrame::menuAction(int id) const
{
    // The first match wins, and the result is null for a command that has no menu item. Separators
    // are never in this list.
    for (QAction *a : menu_actions_)
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

QAction *GraphFrame::barAction(int id) const
{
    for (QAction *a : bar_actions_)
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void GraphFrame::updateAction(QAction *a, bool bar_control)
{
    const int id = a->data().toInt();
    graph_cmd_ui ui;
    // The handlers are asked in turn and the first to return true settles the state; those after
    // it are not called. Moving a handler changes the result for an id that two of them know.
    if (graph_frame_file_update(this, id, bar_control, &ui) || graph_recorder_update(this, id, bar_control, &ui)) {
        // handled
    } else if (graph_edit_mode_update(this, id, bar_control, &ui) ||
               graph_editor_menu_update(this, id, bar_control, &ui) ||
               graph_tool_button_update(this, id, bar_control, &ui)) {
        // handled
    } else if (id == GRAPH_CMD_FILE_SAVE || id == GRAPH_CMD_FILE_PRINT || id == GRAPH_CMD_EDIT_COPY ||
               id == GRAPH_CMD_PREFERENCES || id == GRAPH_CMD_FILE_CLOSE) {
        // These commands need nothing but an open graph. On a bar they take their captions from
        // the menu texts, while menu items already have theirs.
        ui.enabled = activeDocument() != nullptr;
        if (bar_control) {
            const char *key = id == GRAPH_CMD_FILE_SAVE ? "FILE_SAVE"
                              : id == GRAPH_CMD_FILE_PRINT ? "FILE_PRINT"
                              : id == GRAPH_CMD_EDIT_COPY ? "EDIT_COPY"
                              : id == GRAPH_CMD_PREFERENCES ? "EDIT_PREFERENCES" : "FILE_CLOSE";
            ui.has_text = true;
            ui.text = ui.tooltip = text_of("menu", key);
        }
    } else {
        // A command that no handler claims stays enabled.
        ui.enabled = true;
    }
    // keep_state leaves the enabled state as it was, and keep_check below does the same for the
    // check mark.
    if (!ui.keep_state)
        a->setEnabled(ui.enabled);
    if (!ui.keep_check) {
        // A checked action must be checkable in Qt, so checked implies it even when the handler
        // did not set checkable.
        const bool checkable = ui.checked || ui.checkable;
        if (a->isCheckable() != checkable)
            a->setCheckable(checkable);
        if (checkable)
            a->setChecked(ui.checked);
    }
    if (!bar_control && !ui.menu_text.isEmpty())
        a->setText(ui.menu_text);
    if (bar_control && ui.has_text) {
        a->setText(ui.text);
        // Without a tooltip of its own the caption serves, and the mnemonic marks are taken out
        // because a tooltip would show them as plain characters.
        a->setToolTip(gui_without_mnemonics(ui.tooltip.isEmpty() ? ui.text : ui.tooltip));
    }
}

void GraphFrame::updateControls()
{
    for (QAction *a : menu_actions_)
        updateAction(a, false);
    for (QAction *a : bar_actions_)
        updateAction(a, true);
    graph_frame_apply_cursors(this);
}

GraphChild *GraphFrame::activeChild() const
{
    // The area is created after the bars, so a lookup during construction can come before it
    // exists.
    if (!area_)
        return nullptr;
    QMdiSubWindow *w = area_->activeSubWindow();
    // activeSubWindow is null while the application is in the background; currentSubWindow still
    // names the graph whose tab is in front.
    if (!w)
        w = area_->currentSubWindow();
    return qobject_cast<GraphChild *>(w);
}

GraphDoc *GraphFrame::activeDocument() const
{
    GraphChild *c = activeChild();
    // This and the two lookups below pass a null on at each step, so a frame without graphs simply
    // yields null.
    return c ? c->document() : nullptr;
}

GraphView *GraphFrame::GetActiveGraphView() const
{
    GraphDoc *d = activeDocument();
    return d ? d->GetGraphView() : nullptr;
}

gr_device *GraphFrame::activeDevice() const
{
    GraphView *v = GetActiveGraphView();
    return v ? v->GetDevice() : nullptr;
}

std::vector<GraphChild *> GraphFrame::children() const
{
    std::vector<GraphChild *> out;
    if (!area_)
        return out;
    // Creation order, not tab or stacking order; tryClose depends on it for the order of its
    // questions.
    for (QMdiSubWindow *w : area_->subWindowList(QMdiArea::CreationOrder))
        if (auto *c = qobject_cast<GraphChild *>(w))
            out.push_back(c);
    return out;
}

bool GraphFrame::closeActiveDocument()
{
    GraphDoc *d = activeDocument();
    if (!d)
        return false;
    GraphChild *c = activeChild();
    // SaveModified can open a message box, and events handled meanwhile may destroy the document.
    // The guarded pointer turns null then, and the test between the two calls stops the close.
    QPointer<GraphDoc> doc(d);
    if (!doc->SaveModified() || !doc || !doc->OnCloseDocument())
        return false;
    // Reached only after the questions are answered and OnCloseDocument has adjusted the frame's
    // count, so the window can go without further checks.
    dropChild(c);
    return true;
}

void GraphFrame::dropChild(GraphChild *c)
{
    // The document has closed: its window goes without asking again.
    if (!c)
        return;
    // Deleted in place, as the tab's own close button does it (the area
    // then makes the next graph the active one); the graphs left fill the
    // area as its tabs do, not as small windows of their own.
    delete c;
    if (area_->viewMode() == QMdiArea::TabbedView)
        for (QMdiSubWindow *w : area_->subWindowList())
            if (!w->isMaximized())
                w->showMaximized();
}

void GraphFrame::frameSysCommand(int id)
{
    // The window commands a view passes on: the frame's own are those of
    // its title bar, which the window system runs itself.
    (void)id;
}

// GraphDoc::SaveModified calls this when the user chooses to save; a false result keeps the graph
// window open.
bool GraphFrame::saveRecording(gr_device *dev) { return graph_end_recording(this, dev); }

bool GraphFrame::loadObjectToolbar(int resource, int kind)
{
    (void)kind;
    // The resource alone decides what is loaded; kind has no effect and the result is true in
    // every case.
    graph_propbar_load(this, resource);
    return true;
}

bool GraphFrame::onCommand(int id)
{
    bool handled = true;
    // The handlers run in order until one returns true, so an id reaches the branches below only
    // if none of these took it.
    if (graph_frame_file_command(this, id) || graph_recorder_command(this, id) || graph_tool_command(this, id) ||
        graph_bar_command(this, id) || graph_propbar_command(this, id)) {
        // done
    } else if (id == GRAPH_CMD_EXIT) {
        // This leads through closeEvent to tryClose, so Exit asks the same questions as the title
        // bar's close button.
        close();
    } else if (id == GRAPH_CMD_FILE_CLOSE) {
        // A close the user cancels still counts as handled; the result tells whether the command
        // was known, not whether it succeeded.
        closeActiveDocument();
    } else if (graph_edit_mode_command(this, id) || graph_editor_menu_command(this, id)) {
        // done
    } else if (id == GRAPH_CMD_FILE_SAVE || id == GRAPH_CMD_FILE_PRINT || id == GRAPH_CMD_EDIT_COPY ||
               id == GRAPH_CMD_PREFERENCES) {
        // Without an active document the command does nothing, yet it is still reported as
        // handled.
        if (GraphDoc *d = activeDocument())
            d->onCommand(id);
    } else if (id == GRAPH_CMD_REDRAW_BROWSER || id == GRAPH_CMD_OBJECT_TOOLBAR || id == GRAPH_CMD_PICK_CORNER) {
        // The bridge's commands go to the active view.
        if (GraphView *v = GetActiveGraphView()) {
            if (id == GRAPH_CMD_REDRAW_BROWSER)
                v->RedrawAndSyncBrowser();
            else if (id == GRAPH_CMD_OBJECT_TOOLBAR)
                v->LoadObjectToolbar();
            else
                v->PickDragCorner();
        }
    } else if (id >= GRAPH_CMD_MENU_FIRST && id <= GRAPH_CMD_MENU_LAST) {
        // Both ends of the menu range belong to it, and the id is handed on unchanged for the view
        // to interpret.
        if (GraphView *v = GetActiveGraphView())
            v->RunMenuItem(id);
    } else {
        handled = false;
    }
    // After an accepted close the frame is on its way out, so its controls are left alone.
    if (!closing_)
        updateControls();
    return handled;
}

void GraphFrame::SetObjectBrowserCaption()
{
    if (auto *pane = browser_pane_)
        pane->setWindowTitle(text_of("ui_core", "LBL_WINDOW_OBJECT_BROWSER"));
}

// The counterpart of LoadCommandBars in the constructor, which feeds the same bytes back to
// restoreState.
void GraphFrame::SaveCommandBars() { CGraphPrefManager::Instance().SaveCommandBars(saveState()); }

bool GraphFrame::tryClose()
{
    // A graph still being drawn keeps the frame and all its children: a
    // child that draws would not close, so the close could not finish.
    for (GraphChild *c : children()) {
        // A child without a document can still have a view of its own, and that view's device is
        // tested too.
        GraphView *v = c->document() ? c->document()->GetGraphView() : c->view();
        if (v && device_drawing(v->GetDevice()))
            return false;
    }
    // The questions about unsaved graphs, from the active child on in the
    // order they were opened in; a cancel keeps everything open.
    std::vector<GraphChild *> kids = children();
    GraphChild *active = activeChild();
    auto start = std::find(kids.begin(), kids.end(), active);
    // With children A, B, C, D and C active the order becomes C, D, A, B. When there is no active
    // child the order stays as it is.
    if (start != kids.end())
        std::rotate(kids.begin(), start, kids.end());
    // The questions run an event loop in which a child can be destroyed; guarded pointers let the
    // loop skip such a child.
    std::vector<QPointer<GraphChild>> visit(kids.begin(), kids.end());
    for (const QPointer<GraphChild> &c : visit) {
        if (!c || !c->document())
            continue;
        // The graph is brought to the front first, so the question is asked with its subject in
        // view.
        area_->setActiveSubWindow(c);
        if (!c->document()->SaveModified())
            return false;
    }
    // Placement and bars are stored while the children exist and m_bEditing is still set, because
    // the flag decides which placement is written and whether the pane layout is kept.
    gui_graph_save_placement(this);
    SaveCommandBars();
    if (m_bEditing) {
        const std::string section = std::string(CPrefManager::LAYOUTS_SECTION) + "\\" + EDIT_LAYOUT_SECTION;
        // The layout is binary, so it is stored as hex digits, two for each byte.
        settings_set(section.c_str(), EDIT_LAYOUT_NAME, saveState().toHex().toStdString().c_str());
    }
    // Every child closes; a pass that closes none ends the loop.
    closing_ = true;
    std::vector<QPointer<GraphChild>> left;
    for (GraphChild *c : children())
        left.emplace_back(c);
    // With three children of which one refuses, the first pass closes two and keeps one; the
    // second closes none and the loop ends. Children that have vanished are dropped without being
    // counted.
    while (!left.empty()) {
        int closed = 0;
        std::vector<QPointer<GraphChild>> still;
        for (const QPointer<GraphChild> &c : left) {
            if (!c)
                continue;
            area_->setActiveSubWindow(c);
            GraphDoc *d = c->document();
            // Only the bookkeeping runs here. SaveModified is not asked again, since each child
            // has answered above.
            if (d && d->OnCloseDocument()) {
                dropChild(c);
                ++closed;
            } else {
                still.push_back(c);
            }
        }
        left.swap(still);
        if (closed == 0)
            break;
    }
    // The flag is read again because closing the last graph during an edit sends the editor
    // command. What the edit did to the windows is undone before the flag is cleared.
    if (m_bEditing) {
        gui_modal_windows(this, 0, 0);
        gui_window_offers_no_minimise(this, false);
    }
    m_bEditing = 0;
    // Saved last, after the placement and the bars have been handed to the manager.
    CGraphPrefManager::Instance().Save();
    return true;
}

void GraphFrame::closeEvent(QCloseEvent *e)
{
    // Once closing_ is set, a further close event is accepted at once, with no second round of
    // questions.
    if (closing_ || tryClose()) {
        closing_ = true;
        e->accept();
        return;
    }
    e->ignore();
}

bool GraphFrame::event(QEvent *e)
{
    // Activation keeps the frame list in order of use; the event then goes on to the base class as
    // usual.
    if (e->type() == QEvent::WindowActivate)
        to_front(this);
    return QMainWindow::event(e);
}

void GraphFrame::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // A resize the window system reports (the user's drag), not one the
    // program asked for.
    if (isVisible() && e->spontaneous())
        sizeMoveStep(e->oldSize());
}

void GraphFrame::dragEnterEvent(QDragEnterEvent *e)
{
    // Any URL is accepted at this point; dropEvent picks out the local files.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void GraphFrame::dropEvent(QDropEvent *e)
{
    QStringList paths;
    // URLs that are not local files are passed over: two files and one web address give two paths.
    // The list can end up empty and is handed on all the same.
    for (const QUrl &u : e->mimeData()->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    graph_frame_drop_files(this, paths);
    e->acceptProposedAction();
}

void GraphFrame::customizeBars()
{
    if (!menuBar())
        return;
    gui_customize_frame(this, menuBar()->actions());
    // The menus are built again from the tables once the customize sheet returns, so actions taken
    // from them earlier must not be kept.
    buildMenus();
}

bool GraphFrame::eventFilter(QObject *o, QEvent *e)
{
    // Ctrl+Tab cannot switch the graph tabs during an edit.
    if (m_bEditing && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto *w = qobject_cast<QWidget *>(o);
        // ShortcutOverride is caught as well as KeyPress, because Qt sends it first to ask whether
        // a widget wants the key. Only widgets of this frame are affected; other windows keep
        // their Ctrl+Tab.
        if (w && w->window() == this && is_ctrl_tab(static_cast<QKeyEvent *>(e))) {
            e->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void gui_graph_save_placement(GraphFrame *frame)
{
    if (!frame)
        return;
    gui_placement p = gui_placement_of(frame);
    p.length = GUI_PLACEMENT_BYTES;
    CGraphPrefManager &m = CGraphPrefManager::Instance();
    // The placement during an edit is stored under its own name, so it does not overwrite the
    // normal one. As an automation server the program stores no normal placement, since its frames
    // are opened hidden.
    if (frame->m_bEditing)
        m.WriteBinary(CGraphPrefManager::EDIT_PLACEMENT, gui_placement_bytes(p));
    else if (!graph_automation_server())
        m.SavePlacement(CGraphPrefManager::PLACEMENT, p);
    const std::string &last = graph_last_recording();
    if (!last.empty()) {
        // At most 5286 bytes of the recording's name are stored. When there is no last recording,
        // both preferences keep their earlier values.
        const std::string cut = last.substr(0, 5286);
        char index[32];
        std::snprintf(index, sizeof index, "%d", graph_last_recording_index());
        host_pref_set("set_w", "last_recording", cut.c_str());
        host_pref_set("set_w", "last_recording_index", index);
    }
}

QMdiArea *graph_frame_area_for_open(gr_device *dev, int new_frame)
{
    (void)dev;
    const std::vector<GraphFrame *> list = GraphFrame::frames();
    GraphFrame *top = list.empty() ? nullptr : list.front();
    // The frame activated last takes the new graph as another tab, unless the caller asks for a
    // frame of its own.
    if (top && !new_frame)
        return top->graphArea();
    // The stored placement (the default one when none is stored or it
    // cannot hold a window), read afresh: the manager's copy is only
    // filled once a frame has been saved or the preferences loaded.
    CGraphPrefManager &m = CGraphPrefManager::Instance();
    gui_placement dflt;
    m.SetDefaults(&dflt);
    gui_placement p;
    m.LoadPlacement(CGraphPrefManager::PLACEMENT, dflt, &p);
    if (top && !graph_automation_server()) {
        const gui_placement at = gui_placement_of(top);
        // A further frame takes its rectangle from the front one, fitted to the monitor, but keeps
        // the stored show state.
        p.normal = at.normal;
        gui_fit_rect_to_monitor(at.normal, &p.normal);
    }
    // A frame stored as minimized opens restored, or the new graph would not be seen.
    if (p.show_cmd == GUI_SHOW_MINIMIZED || p.show_cmd == GUI_SHOW_MINNOACTIVE)
        p.show_cmd = GUI_SHOW_RESTORE;
    // The constructor puts the frame at the front of the list, so the next graph opened without
    // new_frame lands in it.
    auto *frame = new GraphFrame;
    gui_placement_apply(frame, p);
    if (graph_automation_server())
        frame->hide();
    else if (p.show_cmd == GUI_SHOW_MAXIMIZED)
        frame->showMaximized();
    else
        frame->showNormal();
    // Pending show and layout events are handled before the caller adds a graph to the area. User
    // input is held back, so no click or key can close the frame in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return frame->graphArea();
}

// One frame in edit mode is enough. The constructor installs this as the shell's graph_editing
// hook.
bool graph_frames_editing()
{
    for (GraphFrame *f : GraphFrame::frames())
        if (f->m_bEditing)
            return true;
    return false;
}

void graph_frame_install()
{
    // Until this has run, the kernel's request for a graph window does not reach the opener above,
    // so it belongs at start-up, before the first graph is drawn.
    graph_area_for_open = graph_frame_area_for_open;
    // qobject_cast gives null for a null widget or one of another class, so both answer false.
    gui_frame_ops.is_graph_editor = [](QWidget *w) { return qobject_cast<GraphFrame *>(w) != nullptr; };
    window_pref_manager_add(&CGraphPrefManager::Instance());
    graph_editor_install();
    gedit_install_hooks();
    graph_propcmds_install();
}
