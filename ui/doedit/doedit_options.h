// The do-file editor's options sheet: a modal dialog with the General,
// Colors, Project Manager and Advanced pages. Each page copies the settings
// it shows (the settings record and two window settings) when the sheet is
// built, changes only its copies while the user works, and writes them into
// the settings record when Apply or OK runs its apply step; Cancel discards
// the copies. The record itself is saved at the end of the run.
#pragma once
#include <QDialog>

#include <string>

#include "ui/doedit/doedit_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// What the sheet asks of the do-file editor frames. Unset: nothing to do
// (no frame with a project pane is open).
struct doedit_options_hooks_t {
    // Every open do-file editor frame puts its project-manager panes back
    // to their default layout and size.
    void (*restore_project_layout)() = nullptr;
};
extern doedit_options_hooks_t doedit_options_hooks;

// Whether the text is an integer literal: optional blanks and a sign, then
// digits only.
bool doedit_options_int_literal(const char *text);

class CDoEditorOptionPage : public QWidget {
    Q_OBJECT
public:
    explicit CDoEditorOptionPage(QWidget *parent = nullptr) : QWidget(parent) {}
    // Writes the copies when the page is marked changed; false keeps the
    // sheet open.
    virtual bool OnApply() = 0;
    bool Changed() const { return changed_; }

protected:
    void SetModified() { changed_ = true; }
    bool changed_ = false;
};

class CDoEditorOptionPageEdit : public CDoEditorOptionPage {
    Q_OBJECT
public:
    explicit CDoEditorOptionPageEdit(QWidget *parent = nullptr);
    bool OnApply() override;
    // The page font: face and size in points (what the sample text of the
    // colours follows).
    const DoLogFont &PageFont() const { return font_; }
    void RestoreDefaults();
    void FillFontSizes();

private:
    void Initialise();
    void ReadBack();
    void FaceChosen();
    void SizeChosen();

    DoLogFont font_;
    int32_t syntaxColor_, autoIndent_, margin_, showLineNo_, wrapLine_, wrapLineVisual_, foldCode_, tabWidth_,
        caretStyle_, vGuild_, vGuildCols_, indentGuide_, highlightLine_;
    bool filling_ = false;
    QGroupBox *fontGroup_, *displayGroup_, *indentGroup_;
    QLabel *faceLabel_, *sizeLabel_, *spacesLabel_;
    QComboBox *face_, *size_;
    QCheckBox *syntax_, *lineNo_, *fold_, *bookmarks_, *highlight_, *indentGuideBox_, *pageGuide_, *wrap_,
        *wrapVisual_, *autoIndentBox_;
    QSpinBox *guideCols_, *tab_;
    QPushButton *restore_;
};

class CDoEditorOptionProj : public CDoEditorOptionPage {
    Q_OBJECT
public:
    explicit CDoEditorOptionProj(QWidget *parent = nullptr);
    bool OnApply() override;

private:
    int32_t excludeDot_;
    QCheckBox *exclude_;
    QPushButton *restore_;
};

class CDoEditorOptionAdvanced : public CDoEditorOptionPage {
    Q_OBJECT
public:
    explicit CDoEditorOptionAdvanced(QWidget *parent = nullptr);
    bool OnApply() override;
    void RestoreDefaults();

private:
    void Initialise();
    void ReadBack();

    int32_t autoSave_, normFile_, normType_;
    int editDofile_ = 1, promptNotUtf8_ = 1;
    QCheckBox *openInEditor_, *autoSaveBox_, *prompt_, *normalize_;
    QRadioButton *winEol_, *unixEol_;
    QPushButton *restore_;
};

class CDoEditorOptionSyntaxHL;

class CDoEditorOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDoEditorOptionsDlg(QWidget *parent = nullptr);
    ~CDoEditorOptionsDlg() override;
    // The sheet while it exists, else null.
    static CDoEditorOptionsDlg *Current();

    CDoEditorOptionPageEdit *General() const { return general_; }
    CDoEditorOptionSyntaxHL *Colors() const { return colors_; }
    CDoEditorOptionProj *Project() const { return proj_; }
    CDoEditorOptionAdvanced *Advanced() const { return advanced_; }
    QTabWidget *Tabs() const { return tabs_; }
    // Runs every page's apply step; false when one keeps the sheet open.
    bool Apply();

    void accept() override;

private:
    QTabWidget *tabs_;
    CDoEditorOptionPageEdit *general_;
    CDoEditorOptionSyntaxHL *colors_;
    CDoEditorOptionProj *proj_;
    CDoEditorOptionAdvanced *advanced_;
    QPushButton *ok_, *cancel_, *apply_;
};

// The Preferences command of the do-file editor frames: builds the sheet
// over parent with the page of that index shown, runs it modally and after
// OK re-applies the settings to every open editor view. Returns 1 for OK,
// 0 for Cancel, -1 when a sheet is already open (no second one is built).
int doedit_options_open(QWidget *parent, int page);
