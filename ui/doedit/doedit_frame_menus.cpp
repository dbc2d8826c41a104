// The do-file editor frame's command bars: the five menus built from their
// keys, the toolbar "Standard" and its icons, the accelerator table, the
// customise sheet, the routing of every command and the rules that enable
// and check the frame's commands.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

#include "ui/projmanager/project_handle.h"
#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_edit_cmds.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_options.h"
#include "ui/doedit/doedit_run.h"
#include "ui/doedit/doedit_view.h"
#include "ui/panes/recent_list.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_properties.h"
#include "ui/services/customize_sheet.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_command_icons.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The accelerator table 194. Keys are matched on the key code and the Ctrl,
// Shift and Alt modifiers; numeric-pad keys carry the keypad flag.
struct accel {
    // The Qt key code as the key event reports it, so a shifted symbol needs a row of its own
    // beside the row for its unshifted key.
    Qt::Key key;
    // The exact set of modifiers, compared for equality: a row for Ctrl does not answer
    // Ctrl+Shift, and a row with N answers the bare key only.
    Qt::KeyboardModifiers mods;
    // The command to run. It must not be 0, because doedit_accelerator_command returns 0 for a key
    // that has no row.
    int id;
};

// Short names for the rows of the table below. K marks a row meant for the numeric pad, and N a
// key pressed without modifiers.
constexpr Qt::KeyboardModifiers C = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers S = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers A = Qt::AltModifier;
constexpr Qt::KeyboardModifiers K = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers N = Qt::NoModifier;

// The order of rows matters in two places: the lookup takes the first row that matches, and
// addCommand shows the first row of a command beside its menu item. Undo has Ctrl+Z before
// Alt+Backspace, so the menu shows Ctrl+Z.
const std::vector<accel> &accelerators()
{
    // Built once, on the first call, and kept for the life of the program, so callers may hold
    // references to its rows. The lambda is there because part of the table is added by a loop.
    static const std::vector<accel> table = [] {
        // With Shift held, Qt may report the symbol instead of the key's base character, depending
        // on the keyboard layout. That is why some commands have two rows: Ctrl+Shift+8 arrives as
        // Key_8 or as Key_Asterisk, and both show whitespace. A new shortcut of this kind needs
        // both forms too.
        std::vector<accel> t = {
            {Qt::Key_N, C, DOEDIT_FRAME_NEW},
            {Qt::Key_O, C, DOEDIT_FRAME_OPEN},
            {Qt::Key_S, C, DOEDIT_FRAME_SAVE},
            {Qt::Key_S, C | S, DOEDIT_FRAME_SAVE_AS},
            {Qt::Key_P, C, DOEDIT_CMD_PRINT},
            {Qt::Key_Z, C, DOEDIT_CMD_UNDO},
            {Qt::Key_Backspace, A, DOEDIT_CMD_UNDO},
            {Qt::Key_Y, C, DOEDIT_CMD_REDO},
            {Qt::Key_X, C, DOEDIT_CMD_CUT},
            {Qt::Key_Delete, S, DOEDIT_CMD_CUT},
            {Qt::Key_C, C, DOEDIT_CMD_COPY},
            {Qt::Key_Insert, C, DOEDIT_CMD_COPY},
            {Qt::Key_V, C, DOEDIT_CMD_PASTE},
            {Qt::Key_Insert, S, DOEDIT_CMD_PASTE},
            {Qt::Key_A, C, DOEDIT_CMD_SELECT_ALL},
            {Qt::Key_L, C, DOEDIT_CMD_SELECT_LINE},
            {Qt::Key_L, C | S, DOEDIT_CMD_DELETE_LINE},
            {Qt::Key_F, C, DOEDIT_CMD_FIND},
            {Qt::Key_F3, N, DOEDIT_CMD_FIND_NEXT},
            {Qt::Key_F3, S, DOEDIT_CMD_FIND_NEXT},
            {Qt::Key_H, C, DOEDIT_CMD_REPLACE},
            {Qt::Key_G, C, DOEDIT_CMD_GOTO_LINE},
            {Qt::Key_5, C, DOEDIT_CMD_MATCH_BRACE},
            {Qt::Key_B, C, DOEDIT_CMD_BALANCE_BRACES},
            {Qt::Key_I, C, DOEDIT_CMD_SHIFT_RIGHT},
            {Qt::Key_I, C | S, DOEDIT_CMD_SHIFT_LEFT},
            {Qt::Key_Slash, C, DOEDIT_CMD_TOGGLE_COMMENT},
            {Qt::Key_Slash, C | S, DOEDIT_CMD_ADD_BLOCK_COMMENT},
            {Qt::Key_Question, C | S, DOEDIT_CMD_ADD_BLOCK_COMMENT},
            {Qt::Key_Backslash, C | S, DOEDIT_CMD_REMOVE_BLOCK_COMMENT},
            {Qt::Key_Bar, C | S, DOEDIT_CMD_REMOVE_BLOCK_COMMENT},
            {Qt::Key_U, C | S, DOEDIT_CMD_UPPERCASE},
            {Qt::Key_U, C, DOEDIT_CMD_LOWERCASE},
            {Qt::Key_F2, C, DOEDIT_CMD_BOOKMARK},
            {Qt::Key_F2, S, DOEDIT_CMD_PREV_BOOKMARK},
            {Qt::Key_F2, N, DOEDIT_CMD_NEXT_BOOKMARK},
            {Qt::Key_Plus, C | K, DOEDIT_CMD_ZOOM_IN},
            {Qt::Key_Minus, C | K, DOEDIT_CMD_ZOOM_OUT},
            {Qt::Key_Slash, C | K, DOEDIT_CMD_ZOOM_RESET},
            {Qt::Key_8, C | S, DOEDIT_CMD_SHOW_WHITESPACE},
            {Qt::Key_Asterisk, C | S, DOEDIT_CMD_SHOW_WHITESPACE},
            {Qt::Key_9, C | S, DOEDIT_CMD_SHOW_EOL},
            {Qt::Key_ParenLeft, C | S, DOEDIT_CMD_SHOW_EOL},
            {Qt::Key_D, C, DOEDIT_ID_EXECUTE},
            {Qt::Key_D, C | S, DOEDIT_ID_EXECUTE_TO_BOTTOM},
            {Qt::Key_R, C, DOEDIT_ID_EXECUTE_QUIETLY},
            {Qt::Key_D, C | A, DOEDIT_ID_INCLUDE},
            {Qt::Key_F6, N, DOEDIT_FRAME_NEXT_PANE},
            {Qt::Key_F6, S, DOEDIT_FRAME_PREV_PANE},
            {Qt::Key_F9, N, DOEDIT_FRAME_NOTHING_F9},
            {Qt::Key_K, C, DOEDIT_FRAME_NOTHING},
            {Qt::Key_Q, C, DOEDIT_FRAME_NOTHING},
            {Qt::Key_E, C, DOEDIT_FRAME_NOTHING},
            {Qt::Key_2, C | S, DOEDIT_FRAME_NOTHING},
            {Qt::Key_At, C | S, DOEDIT_FRAME_NOTHING},
            {Qt::Key_6, C | S, DOEDIT_FRAME_NOTHING},
            {Qt::Key_AsciiCircum, C | S, DOEDIT_FRAME_NOTHING},
        };
        // Ctrl+Shift with these letters does nothing in the editor.
        for (const char c : std::string("GQWEYOPAFHKZXCVBN"))
            t.push_back({Qt::Key(Qt::Key_A + (c - 'A')), C | S, DOEDIT_FRAME_NOTHING});
        return t;
    }();
    return table;
}

// The menus as data: a key and its command (0 separator, -1 popup start,
// -2 popup end).
struct item {
    // A command id, or one of the three markers below. The markers are zero or negative, so they
    // can't collide with the commands, which are positive.
    int id;
    // The text key passed to gui_text_menu. Popups also use it as their object name, so renaming a
    // key changes that name. It is null for separators and popup ends, whose branches in
    // BuildMenus never read it.
    const char *key;
};
// Each POP needs its END within the same top menu. BuildMenus keeps the open popups on a stack,
// and one END too many would remove the top menu itself and leave the next item with no menu to go
// to.
constexpr int SEP = 0, POP = -1, END = -2;

// One entry per top menu, in the order of the menu bar. An item added here is built, connected and
// updated without further code, but a new frame command also needs a case in OnCommand and in
// is_view_command, and a check mark needs the list in BuildMenus and a case in IsCommandChecked.
const std::vector<std::pair<const char *, std::vector<item>>> &menu_tables()
{
    static const std::vector<std::pair<const char *, std::vector<item>>> t = {
        {"FILE",
         {{POP, "FILE_NEW_M"}, {DOEDIT_FRAME_NEW, "FILE_NEW_DOFILE"}, {DOEDIT_FRAME_NEW_PROJECT, "FILE_NEW_PROJECT"},
          {END, nullptr}, {POP, "FILE_OPEN_M"}, {DOEDIT_FRAME_OPEN, "FILE_OPEN_FILE"},
          {DOEDIT_FRAME_OPEN_PROJECT, "FILE_OPEN_PROJECT"}, {END, nullptr}, {SEP, nullptr},
          {DOEDIT_FRAME_CLOSE, "FILE_CLOSE"}, {DOEDIT_FRAME_CLOSE_PROJECT, "FILE_CLOSE_PROJECT"}, {SEP, nullptr},
          {DOEDIT_FRAME_SAVE, "FILE_SAVE"}, {DOEDIT_FRAME_SAVE_AS, "FILE_SAVEAS"},
          {DOEDIT_FRAME_SAVE_ALL, "FILE_SAVEALL"}, {DOEDIT_FRAME_SAVE_PROJECT, "FILE_SAVE_PROJECT"}, {SEP, nullptr},
          {DOEDIT_CMD_PRINT, "FILE_PRINT"}, {DOEDIT_FRAME_PRINT_PREVIEW, "FILE_PRINT_PREVIEW"},
          {DOEDIT_FRAME_PRINT_SETUP, "FILE_PRINT_SETUP"}, {SEP, nullptr},
          {DOEDIT_FRAME_RECENT_FILE, "FILE_RECENT_FILES"}, {DOEDIT_FRAME_RECENT_PROJECT, "FILE_RECENT_PROJECTS"},
          {SEP, nullptr}, {DOEDIT_FRAME_EXIT, "FILE_EXIT"}}},
        {"EDIT",
         {{DOEDIT_CMD_UNDO, "EDIT_UNDO"}, {DOEDIT_CMD_REDO, "EDIT_REDO"}, {SEP, nullptr},
          {DOEDIT_CMD_CUT, "EDIT_CUT"}, {DOEDIT_CMD_COPY, "EDIT_COPY"}, {DOEDIT_CMD_PASTE, "EDIT_PASTE"},
          {DOEDIT_CMD_CLEAR, "EDIT_DELETE"}, {SEP, nullptr}, {DOEDIT_CMD_SELECT_ALL, "EDIT_SELECT_ALL"},
          {DOEDIT_CMD_SELECT_LINE, "EDIT_SELECT_LINE"}, {DOEDIT_CMD_DELETE_LINE, "EDIT_DELETE_LINE"},
          {SEP, nullptr}, {POP, "EDIT_FIND_M"}, {DOEDIT_CMD_FIND, "EDIT_FIND"},
          {DOEDIT_CMD_FIND_NEXT, "EDIT_FIND_NEXT"}, {DOEDIT_CMD_REPLACE, "EDIT_REPLACE"}, {SEP, nullptr},
          {DOEDIT_CMD_GOTO_LINE, "EDIT_GOTO_LINE"}, {DOEDIT_CMD_MATCH_BRACE, "EDIT_MATCH_BRACE"},
          {DOEDIT_CMD_BALANCE_BRACES, "EDIT_BALANCE_BRACES"}, {END, nullptr}, {SEP, nullptr},
          {DOEDIT_CMD_INSERT_FILE, "EDIT_INSERT_FILE"}, {POP, "EDIT_ADVANCED_M"},
          {DOEDIT_CMD_SHIFT_RIGHT, "EDIT_SHIFT_RIGHT"}, {DOEDIT_CMD_SHIFT_LEFT, "EDIT_SHIFT_LEFT"},
          {DOEDIT_CMD_REINDENT, "EDIT_REINDENT"}, {SEP, nullptr}, {DOEDIT_CMD_TOGGLE_COMMENT, "EDIT_TOGGLE_COMMENT"},
          {DOEDIT_CMD_ADD_BLOCK_COMMENT, "EDIT_ADD_BLOCK_COMMENT"},
          {DOEDIT_CMD_REMOVE_BLOCK_COMMENT, "EDIT_REMOVE_BLOCK_COMMENT"}, {SEP, nullptr},
          {DOEDIT_CMD_UPPERCASE, "EDIT_UPPERCASE"}, {DOEDIT_CMD_LOWERCASE, "EDIT_LOWERCASE"}, {SEP, nullptr},
          {DOEDIT_CMD_CONVERT_UTF8, "EDIT_CONVERT_UTF8"}, {SEP, nullptr},
          {DOEDIT_CMD_EOL_UNIX, "EDIT_CONVERT_EOL_UNIX"}, {DOEDIT_CMD_EOL_WIN, "EDIT_CONVERT_EOL_WIN"},
          {END, nullptr}, {SEP, nullptr}, {DOEDIT_CMD_BOOKMARK, "EDIT_TOGGLE_BOOKMARK"},
          {DOEDIT_CMD_PREV_BOOKMARK, "EDIT_PREVIOUS_BOOKMARK"}, {DOEDIT_CMD_NEXT_BOOKMARK, "EDIT_NEXT_BOOKMARK"},
          {SEP, nullptr}, {DOEDIT_FRAME_PREFERENCES, "EDIT_PREFERENCES"}}},
        {"VIEW",
         {{DOEDIT_FRAME_SHOW_PROJECT_MANAGER, "VIEW_SHOW_PROJECT_MANAGER"}, {SEP, nullptr}, {POP, "VIEW_ZOOM_M"},
          {DOEDIT_CMD_ZOOM_IN, "VIEW_ZOOM_IN"}, {DOEDIT_CMD_ZOOM_OUT, "VIEW_ZOOM_OUT"},
          {DOEDIT_CMD_ZOOM_RESET, "VIEW_ZOOM_RESET"}, {END, nullptr}, {SEP, nullptr},
          {DOEDIT_CMD_SHOW_WHITESPACE, "VIEW_SHOW_WHITESPACE"}, {DOEDIT_CMD_SHOW_EOL, "VIEW_SHOW_EOL"},
          {DOEDIT_CMD_INDENT_GUIDE, "VIEW_INDENT_GUIDE"}, {SEP, nullptr}, {DOEDIT_CMD_WRAP_LINES, "EDIT_WRAP_LINES"},
          {SEP, nullptr}, {DOEDIT_FRAME_STATUS_BAR, "VIEW_SHOW_STATUSBAR"}}},
        {"PROJECT",
         {{PROJ_CMD_OPEN, "PROJECT_OPEN"}, {PROJ_CMD_OPEN_IN_EDITOR, "PROJECT_OPEN_IN_DOEDIT"},
          {PROJ_CMD_EXECUTE_DO, "PROJECT_EXECUTE_DO"}, {SEP, nullptr}, {PROJ_CMD_ADD_NEW_GROUP, "PROJECT_ADD_NEW_GROUP"},
          {PROJ_CMD_GROUP_FROM_SELECTION, "PROJECT_ADD_NEW_GROUP_FROM_SELECTION"}, {SEP, nullptr},
          {PROJ_CMD_ADD_EXISTING, "PROJECT_ADD_EXISTING_FILES"}, {PROJ_CMD_ADD_DIRECTORY, "PROJECT_ADD_DIRECTORY"},
          {SEP, nullptr}, {PROJ_CMD_ADD_NEW_FILE, "PROJECT_ADD_NEW_FILE"},
          {PROJ_CMD_REMOVE, "PROJECT_REMOVE_FROM_PROJECT"}, {SEP, nullptr}, {PROJ_CMD_RELINK, "PROJECT_RELINK"},
          {PROJ_CMD_OPEN_FOLDER, "PROJECT_OPEN_CONTAINING_FOLDER"}, {SEP, nullptr},
          {DOEDIT_FRAME_COLUMN_HEADERS, "PROJECT_SHOW_COLUMN_HEADERS"}}},
        {"TOOLS",
         {{DOEDIT_ID_EXECUTE, "TOOLS_EXECUTE_DO"}, {DOEDIT_ID_EXECUTE_TO_BOTTOM, "TOOLS_EXECUTE_TO_BOTTOM"},
          {DOEDIT_ID_EXECUTE_QUIETLY, "TOOLS_EXECUTE_QUIETLY_RUN"}, {DOEDIT_ID_INCLUDE, "TOOLS_EXECUTE_INCLUDE"},
          {SEP, nullptr}, {DOEDIT_CMD_SHOW_IN_VIEWER, "TOOLS_SHOW_IN_VIEWER"}}},
    };
    return t;
}

// The toolbar's buttons (0 a separator) and the commands with an icon.
const std::vector<int> &toolbar_buttons()
{
    // A button added here also needs a case in icon_of, or it stays without a picture. Its text
    // comes from UpdateCommandUI, through a case there or through the active view's CommandText.
    static const std::vector<int> b = {DOEDIT_FRAME_NEW,  DOEDIT_FRAME_OPEN, DOEDIT_FRAME_SAVE, DOEDIT_CMD_PRINT,
                                       0,                 DOEDIT_CMD_FIND,   0,                 DOEDIT_CMD_CUT,
                                       DOEDIT_CMD_COPY,   DOEDIT_CMD_PASTE,  0,                 DOEDIT_CMD_UNDO,
                                       DOEDIT_CMD_REDO,   0,                 DOEDIT_CMD_BOOKMARK,
                                       DOEDIT_CMD_PREV_BOOKMARK, DOEDIT_CMD_NEXT_BOOKMARK, 0,
                                       DOEDIT_CMD_SHOW_IN_VIEWER, DOEDIT_ID_EXECUTE};
    return b;
}

// The picture for a command, or a null icon for a command without one, which SetToolbarIcons takes
// as "leave the action as it is".
QIcon icon_of(int id, const QStyle *style)
{
    // Prefers the desktop theme's icon of that name and falls back to the widget style's standard
    // picture when the theme has none.
    auto themed = [style](const char *name, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
    };
    switch (id) {
    // The commands every window has show the pictures they show everywhere.
    case DOEDIT_FRAME_NEW: return gui_command_icon(GUI_PICTURE_NEW, style);
    case DOEDIT_FRAME_OPEN: return gui_command_icon(GUI_PICTURE_OPEN, style);
    case DOEDIT_FRAME_SAVE: return gui_command_icon(GUI_PICTURE_SAVE, style);
    case DOEDIT_CMD_PRINT: return gui_command_icon(GUI_PICTURE_PRINT, style);
    case DOEDIT_CMD_FIND: return gui_command_icon(GUI_PICTURE_FIND, style);
    case DOEDIT_CMD_CUT: return gui_command_icon(GUI_PICTURE_CUT, style);
    case DOEDIT_CMD_COPY: return gui_command_icon(GUI_PICTURE_COPY, style);
    case DOEDIT_CMD_PASTE: return gui_command_icon(GUI_PICTURE_PASTE, style);
    case DOEDIT_CMD_UNDO: return gui_command_icon(GUI_PICTURE_UNDO, style);
    case DOEDIT_CMD_REDO: return gui_command_icon(GUI_PICTURE_REDO, style);
    case DOEDIT_CMD_BOOKMARK: return themed("bookmark-new", QStyle::SP_DialogYesButton);
    case DOEDIT_CMD_PREV_BOOKMARK: return themed("go-up", QStyle::SP_ArrowUp);
    case DOEDIT_CMD_NEXT_BOOKMARK: return themed("go-down", QStyle::SP_ArrowDown);
    case DOEDIT_CMD_SHOW_IN_VIEWER: return themed("document-preview", QStyle::SP_FileDialogInfoView);
    case DOEDIT_ID_EXECUTE: return themed("media-playback-start", QStyle::SP_MediaPlay);
    default: return QIcon();
    }
}

// Answers by exclusion: an id not listed here counts as the view's, which includes the project and
// run commands. A new frame command left out of the list would be disabled whenever no document is
// open, and otherwise its state would be asked of the view.
bool is_view_command(int id)
{
    switch (id) {
    case DOEDIT_FRAME_NEW: case DOEDIT_FRAME_OPEN: case DOEDIT_FRAME_CLOSE: case DOEDIT_FRAME_PRINT_SETUP:
    case DOEDIT_FRAME_PRINT_PREVIEW: case DOEDIT_FRAME_SAVE: case DOEDIT_FRAME_SAVE_ALL: case DOEDIT_FRAME_SAVE_AS:
    case DOEDIT_FRAME_EXIT: case DOEDIT_FRAME_PREFERENCES: case DOEDIT_FRAME_RECENT_FILE:
    case DOEDIT_FRAME_RECENT_PROJECT: case DOEDIT_FRAME_NEW_PROJECT: case DOEDIT_FRAME_OPEN_PROJECT:
    case DOEDIT_FRAME_CLOSE_PROJECT: case DOEDIT_FRAME_SAVE_PROJECT: case DOEDIT_FRAME_SHOW_PROJECT_MANAGER:
    case DOEDIT_FRAME_COLUMN_HEADERS: case DOEDIT_FRAME_STATUS_BAR: case DOEDIT_FRAME_NEXT_PANE:
    case DOEDIT_FRAME_PREV_PANE: case DOEDIT_FRAME_CUSTOMIZE: case DOEDIT_FRAME_NOTHING: case DOEDIT_FRAME_NOTHING_F9:
        return false;
    default:
        return true;
    }
}

// These ids go to the project pane. IsCommandEnabled gives each of them a rule of its own, and
// OnCommand sends them on before it asks for a view, so they work with no document open.
bool is_project_command(int id)
{
    switch (id) {
    case PROJ_CMD_OPEN: case PROJ_CMD_OPEN_IN_EDITOR: case PROJ_CMD_EXECUTE_DO: case PROJ_CMD_ADD_NEW_GROUP:
    case PROJ_CMD_GROUP_FROM_SELECTION: case PROJ_CMD_ADD_EXISTING: case PROJ_CMD_ADD_DIRECTORY:
    case PROJ_CMD_ADD_NEW_FILE: case PROJ_CMD_REMOVE: case PROJ_CMD_RELINK: case PROJ_CMD_OPEN_FOLDER:
        return true;
    default:
        return false;
    }
}

// Run commands are told apart because they go through doedit_run_by_id with a document adapter
// instead of the view's own OnCommand.
bool is_run_command(int id)
{
    return id == DOEDIT_ID_EXECUTE || id == DOEDIT_ID_EXECUTE_QUIETLY || id == DOEDIT_ID_INCLUDE ||
           id == DOEDIT_ID_EXECUTE_TO_BOTTOM;
}

// A document of the editor as the run routines see it.
class FrameRunDocument : public DoEditRunDocument {
public:
    // Borrows the document and does not own it. The methods use the pointer unchecked, so it must
    // not be null; OnCommand tests the view's document before it makes an adapter, which lives on
    // the stack for that one run.
    explicit FrameRunDocument(DoEditDocument *d) : doc(d) {}
    std::string runPath() const override { return doc->PathName().toStdString(); }
    bool runModified() const override { return doc->IsModified(); }
    void setRunModified(bool m) override
    {
        // Acts on a change only, so setting the state the document already has touches neither the
        // document nor the editor.
        if (m != doc->IsModified()) {
            doc->SetModifiedFlag(m);
            // A document marked modified again has left its save point.
            if (m && doc->GetView())
                doc->GetView()->Send(QsciScintillaBase::SCI_SETSAVEPOINT);
        }
    }
    std::string runTitle() const override { return doc->Title().toStdString(); }
    void setRunTitle(const std::string &t) override { doc->SetTitle(QString::fromStdString(t)); }
    void setRunPath(const std::string &p, bool add) override
    {
        // An empty path is never asked to be added to the recent files, whatever the caller
        // passed.
        doc->SetPathName(QString::fromStdString(p), add && !p.empty());
    }
    void setAddToRecent(bool on) override { doc->m_bNewName = on ? 1 : 0; }
    bool saveRun(const std::string &p) override { return doc->DoSave(QString::fromStdString(p), true); }
    DoEditDocument *doc;
};

}  // namespace

// Looks in two passes: first for an exact match with the keypad flag included, then, for a key
// from the numeric pad, once more without the flag. The first pass lets Ctrl with the pad's slash
// reset the zoom while Ctrl with the main slash toggles a comment.
int doedit_accelerator_command(QKeyCombination key)
{
    // Other modifiers, such as Meta, are dropped before the comparison, so they don't stop a key
    // from matching.
    const Qt::KeyboardModifiers mods =
        key.keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier);
    const Qt::Key k = key.key();
    for (const accel &a : accelerators())
        if (a.key == k && a.mods == mods)
            return a.id;
    // Outside the numeric pad the keypad flag does not count.
    if (mods & Qt::KeypadModifier) {
        // Ctrl+5 on the numeric pad has no row with the keypad flag; without the flag it matches
        // Ctrl+5 and finds the matching brace. Slash, plus and minus are kept out of this pass, so
        // a pad slash with Ctrl+Shift yields 0 and not the block comment of the main key.
        const Qt::KeyboardModifiers plain = mods & ~Qt::KeypadModifier;
        for (const accel &a : accelerators())
            if (a.key == k && a.mods == plain && !(a.mods & Qt::KeypadModifier) && k != Qt::Key_Slash &&
                k != Qt::Key_Plus && k != Qt::Key_Minus)
                return a.id;
    }
    return 0;
}

QAction *CDoEditor::addCommand(QMenu *menu, int id, const char *key)
{
    QAction *a = menu->addAction(gui_text_menu(key));
    // The id travels with the action as its data. MenuAction, SetToolbarIcons and UpdateCommandUI
    // find it there, and BuildMenus reads it to connect the item, which is not done here.
    a->setData(id);
    // The first key of the frame's table that runs the command, shown
    // beside the item; the frame answers it, not the item.
    for (const accel &k : accelerators())
        if (k.id == id) {
            // A command without a row in the table simply shows no key.
            gui_menu_show_key(a, QKeySequence(QKeyCombination(k.mods, k.key)));
            break;
        }
    actions_.push_back(a);
    return a;
}

// Works in a fixed order: popups and items first, then the connections of the items collected in
// actions_, then the toolbar, and last the first enabled and checked states.
void CDoEditor::BuildMenus()
{
    menuBar()->clear();
    menus_.clear();
    for (const auto &[top, items] : menu_tables()) {
        QMenu *menu = menuBar()->addMenu(gui_text_menu(top));
        menu->setObjectName(QString::fromLatin1(top));
        menus_.push_back(menu);
        // The innermost open popup is at the back and receives the items. The top menu is the
        // bottom entry and must stay there until its last item is done.
        std::vector<QMenu *> stack{menu};
        for (const item &it : items) {
            QMenu *cur = stack.back();
            if (it.id == SEP) {
                cur->addSeparator();
            } else if (it.id == POP) {
                QMenu *sub = cur->addMenu(gui_text_menu(it.key));
                sub->setObjectName(QString::fromLatin1(it.key));
                menus_.push_back(sub);
                stack.push_back(sub);
            } else if (it.id == END) {
                stack.pop_back();
            } else if (it.id == DOEDIT_FRAME_RECENT_FILE || it.id == DOEDIT_FRAME_RECENT_PROJECT) {
                // A button popup filled from its recent list when it opens.
                QMenu *sub = cur->addMenu(gui_text_menu(it.key));
                sub->setObjectName(QString::fromLatin1(it.key));
                // The popup's own action carries the first id of its range, so UpdateCommandUI can
                // set its state and MenuAction can find it. The popup is not added to menus_.
                sub->menuAction()->setData(it.id);
                actions_.push_back(sub->menuAction());
                const int which = it.id == DOEDIT_FRAME_RECENT_FILE ? GUI_RECENT_DOFILES : GUI_RECENT_PROJECTS;
                // Filled each time it opens, so it shows the list as it is then. With no list the
                // popup holds one disabled entry instead of being empty.
                connect(sub, &QMenu::aboutToShow, this, [sub, which] {
                    CKrRecentFileList *list = gui_recent_list(which);
                    if (list) {
                        gui_update_recent_files_menu(*list, sub);
                    } else {
                        sub->clear();
                        sub->addAction(gui_text_menu("ITEM_NONE"))->setEnabled(false);
                    }
                });
            } else {
                QAction *a = addCommand(cur, it.id, it.key);
                // The items with a check mark. The same seven ids have a case in IsCommandChecked,
                // and UpdateCommandUI sets a mark only on checkable actions, so the two lists must
                // be changed together.
                if (it.id == DOEDIT_FRAME_STATUS_BAR || it.id == DOEDIT_FRAME_SHOW_PROJECT_MANAGER ||
                    it.id == DOEDIT_FRAME_COLUMN_HEADERS || it.id == DOEDIT_CMD_SHOW_WHITESPACE ||
                    it.id == DOEDIT_CMD_SHOW_EOL || it.id == DOEDIT_CMD_INDENT_GUIDE || it.id == DOEDIT_CMD_WRAP_LINES)
                    a->setCheckable(true);
            }
        }
        connect(menu, &QMenu::aboutToShow, this, &CDoEditor::UpdateCommandUI);
    }
    // Each item runs its own command; the recent popups' entries (made
    // when the popup opens) carry their ids as data.
    for (QAction *a : actions_) {
        // For a recent popup the signal of the menu is used, not that of its action: the action
        // carries the id of the first entry, and running it would mean opening entry 0.
        if (QMenu *sub = a->menu()) {
            connect(sub, &QMenu::triggered, this, [this, sub](QAction *e) {
                bool ok = false;
                const int id = e->data().toInt(&ok);
                // Takes only entries that belong to this popup and carry a nonzero number. The
                // "none" entry has no data, so the conversion fails and nothing runs.
                if (ok && id && e->parent() == sub)
                    OnCommand(id);
            });
        } else {
            // The id is copied into the handler, so a later change of the action's data would not
            // change which command it runs.
            const int id = a->data().toInt();
            connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    // Gives the nested popups the same refresh. The first menu is skipped and the other top menus
    // are already connected, for which UniqueConnection refuses a second connection; without it
    // they would refresh twice on every opening.
    for (QMenu *m : menus_)
        if (m != menus_.front())
            connect(m, &QMenu::aboutToShow, this, &CDoEditor::UpdateCommandUI, Qt::UniqueConnection);

    // The toolbar's buttons.
    if (toolbar_) {
        toolbar_->clear();
        for (int id : toolbar_buttons()) {
            if (id == 0) {
                toolbar_->addSeparator();
                continue;
            }
            // Made without text: UpdateCommandUI supplies it, for New, Open and Save from fixed
            // keys and for the other buttons from the active view, so those stay blank until there
            // is a view.
            QAction *a = toolbar_->addAction(QString());
            a->setData(id);
            // The same id can belong to a menu item and a button. This mark is what MenuAction,
            // ToolbarAction and UpdateCommandUI tell them apart by.
            a->setProperty("toolbar", true);
            actions_.push_back(a);
            // Connected here because the loop that connects the menu items has already run. Moving
            // the toolbar ahead of that loop would connect the buttons twice, and a click would
            // run its command twice.
            connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    UpdateCommandUI();
}

// Sets the icon size of the given bar only, but the pictures of every action in actions_, menu
// items included.
void CDoEditor::SetToolbarIcons(QToolBar *bar)
{
    if (!bar)
        return;
    // Without a screen of its own the frame uses the primary one, and with no screen at all a
    // scale of 1.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() / 96.0 : 1.0;
    // The side is 16 pixels at 96 dpi. At 144 dpi the scale is 1.5 and the side 24, or 36 with
    // large icons, which apply to the frame's own toolbar only.
    double side = 16 * dpi;
    if (bar == toolbar_ && main_toolbar_large_icons())
        side *= 1.5;
    // Adding 0.5 before the cast rounds to the nearest pixel: at 100 dpi the side of 16.67 becomes
    // 17, where the cast alone would give 16.
    bar->setIconSize(QSize((int)(side + 0.5), (int)(side + 0.5)));
    for (QAction *a : actions_) {
        const QIcon icon = icon_of(a->data().toInt(), style());
        if (!icon.isNull())
            a->setIcon(icon);
    }
}

QAction *CDoEditor::MenuAction(int id) const
{
    for (QAction *a : actions_)
        if (!a->property("toolbar").toBool() && a->data().toInt() == id)
            return a;
    return nullptr;
}

// Null for a command that has no button, even when it has a menu item.
QAction *CDoEditor::ToolbarAction(int id) const
{
    for (QAction *a : actions_)
        if (a->property("toolbar").toBool() && a->data().toInt() == id)
            return a;
    return nullptr;
}

// Returns true for each key of the table, also when its command is disabled, so the focused widget
// doesn't get the key. The DOEDIT_FRAME_NOTHING rows depend on this: they are enabled, run
// nothing, and keep the key from the editing component.
bool CDoEditor::TranslateAccelerator(QKeyCombination key)
{
    const int id = doedit_accelerator_command(key);
    if (id == 0)
        return false;
    // Disabled commands do nothing, as their menu items would.
    if (IsCommandEnabled(id))
        OnCommand(id);
    return true;
}

int CDoEditor::ProjectId() const
{
    // The pane must exist; only its project may be null, and that gives -1.
    return projectPane_->project ? projectPane_->project->id : -1;
}

// Without a project the id passed on is -1, so the callers here check for a project first. The
// result is a number, not a yes or no: a failed call is negative, and a plain test for nonzero
// would take it for "in use".
int CDoEditor::ProjectInUse() const
{
    const int id = ProjectId();
    if (doedit_frame_hooks.is_in_use)
        return doedit_frame_hooks.is_in_use(id);
    return host_project_in_use(id);
}

int CDoEditor::ProjectDirty() const
{
    const int id = ProjectId();
    // Each hook is tested on its own, so a test can replace one question and leave the other to
    // the host.
    if (doedit_frame_hooks.is_dirty)
        return doedit_frame_hooks.is_dirty(id);
    return host_project_dirty(id);
}

// Asks in order: the frame's and the project pane's own rules, the recent ranges, then the view
// for what is left to it. Menus, toolbar and keys all go by this answer, while OnCommand does not
// ask it again.
bool CDoEditor::IsCommandEnabled(int id) const
{
    DoEditDocument *doc = ActiveDocument();
    DoEditView *view = ActiveView();
    switch (id) {
    // Only a modified document can be saved, whereas Save As, Save All and Close need no more than
    // an open one.
    case DOEDIT_FRAME_SAVE: return doc && doc->IsModified();
    case DOEDIT_FRAME_SAVE_AS:
    case DOEDIT_FRAME_SAVE_ALL:
    case DOEDIT_FRAME_CLOSE:
        return doc != nullptr;
    case DOEDIT_FRAME_PRINT_PREVIEW: return view != nullptr;
    // The project is checked first, so the question is not asked with the id -1. A negative answer
    // from a failed call leaves the command disabled.
    case DOEDIT_FRAME_CLOSE_PROJECT: return projectPane_->project && ProjectInUse() > 0;
    case DOEDIT_FRAME_SAVE_PROJECT: return projectPane_->CanSaveProject() != 0;
    case PROJ_CMD_ADD_NEW_GROUP:
    case PROJ_CMD_ADD_DIRECTORY:
    case PROJ_CMD_ADD_EXISTING:
    case PROJ_CMD_ADD_NEW_FILE:
        // Zero and negative results both mean that there is no group to add to.
        return projectPane_->GetSelectedGroup(nullptr) > 0;
    case PROJ_CMD_REMOVE:
    case PROJ_CMD_GROUP_FROM_SELECTION:
        return projectPane_->HasRemovableSelection() != 0;
    case PROJ_CMD_RELINK:
    case PROJ_CMD_OPEN:
    case PROJ_CMD_OPEN_IN_EDITOR:
        return projectPane_->IsSingleFileSelected(false) != 0;
    case PROJ_CMD_OPEN_FOLDER: return projectPane_->IsSingleFileSelected(true) != 0;
    case PROJ_CMD_EXECUTE_DO: return projectPane_->CanExecuteDo() != 0;
    case DOEDIT_FRAME_COLUMN_HEADERS: return Pane(DOEDIT_PANE_PROJECT) != nullptr;
    case DOEDIT_FRAME_RECENT_FILE:
    case DOEDIT_FRAME_RECENT_PROJECT:
        return true;
    default:
        break;
    }
    // The first id of the range has its case above, so this covers the other fifteen, 60007 to
    // 60021; 60006 + 16 = 60022 is already outside.
    if (id > DOEDIT_FRAME_RECENT_FILE && id < DOEDIT_FRAME_RECENT_FILE + DOEDIT_RECENT_ENTRIES)
        return true;
    if (id > DOEDIT_FRAME_RECENT_PROJECT && id < DOEDIT_FRAME_RECENT_PROJECT + DOEDIT_RECENT_ENTRIES)
        return true;
    // Commands on the text need an active view. The project ids are excluded because
    // is_view_command counts them as the view's.
    if (is_run_command(id) || (is_view_command(id) && !is_project_command(id))) {
        if (!view)
            return false;
        // The view's own rules: it enables the editing commands it has no
        // rule for.
        return view->IsCommandEnabled(id);
    }
    // What remains are frame commands that need neither document nor project, such as New, Open
    // and Exit, and the two ids that do nothing, which have to be enabled only in the sense that
    // OnCommand may swallow them.
    return true;
}

bool CDoEditor::IsCommandChecked(int id) const
{
    DoEditView *view = ActiveView();
    switch (id) {
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // frame is not on screen, and the check mark would then be wrong.
    case DOEDIT_FRAME_STATUS_BAR: return statusBar() && !statusBar()->isHidden();
    // The pane counts as shown when it exists, because turning it off in OnCommand destroys it
    // instead of hiding it.
    case DOEDIT_FRAME_SHOW_PROJECT_MANAGER: return Pane(DOEDIT_PANE_PROJECT) != nullptr;
    case DOEDIT_FRAME_COLUMN_HEADERS: return projectPane_->tree() && !projectPane_->tree()->isHeaderHidden();
    case DOEDIT_CMD_SHOW_WHITESPACE:
    case DOEDIT_CMD_SHOW_EOL:
    case DOEDIT_CMD_INDENT_GUIDE:
    case DOEDIT_CMD_WRAP_LINES:
        return view && view->IsCommandChecked(id);
    default:
        return false;
    }
}

// Runs when a menu opens and after most commands. Setting the check mark does not emit triggered,
// so no command runs from here.
void CDoEditor::UpdateCommandUI()
{
    DoEditView *view = ActiveView();
    for (QAction *a : actions_) {
        const int id = a->data().toInt();
        a->setEnabled(IsCommandEnabled(id));
        if (a->isCheckable())
            a->setChecked(IsCommandChecked(id));
        const bool bar = a->property("toolbar").toBool();
        switch (id) {
        case DOEDIT_FRAME_NEW:
            // Only the button's text is set; the menu item keeps the label it got from addCommand.
            if (bar)
                a->setText(gui_text_menu("FILE_NEW_DOFILE"));
            a->setToolTip(gui_text_ui_core("TB_FILE_NEW"));
            a->setStatusTip(gui_text_menu("FILE_NEW_DOFILE"));
            break;
        case DOEDIT_FRAME_OPEN:
            if (bar)
                a->setText(gui_text_ui_core("TB_FILE_OPEN"));
            a->setToolTip(gui_text_ui_core("TB_FILE_OPEN"));
            a->setStatusTip(gui_text_ui_core("TB_FILE_OPEN"));
            break;
        case DOEDIT_FRAME_SAVE:
            if (bar)
                a->setText(gui_text_ui_core("TB_FILE_SAVE"));
            a->setToolTip(gui_text_ui_core("TB_FILE_SAVE"));
            a->setStatusTip(gui_text_ui_core("TB_FILE_SAVE"));
            break;
        default:
            // The view can word a command to suit its state. An empty answer, or no view, leaves
            // the button's text and tooltip as they were.
            if (bar && view) {
                const QString t = view->CommandText(id);
                if (!t.isEmpty()) {
                    a->setText(t);
                    a->setToolTip(t);
                }
            }
            break;
        }
    }
    updateOverwriteIndicator();
}

// Returns true when the id was dealt with, even if there was nothing to do. False comes from a
// command that needs a view when there is none, or from the view itself.
bool CDoEditor::OnCommand(int id)
{
    DoEditView *view = ActiveView();
    // The id minus the start of the range is the place in the list: 60006 opens entry 0 and 60021
    // entry 15.
    if (id > DOEDIT_FRAME_RECENT_FILE - 1 && id < DOEDIT_FRAME_RECENT_FILE + DOEDIT_RECENT_ENTRIES) {
        openRecentFile(id - DOEDIT_FRAME_RECENT_FILE);
        return true;
    }
    if (id > DOEDIT_FRAME_RECENT_PROJECT - 1 && id < DOEDIT_FRAME_RECENT_PROJECT + DOEDIT_RECENT_ENTRIES) {
        openRecentProject(id - DOEDIT_FRAME_RECENT_PROJECT);
        return true;
    }
    switch (id) {
    case DOEDIT_FRAME_NEW: NewDocument(); return true;
    case DOEDIT_FRAME_OPEN: fileOpenDialog(); return true;
    case DOEDIT_FRAME_CLOSE: CloseChild(view); return true;
    case DOEDIT_FRAME_SAVE: SaveActive(); return true;
    case DOEDIT_FRAME_SAVE_AS: SaveActiveAs(); return true;
    case DOEDIT_FRAME_SAVE_ALL: SaveAll(); return true;
    // Sends the frame a close event, so leaving by the menu takes the same path as closing the
    // window.
    case DOEDIT_FRAME_EXIT: close(); return true;
    case DOEDIT_FRAME_PRINT_SETUP:
        if (view)
            view->OnCommand(DOEDIT_CMD_PAGE_SETUP);
        return true;
    case DOEDIT_FRAME_PRINT_PREVIEW:
        if (view)
            view->PrintPreview();
        return true;
    case DOEDIT_FRAME_PREFERENCES:
        // The two calls enclose the options sheet and differ in their second argument. A return
        // added between them would leave the first without its counterpart.
        gui_modal_windows(this, 1, 1);
        doedit_options_open(this, 0);
        gui_modal_windows(this, 0, 1);
        return true;
    case DOEDIT_FRAME_NEW_PROJECT: newProject(); return true;
    case DOEDIT_FRAME_OPEN_PROJECT: OpenProject(QString()); return true;
    case DOEDIT_FRAME_CLOSE_PROJECT:
        projectPane_->CloseProject(false);
        UpdateCommandUI();
        return true;
    case DOEDIT_FRAME_SAVE_PROJECT:
        if (projectPane_->project) {
            projectPane_->project->SaveProject();
            projectPane_->Redraw();
        }
        UpdateCommandUI();
        return true;
    case DOEDIT_FRAME_SHOW_PROJECT_MANAGER:
        // While the open project reports exactly 1, the pane is neither shown nor removed. Zero,
        // and the negative result of a failed call, let the switch go ahead.
        if (projectPane_->project && ProjectInUse() == 1)
            return true;
        if (!Pane(DOEDIT_PANE_PROJECT)) {
            ShowProjectPane();
        } else {
            // The layout has to be saved while the panes still exist; after the next call there
            // are none left to record.
            SavePaneLayout();
            DestroyProjectPanes();
        }
        UpdateCommandUI();
        return true;
    case DOEDIT_FRAME_COLUMN_HEADERS:
        if (QTreeView *t = projectPane_->tree()) {
            t->setHeaderHidden(!t->isHeaderHidden());
            // Tells the layout that the size the tree asks for may have changed with its header.
            t->updateGeometry();
        }
        UpdateCommandUI();
        return true;
    case DOEDIT_FRAME_STATUS_BAR:
        statusBar()->setHidden(!statusBar()->isHidden());
        UpdateCommandUI();
        return true;
    case DOEDIT_FRAME_NEXT_PANE:
    case DOEDIT_FRAME_PREV_PANE: {
        // The focus moves between the text and the panes that show.
        std::vector<QWidget *> stops;
        if (view)
            stops.push_back(view);
        // Panes are stops only while they exist, so the ring has one to three entries, always in
        // the order text, project manager, properties.
        if (Pane(DOEDIT_PANE_PROJECT))
            stops.push_back(projectPane_->tree());
        if (Pane(DOEDIT_PANE_PROPERTIES))
            stops.push_back(propertiesPane_);
        if (stops.empty())
            return true;
        // Stays -1 when the focus is in none of the stops. Next then goes to the first stop and
        // previous to the last.
        int at = -1;
        // The focus is often in a child of a stop, such as a field of the properties pane, so
        // ancestors count as well.
        for (size_t i = 0; i < stops.size(); ++i)
            if (stops[i] == focusWidget() || stops[i]->isAncestorOf(focusWidget()))
                at = (int)i;
        const int n = (int)stops.size();
        // Wraps at both ends. With three stops, next from 2 gives (2 + 1) % 3 = 0, and previous
        // from 0 gives 2. With a single stop both give 0.
        const int next = id == DOEDIT_FRAME_NEXT_PANE ? (at + 1) % n : (at <= 0 ? n - 1 : at - 1);
        stops[(size_t)next]->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    case DOEDIT_FRAME_CUSTOMIZE: runCustomize(); return true;
    case DOEDIT_FRAME_NOTHING:
    case DOEDIT_FRAME_NOTHING_F9:
        return true;
    default:
        break;
    }
    // Has to come before the test for a view, or the project commands would fail in a frame with
    // no document open.
    if (is_project_command(id)) {
        projectPane_->RunCommand(id);
        UpdateCommandUI();
        return true;
    }
    if (!view)
        return false;
    if (is_run_command(id)) {
        // A view without a document has nothing to run, but the command still counts as handled.
        if (!view->Document())
            return true;
        // Lets the run routines read and change the document's path, title and modified state
        // without knowing the editor's classes.
        FrameRunDocument doc(view->Document());
        doedit_run_by_id(id, view, &doc, DoEditorSettings::Instance().AutoSave != 0);
        UpdateCommandUI();
        return true;
    }
    // The find commands get the id first; only what they decline goes on to the view.
    if (doedit_find_by_id(id, view)) {
        UpdateCommandUI();
        return true;
    }
    const bool done = view->OnCommand(id);
    // Refreshed after the command, since an edit can change what is enabled, such as Save once the
    // document is modified.
    UpdateCommandUI();
    return done;
}

std::vector<menu_category> CDoEditor::CustomizeCategories() const
{
    // Read from the menu bar as it stands, so the categories follow what BuildMenus made and need
    // no table of their own.
    return menu_categories_of(menuBar()->actions());
}

// Hands over the same menu bar actions that CustomizeCategories reads, so both work from one set
// of menus.
void CDoEditor::runCustomize() { gui_customize_frame(this, menuBar()->actions()); }
