// The Customize sheet of a frame's bars: its commands by category (each
// top menu's caption without "&", then "All Commands" and "New Menu"); over
// the main frame (command 35001 of the main window) it also puts chosen
// commands on the standard toolbar and has an options page, through the
// main frame's services (gui_frame_ops); over another frame (the do-file
// editor, the Data Editor, a graph frame) it shows that frame's
// categories. In batch mode the request is refused with error 8002.
#pragma once
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QListWidget;
class QMainWindow;
class QMenu;

// One category of the customisation: a top menu's caption without "&" and
// its commands.
struct menu_category {
    QString name;
    std::vector<QAction *> commands;
};
// The commands of a menu and of its submenus in order (separators left
// out); a submenu filled as it opens (property "popup_id") counts as one
// command, and with fixed_only its items are left out. A submenu that
// several menus hold is walked once.
void gui_menu_commands(QMenu *menu, std::vector<QAction *> &out, bool fixed_only = false);
// Whether inner is menu itself or a submenu somewhere below it. Programs
// build menus from their own definitions, so every walk over submenus
// looks at each menu once: a menu shared by many others costs no more.
bool gui_menu_holds(const QMenu *menu, const QMenu *inner);
// True the first time a walk meets menu (it is added to seen), false after.
bool gui_menu_first_visit(const QMenu *menu, std::vector<const QMenu *> &seen);
// The categories of any window's menu bar, given its top-level actions:
// one per entry that opens a popup, named by its caption without "&",
// then "All Commands" and "New Menu".
std::vector<menu_category> menu_categories_of(const QList<QAction *> &tops);

// Whether the standard toolbars' icons are large (1.5 times the size): the
// option "LargeIcons" of the section "CommandBars".
inline constexpr char GUI_BARS_SECTION[] = "CommandBars";
inline constexpr char GUI_LARGE_ICONS[] = "LargeIcons";
bool main_toolbar_large_icons();

class CCustomizeSheet : public QDialog {
    Q_OBJECT
public:
    // The sheet over the main frame: the main bar's categories, the Add to
    // Toolbar button and the Options page (large icons, Reset Toolbar).
    explicit CCustomizeSheet(QMainWindow *frame);
    // The sheet of another frame (the do-file editor, the Data Editor): the
    // commands page over that frame's categories, without the main
    // toolbar's Add button and Options page.
    CCustomizeSheet(QWidget *parent, std::vector<menu_category> categories);
    ~CCustomizeSheet() override;
    QListWidget *Categories() const { return categories_; }
    QListWidget *Commands() const { return commands_; }
    QCheckBox *LargeIcons() const { return large_icons_; }
    // Puts the selected command on the standard toolbar (once).
    void AddSelectedToToolbar();

private:
    void BuildCommandsPage(class QTabWidget *tabs, bool with_add);
    void ShowCategory(int row);

    QMainWindow *frame_ = nullptr;
    std::vector<menu_category> all_;
    QListWidget *categories_;
    QListWidget *commands_;
    QCheckBox *large_icons_ = nullptr;
};

// Command 35001 of another frame: the sheet over the categories of its menu
// bar (top-level actions tops), modal; 8002 in batch mode, else 0. The
// caller rebuilds its menus afterwards.
int gui_customize_frame(QWidget *frame, const QList<QAction *> &tops);

// The end of a frame's bars-and-panes menu (a right click on one of its
// tool bars or a pane's caption): "Customize...", which runs the frame's
// command 35001 (run) once the menu has closed, the sheet being modal.
void gui_bars_menu_add_customize(QMenu *menu, QWidget *frame, std::function<void()> run);
