// The customisation of the main window's bars (command 35001): a sheet that
// lists the menus' commands by category (each top menu's caption without
// "&", then "All Commands" and "New Menu") and puts chosen commands on the
// standard toolbar, with an options page. After the sheet the menus are
// rebuilt; in batch mode the request is refused with error 8002.
#pragma once
#include <QDialog>
#include <QList>

#include <vector>

class CMainFrame;
struct menu_category;
class QAction;
class QCheckBox;
class QListWidget;

class CCustomizeSheet : public QDialog {
    Q_OBJECT
public:
    explicit CCustomizeSheet(CMainFrame *frame);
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

    CMainFrame *frame_ = nullptr;
    std::vector<menu_category> all_;
    QListWidget *categories_;
    QListWidget *commands_;
    QCheckBox *large_icons_ = nullptr;
};

// Whether the standard toolbar's icons are large (1.5 times the size).
bool main_toolbar_large_icons();
// Sizes the toolbar's icons by the option, scaled to the screen.
void main_toolbar_apply_icon_size(CMainFrame *frame);

// Runs the sheet modally, then rebuilds the menus and re-sizes the icons;
// 8002 without the sheet in batch mode, else 0.
int main_customize(CMainFrame *frame);

// Command 35001 of another frame: the sheet over the categories of its menu
// bar (top-level actions tops), modal; 8002 in batch mode, else 0. The
// caller rebuilds its menus afterwards.
int main_customize_frame(QWidget *frame, const QList<QAction *> &tops);

// The frame's command 35001 runs the sheet (main_customize_hook).
void main_customize_install();
void main_customize_remove();
