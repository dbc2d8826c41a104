// The Colors page of the do-file editor's options sheet: the foreground,
// bold and italic of each syntax-style label and the fourteen display
// colours, with a sample of the chosen style on the editor's background.
// The page edits private copies; Apply writes them into the settings record
// (every style of one label together) and re-applies the editors. Restore
// Factory Defaults resets the record's styles and colours at once.
#pragma once
#include <QComboBox>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_options.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class CDoEditorTipListBox;

// What the page asks of its surroundings. The colour dialog: true with the
// chosen colour (0x00BBGGRR) in *colour, false when cancelled; unset, Qt's
// colour dialog.
struct doedit_colors_hooks_t {
    bool (*choose_colour)(QWidget *parent, uint32_t *colour) = nullptr;
};
extern doedit_colors_hooks_t doedit_colors_hooks;

// A drop-down of colours: the standard colours, and any other colour added
// as a custom item when it is selected by value. Colours are 0x00BBGGRR.
class DoEditColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit DoEditColourBox(QWidget *parent = nullptr);
    // Selects the colour, adding it as a custom item first when the box does
    // not list it.
    void SelectColour(uint32_t colour);
    // The selected colour (0 when none).
    uint32_t Colour() const;
    // Opens the colour dialog on the selected colour; true (and the colour
    // selected) unless cancelled.
    bool ChooseColour();
    // The number of standard colours listed first.
    static int StandardCount();

signals:
    // A colour was chosen in the box (the user confirmed a selection).
    void ColourChosen();
};

class CDoEditorOptionSyntaxHL : public CDoEditorOptionPage {
    Q_OBJECT
public:
    explicit CDoEditorOptionSyntaxHL(QWidget *parent = nullptr);
    ~CDoEditorOptionSyntaxHL() override;
    bool OnApply() override;
    void RestoreDefaults();

    // For the sheet and the tests.
    CDoEditorTipListBox *StyleList() const { return list_; }
    QTreeWidget *DisplayTree() const { return tree_; }
    QLabel *Sample() const { return sample_; }
    const std::vector<std::unique_ptr<SyntaxStyleEntry>> &StyleCopy() const { return styles_; }
    uint32_t DisplayColourCopy(int i) const { return colours_[i]; }
    // Sets the sample's font from the General page's font (or the settings'
    // when the page is used outside the sheet) and the bold and italic.
    void UpdateSampleFont();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Initialise();
    void FillStyleList();
    void FillDisplayTree();
    void StyleSelected(bool from_click);
    void TreeSelected();
    void EnableControls();
    void UpdateSample();
    SyntaxStyleEntry *SelectedEntry() const;
    uint32_t *SelectedDisplayColour();
    void ForegroundChosen();
    void BoldItalicToggled();
    void DisplayColourChosen();
    void MarkChanged();
    void CopyFromSettings();

    std::vector<std::unique_ptr<SyntaxStyleEntry>> styles_;
    uint32_t colours_[DoEditorSettings::COLOUR_COUNT] = {};
    uint32_t foreground_ = 0;
    int32_t bold_ = 0, italic_ = 0;
    uint32_t display_ = 0;
    bool filling_ = false;

    QGroupBox *stylesGroup_, *sampleGroup_, *displayGroup_;
    CDoEditorTipListBox *list_;
    QLabel *fgLabel_, *colourLabel_, *sample_;
    DoEditColourBox *fgBox_, *displayBox_;
    QPushButton *fgButton_, *displayButton_, *restore_;
    QCheckBox *bold_box_, *italic_box_;
    QTreeWidget *tree_;
};
