// The General Preferences dialog: a resizable sheet with a list of four
// pages on its left (the Results window, the Viewer, the Data Editor and
// the Internet settings) and OK, Cancel and Apply. The pages change the
// program's settings in memory; their owners save them (the text windows'
// schemes and line gaps, the proxy settings and the scroll-back size with
// the window layer's preferences at exit). Only "NewWindowAsTab", the Data
// Editor's three question flags and the three update settings are written
// at once, when applied.
//
// The text-window settings are those of the window kind's record: the
// Results window's own record (a stand-alone one while no Results window
// is attached) and the Viewer template, which every new Viewer copies.
#pragma once
#include <QDialog>
#include <QPushButton>

#include <cstdint>

#include "ui/dataeditor/de_prefs.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/textwin_record.h"
#include "ui/viewer/viewer_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;
class CPrefManager;
class TextWindow;

// Opens General Preferences modally at the page (GUI_PREFS_PAGE_*, any
// other number opens the first page), with the program's other windows
// disabled while it is up; 0 once it has been shown. The windows below the
// main frame reach it through gui_general_prefs (ui/services/gui_windows.h),
// whose hook general_prefs_install fills.
int gui_general_prefs_open(int page);
void general_prefs_install();

// The text-window record of a kind (TEXTWIN_RESULTS or TEXTWIN_VIEWER).
textwin *textwin_kind_record(int32_t kind);


// A colour-picker button: shows its colour; a click chooses another with
// the colour dialog and emits colorChosen.
class GuiColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit GuiColorButton(const QString &text, QWidget *parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor &c);
    void setDefaultColor(const QColor &c) { default_ = c; }
    QColor defaultColor() const { return default_; }
signals:
    void colorChosen();

private:
    QColor color_, default_;
};

// A page: its modified flag, and its apply step.
class GuiPrefsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void apply() = 0;
    bool modified() const { return modified_; }
    void setModified(bool on);
signals:
    void modifiedChanged();

private:
    bool modified_ = false;
};

// The Results and Viewer pages: the scheme combo, seven colour buttons,
// the bold and underline boxes and the line gap.
class GuiTextWinPage : public GuiPrefsPage {
    Q_OBJECT
public:
    GuiTextWinPage(int32_t kind, QWidget *parent);
    void apply() override;
    QComboBox *scheme = nullptr;
    GuiColorButton *colors[7] = {};   // styles 0, 1, 2, 4, 5, 6, 7
    QCheckBox *bold[6] = {};          // styles 1, 2, 4, 5, 6, 7
    QCheckBox *underline[2] = {};     // styles 6, 7
    QLineEdit *line_gap = nullptr;

protected:
    QWidget *behaviour_ = nullptr;    // the group the derived pages add to

private:
    void load_scheme(int s);
    void set_enabled();
    void modified_test();
    int32_t kind_;
};

class GuiResultsPage : public GuiTextWinPage {
    Q_OBJECT
public:
    explicit GuiResultsPage(QWidget *parent);
    void apply() override;
    QSpinBox *scrollback = nullptr;   // kilobytes
};

class GuiViewerPage : public GuiTextWinPage {
    Q_OBJECT
public:
    explicit GuiViewerPage(QWidget *parent);
    void apply() override;
    QCheckBox *tabs = nullptr;
};

class GuiDataEditorPage : public GuiPrefsPage {
    Q_OBJECT
public:
    explicit GuiDataEditorPage(QWidget *parent);
    void apply() override;
    GuiColorButton *strings = nullptr, *labels = nullptr;
    QCheckBox *varnames = nullptr, *value_labels = nullptr, *mouse_nav = nullptr, *paste_filtered = nullptr,
              *leave_browse = nullptr, *print_color = nullptr;
};

class GuiNetworkPage : public GuiPrefsPage {
    Q_OBJECT
public:
    explicit GuiNetworkPage(QWidget *parent);
    void apply() override;
    QCheckBox *use_proxy = nullptr, *use_auth = nullptr, *update_query = nullptr, *update_prompt = nullptr;
    QLineEdit *host = nullptr, *port = nullptr, *user = nullptr, *password = nullptr;
    QLabel *host_label = nullptr, *port_label = nullptr, *user_label = nullptr, *password_label = nullptr;
    QSpinBox *interval = nullptr;

private:
    void enable_steps();
};

// The sheet. Pages are made when first shown; OK and Apply apply every
// page made so far.
class GuiGeneralPrefsDialog : public QDialog {
    Q_OBJECT
public:
    GuiGeneralPrefsDialog(QWidget *parent, int page);
    // The page (made on the way when it was not shown yet).
    GuiPrefsPage *page(int n);
    void showPage(int n);
    int currentPage() const;
    void applyAll();
    QPushButton *applyButton() const { return apply_; }

private:
    QListWidget *list_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QPushButton *apply_ = nullptr;
    GuiPrefsPage *pages_[GUI_PREFS_PAGE_COUNT] = {};
    void update_apply();
};
