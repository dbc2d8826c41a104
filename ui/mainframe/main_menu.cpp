// The main menu bar and the Data Editor's, built from the menu tables.
#include "ui/mainframe/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>

#include "include/korva/host/app_link.h"
#include "include/korva/host/menus.h"
#include "ui/services/command_ids.h"
#include "ui/mainframe/main_customize.h"
#include "ui/services/customize_sheet.h"
#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/mainframe/user_menus.h"
#include "ui/mainframe/gui_recent_files.h"
#include "ui/graph/graph_prefs_dialog.h"
#include "ui/panes/recent_list.h"
#include "ui/shell/gui_ui_helpers.h"

main_command_hooks_t main_command_hooks;

namespace {

const std::vector<menu_entry> LOG_MENU = {
    {MENU_ITEM, "FILE_LOG_BEGIN", CMD_LOG_BEGIN},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_LOG_CLOSE", CMD_LOG_CLOSE},
    {MENU_ITEM, "FILE_LOG_SUSPEND", CMD_LOG_SUSPEND},
    {MENU_ITEM, "FILE_LOG_RESUME", CMD_LOG_RESUME},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_LOG_VIEW", CMD_LOG_VIEW},
    {MENU_ITEM, "FILE_LOG_TRANSLATE", CMD_LOG_TRANSLATE},
};
const std::vector<menu_entry> EMPTY_MENU = {};

const std::vector<menu_entry> FILE_MENU = {
    {MENU_ITEM, "FILE_OPEN", CMD_FILE_OPEN},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_SAVE", CMD_FILE_SAVE},
    {MENU_ITEM, "FILE_SAVEAS", CMD_FILE_SAVEAS},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_VIEW", CMD_FILE_VIEW},
    {MENU_ITEM, "FILE_DO", CMD_FILE_DO},
    {MENU_ITEM, "FILE_FILENAME", CMD_FILE_FILENAME},
    {MENU_ITEM, "FILE_CWD", CMD_FILE_CWD},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_SUBMENU, "FILE_LOG", 0, nullptr, &LOG_MENU},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_NAMED, "FILE_IMPORT", 0, "krImport", &EMPTY_MENU},
    {MENU_NAMED, "FILE_EXPORT", 0, "krExport", &EMPTY_MENU},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_POPUP_ID, "FILE_PRINT_M", CMD_POPUP_PRINT},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_EXAMPLE_DATA", CMD_FILE_EXAMPLE_DATA},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_POPUP_ID, "FILE_RECENT_FILES", CMD_RECENT_FILE_FIRST},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_EXIT", CMD_FILE_EXIT},
};

const std::vector<menu_entry> PREFS_MENU = {
    {MENU_ITEM, "EDIT_PREFERENCES_GENERAL", CMD_PREFS_GENERAL},
    {MENU_ITEM, "EDIT_PREFERENCES_GRAPH", CMD_PREFS_GRAPH},
    {MENU_ITEM, "EDIT_UI_LANGUAGE", CMD_UI_LANGUAGE},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_POPUP_ID, "EDIT_PREFERENCES_LOAD_PREF", CMD_LOAD_SETS_MENU},
    {MENU_POPUP_ID, "EDIT_PREFERENCES_SAVE_PREF", CMD_SAVE_NEW_SET},
    {MENU_POPUP_ID, "EDIT_PREFERENCES_DELETE_PREF", CMD_DELETE_SETS_MENU},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_PREFERENCES_RESET_FILE_ASSOC", CMD_RESET_FILE_ASSOC},
};

const std::vector<menu_entry> EDIT_MENU = {
    {MENU_GREYED, "EDIT_COPY", CMD_EDIT_COPY},
    {MENU_GREYED, "EDIT_COPY_TABLE", CMD_EDIT_COPY_TABLE},
    {MENU_GREYED, "EDIT_COPY_HTML", CMD_EDIT_COPY_HTML},
    {MENU_GREYED, "EDIT_COPY_PICTURE", CMD_EDIT_COPY_PICTURE},
    {MENU_GREYED, "EDIT_PASTE", CMD_EDIT_PASTE},
    {MENU_GREYED, "EDIT_SELECT_ALL", CMD_EDIT_SELECT_ALL},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_CLEAR_RESULTS_WINDOW", CMD_EDIT_CLEAR_RESULTS},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_FIND", CMD_EDIT_FIND},
    {MENU_ITEM, "EDIT_FIND_NEXT", CMD_EDIT_FIND_NEXT},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_TABLE_COPY_OPTIONS", CMD_EDIT_TABLE_COPY_OPTIONS},
    {MENU_NAMED, "EDIT_PREFERENCES_M", 0, "krPrefs", &PREFS_MENU},
};

const std::vector<menu_entry> WINDOW_MENU = {
    {MENU_ITEM, "WINDOW_COMMAND", CMD_WINDOW_COMMAND},
    {MENU_ITEM, "WINDOW_RESULTS", CMD_WINDOW_RESULTS},
    {MENU_ITEM, "WINDOW_REVIEW", CMD_WINDOW_REVIEW},
    {MENU_ITEM, "WINDOW_VARIABLES", CMD_WINDOW_VARIABLES},
    {MENU_ITEM, "WINDOW_PROPERTIES", CMD_WINDOW_PROPERTIES},
    {MENU_POPUP_ID, "WINDOW_GRAPH", CMD_POPUP_GRAPH_WINDOW},
    {MENU_POPUP_ID, "WINDOW_VIEWER", CMD_POPUP_VIEWER_WINDOW},
    {MENU_ITEM, "WINDOW_DATA_EDITOR", CMD_WINDOW_DATA_EDITOR},
    {MENU_POPUP_ID, "WINDOW_DOFILE_EDITOR", CMD_POPUP_DOEDIT_WINDOW},
    {MENU_ITEM, "WINDOW_VARIABLES_MANAGER", CMD_WINDOW_VARIABLES_MANAGER},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "WINDOW_CASCADE", CMD_WINDOW_CASCADE},
    {MENU_ITEM, "WINDOW_TILE", CMD_WINDOW_TILE},
};

const std::vector<menu_entry> HELP_MENU = {
    {MENU_ITEM, "HELP_PDF_DOC", CMD_HELP_PDF_DOC},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "HELP_ADVICE", CMD_HELP_ADVICE},
    {MENU_ITEM, "HELP_CONTENTS", CMD_HELP_CONTENTS},
    {MENU_ITEM, "HELP_SEARCH", CMD_HELP_SEARCH},
    {MENU_ITEM, "HELP_SEARCH_COMMAND", CMD_HELP_SEARCH_COMMAND},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "HELP_ANNOUNCEMENTS", CMD_HELP_ANNOUNCEMENTS},
    {MENU_ITEM, "HELP_NEWS", CMD_HELP_NEWS},
    {MENU_ITEM, "HELP_RESOURCES", CMD_HELP_RESOURCES},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "HELP_QJ_USER", CMD_HELP_QJ_USER},
    {MENU_ITEM, "HELP_WHATSNEW", CMD_HELP_WHATSNEW},
    {MENU_ITEM, "HELP_UPDATE_CHECK", CMD_HELP_UPDATE_CHECK},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "HELP_ABOUT", CMD_HELP_ABOUT},
};

// The Data Editor's bar.
const std::vector<menu_entry> DE_FILE = {
    {MENU_ITEM, "FILE_NEW", CMD_DE_FILE_NEW},
    {MENU_ITEM, "FILE_OPEN", CMD_DE_FILE_OPEN},
    {MENU_ITEM, "FILE_SAVE", CMD_DE_FILE_SAVE},
    {MENU_ITEM, "FILE_SAVEAS", CMD_DE_FILE_SAVEAS},
    {MENU_ITEM, "FILE_PRINT", CMD_DE_FILE_PRINT},
    {MENU_ITEM, "FILE_PRINT_PREVIEW", CMD_DE_FILE_PRINT_PREVIEW},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_POPUP_ID, "FILE_RECENT_DATA", CMD_RECENT_DATA_FIRST},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "FILE_EXIT", CMD_DE_FILE_EXIT},
};
const std::vector<menu_entry> DE_EDIT = {
    {MENU_ITEM, "EDIT_COPY", CMD_EDIT_COPY},
    {MENU_ITEM, "EDIT_PASTE", CMD_EDIT_PASTE},
    {MENU_ITEM, "EDIT_PASTE_SPECIAL", CMD_DE_PASTE_SPECIAL},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_SELECT_ALL", CMD_EDIT_SELECT_ALL},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_FIND", CMD_EDIT_FIND},
    {MENU_ITEM, "EDIT_FIND_NEXT", CMD_EDIT_FIND_NEXT},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "EDIT_PREFERENCES", CMD_DE_PREFERENCES},
};
const std::vector<menu_entry> DE_VIEW = {
    {MENU_ITEM, "VIEW_VARIABLES", CMD_DE_VIEW_VARIABLES},
    {MENU_ITEM, "VIEW_PROPERTIES", CMD_DE_VIEW_PROPERTIES},
    {MENU_ITEM, "VIEW_SNAPSHOTS", CMD_DE_VIEW_SNAPSHOTS},
};
const std::vector<menu_entry> DE_VALUE_LABELS = {
    {MENU_ITEM, "TOOLS_MANAGE_VALUELABELS", CMD_DE_MANAGE_VALUELABELS},
    {MENU_ITEM, "TOOLS_HIDE_VALUELABELS", CMD_DE_HIDE_VALUELABELS},
};
const std::vector<menu_entry> DE_TOOLS = {
    {MENU_ITEM, "TOOLS_CHANGE_EDIT_MODE_EDIT", CMD_DE_EDIT_MODE},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "TOOLS_VARIABLES_MANAGER", CMD_DE_VARIABLES_MANAGER},
    {MENU_ITEM, "TOOLS_GENERATE_INSERT", CMD_DE_GENERATE_INSERT},
    {MENU_ITEM, "TOOLS_GENERATE_ADD", CMD_DE_GENERATE_ADD},
    {MENU_ITEM, "TOOLS_REPLACE", CMD_DE_REPLACE},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "TOOLS_INSOBS_INSERT", CMD_DE_INSOBS_INSERT},
    {MENU_ITEM, "TOOLS_INSOBS_ADD", CMD_DE_INSOBS_ADD},
    {MENU_ITEM, "TOOLS_SORT", CMD_DE_SORT},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_SUBMENU, "TOOLS_VALUE_LABELS_M", 0, nullptr, &DE_VALUE_LABELS},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "TOOLS_KEEPSELECTED", CMD_DE_KEEP_SELECTED},
    {MENU_ITEM, "TOOLS_DROPSELECTED", CMD_DE_DROP_SELECTED},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "TOOLS_DESTRING", CMD_DE_DESTRING},
    {MENU_ITEM, "TOOLS_TOSTRING", CMD_DE_TOSTRING},
    {MENU_ITEM, "TOOLS_ENCODE", CMD_DE_ENCODE},
    {MENU_ITEM, "TOOLS_DECODE", CMD_DE_DECODE},
    {MENU_SEPARATOR, nullptr, 0},
    {MENU_ITEM, "TOOLS_FILTER_OBSERVATIONS", CMD_DE_FILTER_OBS},
    {MENU_ITEM, "TOOLS_HIDE_SELECTED_VARS", CMD_DE_HIDE_SELECTED_VARS},
    {MENU_ITEM, "TOOLS_SHOW_ONLY_SELECTED_VARS", CMD_DE_SHOW_ONLY_SELECTED},
    {MENU_ITEM, "TOOLS_UNFILTER_DATA", CMD_DE_UNFILTER},
};

// The keys that do what these Edit items do where the focus is: the
// Results, the Command window, the Variables and Review panes and the Data
// Editor's grid take them themselves, so the items only show them.
struct shown_key {
    int id;
    const char *keys;
};
const shown_key EDIT_KEYS[] = {
    {CMD_EDIT_COPY, "Ctrl+C"},  {CMD_EDIT_COPY_TABLE, "Ctrl+Shift+C"}, {CMD_EDIT_COPY_HTML, "Ctrl+Shift+Alt+C"},
    {CMD_EDIT_PASTE, "Ctrl+V"}, {CMD_EDIT_SELECT_ALL, "Ctrl+A"},
};

void show_edit_keys(QMenu *edit)
{
    for (QAction *a : edit->actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        for (const shown_key &k : EDIT_KEYS)
            if (ok && id == k.id)
                gui_menu_show_key(a, QKeySequence(QString::fromLatin1(k.keys)));
    }
}

// The main window's accelerators: the desktop's usual keys for the items
// there are. An item that has its own place in a menu carries its key
// (shown there, and taken while it is enabled); Print's items are made as
// their list opens, so its key is the frame's.
struct accelerator {
    int id;
    QKeySequence::StandardKey key;
};
const accelerator ACCELERATORS[] = {
    {CMD_FILE_OPEN, QKeySequence::Open}, {CMD_FILE_SAVE, QKeySequence::Save}, {CMD_EDIT_FIND, QKeySequence::Find},
    {CMD_FILE_EXIT, QKeySequence::Quit}, {CMD_POPUP_PRINT, QKeySequence::Print},
};

// What the last build made. The root holds the bar's menus as its children
// (the bar shows the root's actions); it is never opened itself.
struct built_menus {
    QPointer<QMenu> root;
    QPointer<QMenu> data;         // krData, shared with the Data Editor's bar
    QPointer<QMenu> de_root;
    QPointer<QMenuBar> de_bar;
    QPointer<QMenu> de_user;      // the Data Editor's user menu (krDataEditor)
};
built_menus built;

QString key_text(const char *key) { return gui_text_menu(key); }

// Where a chosen item's command goes.
using item_router = std::function<void(QAction *)>;

// The main window's routing of a chosen item. A user-menu item routes its
// own command (user_menus.cpp).
void run_main_item(QAction *a)
{
    if (!a || a->menu() || a->property("user_item").toBool())
        return;
    bool ok = false;
    const int id = a->data().toInt(&ok);
    // An item whose caption is not its name as such (a preference set's,
    // with its "&" doubled) carries the name.
    const QVariant name = a->property("item_name");
    if (ok && id != 0)
        main_command_run(id, name.isValid() ? name.toString() : a->text());
}

// Every menu runs the items it holds itself, whichever way they are chosen.
// A click tells the menu that holds the item, then the menus and the bar
// that opened it; a shortcut or trigger() tells that menu, then its parent
// menus. Neither path is sure to reach any one other menu, and the later
// ones must not run the item again.
void route_own_items(QMenu *menu, const item_router &route)
{
    QObject::connect(menu, &QMenu::triggered, menu, [menu, route](QAction *a) {
        if (a && menu->actions().contains(a))
            route(a);
    });
}

void fill_entries(QMenu *menu, const std::vector<menu_entry> &entries, const item_router &route);

QMenu *new_popup(QMenu *parent, int popup_id, const item_router &route)
{
    auto *sub = new QMenu(parent);
    sub->setProperty("popup_id", popup_id);
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup_id] { main_menu_fill_popup(sub, popup_id); });
    route_own_items(sub, route);
    return sub;
}

QMenu *new_menu(QMenu *parent, const std::vector<menu_entry> &entries, const item_router &route)
{
    auto *sub = new QMenu(parent);
    route_own_items(sub, route);
    fill_entries(sub, entries, route);
    return sub;
}

void fill_entries(QMenu *menu, const std::vector<menu_entry> &entries, const item_router &route)
{
    for (const menu_entry &e : entries) {
        switch (e.kind) {
        case MENU_ITEM:
        case MENU_GREYED: {
            QAction *a = gui_append_item_by_key(menu, e.id, e.key);
            if (e.kind == MENU_GREYED)
                a->setEnabled(false);
            break;
        }
        case MENU_SEPARATOR:
            menu->addSeparator();
            break;
        case MENU_SUBMENU: {
            QMenu *sub = new_menu(menu, *e.sub, route);
            gui_append_popup_by_key(menu, sub, e.key);
            break;
        }
        case MENU_NAMED: {
            QMenu *sub = new_menu(menu, *e.sub, route);
            sub->setObjectName(QString::fromLatin1(e.name));
            host_menu_append(menu, sub, key_text(e.key).toUtf8().constData(), e.name);
            break;
        }
        case MENU_POPUP_ID: {
            QMenu *sub = new_popup(menu, e.id, route);
            QAction *a = gui_append_popup_by_key(menu, sub, e.key);
            a->setData(e.id);
            break;
        }
        }
    }
}

// A named top menu of the bar, entered in the table.
QMenu *append_named(QMenu *parent, const char *name, const char *key, const std::vector<menu_entry> &entries)
{
    QMenu *m = new_menu(parent, entries, run_main_item);
    m->setObjectName(QString::fromLatin1(name));
    host_menu_append(parent, m, key_text(key).toUtf8().constData(), name);
    return m;
}

// The items below m: a popup filled as it opens counts as one item, and
// its current contents follow unless only the fixed items are asked for.

void install_accelerators(CMainFrame *frame)
{
    for (const accelerator &k : ACCELERATORS) {
        QAction *item = main_menu_find(k.id);
        if (item && !item->menu()) {
            item->setShortcut(k.key);
            item->setShortcutContext(Qt::WindowShortcut);
            continue;
        }
        const QString name = QStringLiteral("accel%1").arg(k.id);
        if (frame->findChild<QAction *>(name, Qt::FindDirectChildrenOnly))
            continue;
        auto *a = new QAction(frame);
        a->setObjectName(name);
        a->setShortcut(k.key);
        a->setShortcutContext(Qt::WindowShortcut);
        const int id = k.id;
        QObject::connect(a, &QAction::triggered, frame, [id] { main_command_run(id, QString()); });
        frame->addAction(a);
    }
}

// A menu with no items (or only the greyed "none" that says so) shows
// greyed where it is offered (on the bar or as a sub-menu), as desktop
// programs show one; a list filled as it opens
// (a popup of its own id) stays open to a click. Depth-bounded, and each
// menu is looked at once: a menu never holds itself, but a user's
// definitions could nest deeply and share a submenu among many menus.
void grey_empty_menus(QMenu *menu, std::vector<const QMenu *> &seen, int depth = 0)
{
    if (!menu || depth > 32)
        return;
    for (QAction *a : menu->actions()) {
        QMenu *sub = a->menu();
        if (!sub)
            continue;
        if (gui_menu_first_visit(sub, seen))
            grey_empty_menus(sub, seen, depth + 1);
        if (sub->property("popup_id").isValid())
            continue;
        bool items = false;
        for (QAction *i : sub->actions())
            items = items || (!i->isSeparator() && i->isVisible() && !i->property("placeholder").toBool());
        a->setEnabled(items);
    }
}

void grey_empty_menus(QMenu *menu)
{
    std::vector<const QMenu *> seen{menu};
    grey_empty_menus(menu, seen);
}

void build_hook(void *frame) { main_menu_build(static_cast<CMainFrame *>(frame)); }

// An old tree goes once control is back in the event loop: the rebuild may
// run inside the signal of one of its own items.
void retire(QMenu *old)
{
    if (!old)
        return;
    old->setObjectName(QString());
    QObject::disconnect(old, nullptr, nullptr, nullptr);
    for (QMenu *m : old->findChildren<QMenu *>())
        m->setObjectName(QString());
    old->deleteLater();
}

}  // namespace

const std::vector<menu_entry> &main_menu_file_entries() { return FILE_MENU; }
const std::vector<menu_entry> &main_menu_edit_entries() { return EDIT_MENU; }
const std::vector<menu_entry> &main_menu_window_entries() { return WINDOW_MENU; }
const std::vector<menu_entry> &main_menu_help_entries() { return HELP_MENU; }

QMenu *gui_build_file_menu(QMenu *bar_menu) { return append_named(bar_menu, "krFile", "FILE", FILE_MENU); }

QAction *gui_append_item_by_key(QMenu *menu, int id, const char *key)
{
    QAction *a = menu->addAction(key_text(key));
    a->setData(id);
    a->setProperty("text_key", QString::fromLatin1(key));
    return a;
}

QAction *gui_append_popup_by_key(QMenu *menu, QMenu *sub, const char *key)
{
    QAction *a = menu->addMenu(sub);
    a->setText(key_text(key));
    a->setProperty("text_key", QString::fromLatin1(key));
    return a;
}

void main_menu_build(CMainFrame *frame)
{
    if (!frame)
        return;
    QMenuBar *bar = frame->menuBar();
    if (!bar)
        return;
    // 1. A new tree; the old one goes with its menus.
    bar->clear();
    retire(built.root);
    host_menu_reset();
    built.de_user = nullptr;
    auto *root = new QMenu(frame);
    root->setObjectName(QStringLiteral("sysmenu"));
    built.root = root;
    host_menu_enter(root, "sysmenu", MENU_ENTRY_BAR);

    // 2 and 3. The top menus in bar order.
    gui_build_file_menu(root);
    show_edit_keys(append_named(root, "krEdit", "EDIT", EDIT_MENU));
    built.data = append_named(root, "krData", "DATA", EMPTY_MENU);
    append_named(root, "krGraphics", "GRAPHICS", EMPTY_MENU);
    append_named(root, "krStatistics", "STATISTICS", EMPTY_MENU);
    QMenu *user = append_named(root, "krUser", "USER", EMPTY_MENU);
    append_named(user, "krUserData", "DATA", EMPTY_MENU);
    append_named(user, "krUserGraphics", "GRAPHICS", EMPTY_MENU);
    append_named(user, "krUserStatistics", "STATISTICS", EMPTY_MENU);
    append_named(root, "krWindow", "WINDOW", WINDOW_MENU);
    append_named(root, "krHelp", "HELP", HELP_MENU);

    // 4. The menu-definition file adds to the named menus; entries past the
    // second mark are the later `window menu` additions.
    host_menu_set_mark();
    host_menu_load_definitions();
    host_menu_set_mark();

    // 5. The bar shows the root's menus.
    for (QAction *a : root->actions())
        bar->addAction(a);
    install_accelerators(frame);
    frame->UpdateUserMenus();
    bar->adjustSize();
}

void main_menu_update_user_menus(CMainFrame *frame)
{
    if (!frame || !built.root)
        return;
    const QString user_caption = key_text("USER");
    for (QAction *top : built.root->actions()) {
        QMenu *popup = top->menu();
        if (!popup)
            continue;
        const QString category = top->text();
        top->setProperty("category", category);
        for (QAction *a : popup->actions()) {
            QMenu *sub = a->menu();
            if (top->text() == user_caption && sub && sub->actions().isEmpty()) {
                QAction *none = sub->addAction(key_text("ITEM_NONE"));
                none->setData(0);
                none->setProperty("manual_update", true);
                none->setProperty("placeholder", true);
                none->setEnabled(false);
            }
            a->setProperty("category", category);
        }
    }
    grey_empty_menus(built.root);
    if (!built.de_bar)
        built.de_bar = new QMenuBar(frame);
    built.de_bar->setObjectName(QStringLiteral("dataEditorMenus"));
    built.de_bar->setNativeMenuBar(false);
    built.de_bar->hide();
    gui_build_data_editor_menu(built.de_bar);
}

void gui_build_data_editor_menu(QMenuBar *bar, const std::function<void(int id)> &run)
{
    if (!bar)
        return;
    bar->clear();
    if (bar == built.de_bar)
        retire(built.de_root);
    auto *root = new QMenu(bar);
    root->setObjectName(QStringLiteral("dataEditorRoot"));
    if (bar == built.de_bar)
        built.de_root = root;
    item_router route = run_main_item;
    if (run)
        route = [run](QAction *a) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            if (ok && id != 0 && !a->menu() && !a->property("user_item").toBool())
                run(id);
        };
    auto add = [root, &route](const char *key, const std::vector<menu_entry> &entries) {
        QMenu *m = new_menu(root, entries, route);
        gui_append_popup_by_key(root, m, key);
        return m;
    };
    add("FILE", DE_FILE);
    // The keys the grid takes for its Edit items, shown beside them.
    show_edit_keys(add("EDIT", DE_EDIT));
    add("VIEW", DE_VIEW);
    // The main bar's Data menu itself: its items keep going to the main
    // window's routing.
    if (built.data) {
        QAction *a = root->addMenu(built.data);
        a->setText(key_text("DATA"));
    }
    add("TOOLS", DE_TOOLS);
    if (built.de_user && bar == built.de_bar)
        gui_append_popup_by_key(root, built.de_user, "USER");
    for (QAction *a : root->actions())
        bar->addAction(a);
    grey_empty_menus(root);
}

QMenuBar *main_menu_data_editor_bar() { return built.de_bar; }

QMenu *main_menu_root() { return built.root; }

void main_menu_set_data_editor_user(QMenu *menu) { built.de_user = menu; }

std::vector<QAction *> main_menu_actions()
{
    std::vector<QAction *> out;
    if (built.root)
        gui_menu_commands(built.root, out);
    return out;
}

QAction *main_menu_find(int id)
{
    for (QAction *a : main_menu_actions()) {
        bool ok = false;
        if (a->data().toInt(&ok) == id && ok)
            return a;
    }
    return nullptr;
}

std::vector<menu_category> main_menu_categories()
{
    return menu_categories_of(built.root ? built.root->actions() : QList<QAction *>());
}

void main_menu_fill_popup(QMenu *menu, int popup_id)
{
    if (!menu)
        return;
    switch (popup_id) {
    case CMD_RECENT_FILE_FIRST:
    case CMD_RECENT_DATA_FIRST: {
        // The kernel writes these lists when files are used and saved.
        gui_recent_lists_reload();
        CKrRecentFileList *list = gui_recent_list_of(popup_id);
        gui_update_recent_files_menu(list ? *list : CKrRecentFileList(popup_id, 0), menu);
        for (QAction *a : menu->actions())
            a->setProperty("manual_update", true);
        return;
    }
    case CMD_LOAD_SETS_MENU:
    case CMD_SAVE_NEW_SET:
    case CMD_DELETE_SETS_MENU:
        prefs_sets_fill_menu(menu, popup_id);
        for (QAction *a : menu->actions())
            a->setProperty("manual_update", true);
        return;
    default:
        break;
    }
    if (main_command_hooks.fill_popup && main_command_hooks.fill_popup(menu, popup_id)) {
        // The lists' items get their states as they are made.
        for (QAction *a : menu->actions())
            a->setProperty("manual_update", true);
        return;
    }
    // No list to show.
    menu->clear();
    QAction *none = menu->addAction(key_text("ITEM_NONE"));
    none->setData(0);
    none->setProperty("manual_update", true);
    none->setEnabled(false);
}

void main_command_run(int id, const QString &caption)
{
    if (main_command_hooks.command && main_command_hooks.command(id, caption))
        return;
    if (id == CMD_CUSTOMIZE) {
        main_customize(main_frame());
        return;
    }
    if (id == CMD_PREFS_GRAPH) {
        // Edit > Preferences > Graph, and "window menu append ... newgprefs".
        win_graph_prefs_dialog(main_frame());
        return;
    }
    prefs_sets_command(id, caption.toStdString());
}

void main_menu_install()
{
    host_app_link().build_main_menu = build_hook;
    user_menus_install();
}

void main_menu_remove()
{
    host_app_link().build_main_menu = nullptr;
    user_menus_remove();
    delete built.root;
    delete built.de_bar;
    host_menu_reset();
}
