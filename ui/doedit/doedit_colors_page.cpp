// The Colors page of the do-file editor's options sheet.
#include "ui/doedit/doedit_colors_page.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

#include "ui/doedit/doedit_list_tip.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"

// With choose_colour unset, ChooseColour falls back to Qt's own dialog.
doedit_colors_hooks_t doedit_colors_hooks;

namespace {

QString ui_ex(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

// Red sits in the low byte, so 0x000080 gives QColor(128, 0, 0), shown as #800000. bgr() is the
// inverse and drops alpha.
QColor qcolour(uint32_t c) { return QColor((int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF)); }
uint32_t bgr(const QColor &c)
{
    return (uint32_t)c.red() | ((uint32_t)c.green() << 8) | ((uint32_t)c.blue() << 16);
}

constexpr uint32_t rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

// The standard colours the boxes list.
const uint32_t STANDARD[] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0), rgb(0, 0, 128),   rgb(128, 0, 128),
    rgb(0, 128, 128),   rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 0, 0), rgb(0, 255, 0), rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255),
};

// The system window-text colour, the page's colour when nothing is chosen.
uint32_t window_text()
{
    // Without a system colour source, the default member value of the colour record is used.
    return doedit_system_colours ? doedit_system_colours().window_text : doedit_system_colours_t{}.window_text;
}

// The display items: group key, then (item key, colour index) pairs.
struct DisplayItem {
    const char *key;
    int colour;   // index into the display colours
};
struct DisplayGroup {
    const char *key;
    std::vector<DisplayItem> items;
};

// Colour indices follow DoEditorSettings::COLOUR_NAMES.
enum {
    // The values run from 0 to 13 and index colours_ directly, so a new entry needs the same
    // position here as in COLOUR_NAMES.
    C_BACKGROUND, C_CARET, C_SELECTION, C_WHITE_SPACE, C_PAGE_GUIDE, C_INDENT_GUIDE, C_HILIGHT_LINE,
    C_LINE_NUMBERS, C_LINE_NUMBERS_BG, C_BOOKMARKS_LINE, C_BOOKMARKS_FILL, C_FOLD_LINE, C_FOLD_FILL, C_FOLD_BG,
};

// The table is built on the first call. g is not checked and must be 0 to 3. Three items share the
// background label key, so an item is told apart by its colour index, not by its text.
const DisplayGroup &group(int g)
{
    static const DisplayGroup GROUPS[4] = {
        {"PREFS_DOEDIT_TAB_GENERAL",
         {{"PREFS_SYNTAX_LBL_BACKGROUND", C_BACKGROUND},
          {"PREFS_SYNTAX_LBL_CURSOR", C_CARET},
          {"PREFS_SYNTAX_LBL_SELECTION", C_SELECTION},
          {"PREFS_SYNTAX_LBL_CURRENT_LINE", C_HILIGHT_LINE},
          {"PREFS_SYNTAX_LBL_WHITE_SPACE", C_WHITE_SPACE},
          {"PREFS_SYNTAX_LBL_PAGE_GUIDE", C_PAGE_GUIDE},
          {"PREFS_SYNTAX_LBL_INDENT_GUIDE", C_INDENT_GUIDE}}},
        {"PREFS_DOEDIT_TAB_SYNTAX_LINE_NUMBERS",
         {{"PREFS_SYNTAX_LBL_NUMBERS", C_LINE_NUMBERS}, {"PREFS_SYNTAX_LBL_BACKGROUND", C_LINE_NUMBERS_BG}}},
        {"PREFS_DOEDIT_TAB_SYNTAX_BOOKMARKS",
         {{"PREFS_SYNTAX_LBL_LINE", C_BOOKMARKS_LINE}, {"PREFS_SYNTAX_LBL_FILL", C_BOOKMARKS_FILL}}},
        {"PREFS_DOEDIT_TAB_SYNTAX_CODE_FOLDING",
         {{"PREFS_SYNTAX_LBL_LINE", C_FOLD_LINE},
          {"PREFS_SYNTAX_LBL_FILL", C_FOLD_FILL},
          {"PREFS_SYNTAX_LBL_BACKGROUND", C_FOLD_BG}}},
    };
    return GROUPS[g];
}

// The tree items keep their colour's index under this role; groups -1.
constexpr int COLOUR_ROLE = Qt::UserRole + 1;
// The list items keep their entry under this role.
constexpr int ENTRY_ROLE = Qt::UserRole + 2;

QIcon swatch(uint32_t c)
{
    QPixmap pm(24, 12);
    pm.fill(qcolour(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the given width and height, so 23 by 11 ends
    // exactly on the last column and row of the 24 by 12 pixmap.
    p.drawRect(0, 0, 23, 11);
    return QIcon(pm);
}

void add_colour(QComboBox *box, uint32_t c)
{
    // The colour goes in as the item's user data, which is what SelectColour searches and Colour
    // reads; the hex text is for display.
    box->addItem(swatch(c), qcolour(c).name(QColor::HexRgb).toUpper(), QVariant::fromValue((uint)c));
}

} // namespace

// ---- The colour box -------------------------------------------------------

DoEditColourBox::DoEditColourBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(24, 12));
    for (uint32_t c : STANDARD)
        add_colour(this, c);
    // activated comes from a user's choice, not from setCurrentIndex, so ColourChosen stays silent
    // when the page sets the box itself.
    connect(this, &QComboBox::activated, this, [this] { emit ColourChosen(); });
}

int DoEditColourBox::StandardCount() { return (int)(sizeof STANDARD / sizeof STANDARD[0]); }

// Looks the colour up by value and appends it when missing. Added colours stay in the box, so
// choosing one again finds the existing item instead of adding a second.
void DoEditColourBox::SelectColour(uint32_t c)
{
    int i = findData(QVariant::fromValue((uint)c));
    if (i < 0) {
        add_colour(this, c);
        // addItem appends, so the new colour is the last item.
        i = count() - 1;
    }
    // Keeps the index change from being signalled, so filling the box from the page does not look
    // like an edit.
    const QSignalBlocker b(this);
    setCurrentIndex(i);
}

// 0 is also the value of black, so the result alone does not tell black from an empty selection.
uint32_t DoEditColourBox::Colour() const
{
    const QVariant v = currentData();
    return v.isValid() ? v.toUInt() : 0;
}

// Starts from the current colour and selects the new one without emitting ColourChosen. The caller
// has to run its own handler when this returns true, as the two "..." buttons do.
bool DoEditColourBox::ChooseColour()
{
    uint32_t c = Colour();
    bool ok;
    if (doedit_colors_hooks.choose_colour) {
        ok = doedit_colors_hooks.choose_colour(this, &c);
    } else {
        QColorDialog dlg(qcolour(c), this);
        dlg.setOption(QColorDialog::DontUseNativeDialog, true);
        // The call with 1 before exec is paired with the call with 0 after it, on acceptance and
        // on cancel alike, while dlg still exists.
        gui_modal_windows(&dlg, 1, 0);
        ok = dlg.exec() == QDialog::Accepted;
        gui_modal_windows(&dlg, 0, 0);
        if (ok)
            c = bgr(dlg.selectedColor());
    }
    if (!ok)
        return false;
    SelectColour(c);
    return true;
}

// ---- The page -------------------------------------------------------------

CDoEditorOptionSyntaxHL::CDoEditorOptionSyntaxHL(QWidget *parent) : CDoEditorOptionPage(parent)
{
    setObjectName(QStringLiteral("doeditOptionsColors"));
    setWindowTitle(ui_ex("PREFS_DOEDIT_TAB_COLORS"));
    // Both colours are set before Initialise, which selects them in the boxes.
    foreground_ = window_text();
    display_ = window_text();

    stylesGroup_ = new QGroupBox(ui_ex("PREFS_SYNTAX_GRP_TEXT_STYLES"), this);
    list_ = new CDoEditorTipListBox(stylesGroup_);
    list_->setObjectName(QStringLiteral("styles"));
    list_->Tip()->SetTimerIds(CDoEditorTipWnd::TIMER_HIDE, CDoEditorTipWnd::TIMER_WATCH);
    fgLabel_ = new QLabel(stylesGroup_);
    fgBox_ = new DoEditColourBox(stylesGroup_);
    fgBox_->setObjectName(QStringLiteral("foreground"));
    fgButton_ = new QPushButton(QStringLiteral("..."), stylesGroup_);
    fgButton_->setObjectName(QStringLiteral("foregroundDialog"));
    fgButton_->setFixedWidth(fgButton_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    bold_box_ = new QCheckBox(ui_ex("PREFS_CHK_BOLD"), stylesGroup_);
    bold_box_->setObjectName(QStringLiteral("bold"));
    italic_box_ = new QCheckBox(ui_ex("PREFS_CHK_ITALICS"), stylesGroup_);
    italic_box_->setObjectName(QStringLiteral("italic"));
    sampleGroup_ = new QGroupBox(ui_ex("PREFS_DOEDIT_LBL_SAMPLE_TEXT.WIN"), stylesGroup_);
    sampleGroup_->setObjectName(QStringLiteral("sampleGroup"));
    sample_ = new QLabel(QStringLiteral("AaBbCc"), sampleGroup_);
    sample_->setObjectName(QStringLiteral("sample"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setAutoFillBackground(true);
    sample_->setMinimumHeight(48);
    auto *sl = new QVBoxLayout(sampleGroup_);
    sl->addWidget(sample_);
    auto *sg = new QGridLayout(stylesGroup_);
    sg->addWidget(list_, 0, 0, 5, 1);
    sg->addWidget(fgLabel_, 0, 1, 1, 2);
    sg->addWidget(fgBox_, 1, 1);
    sg->addWidget(fgButton_, 1, 2);
    sg->addWidget(bold_box_, 2, 1, 1, 2);
    sg->addWidget(italic_box_, 3, 1, 1, 2);
    sg->addWidget(sampleGroup_, 4, 1, 1, 2);
    sg->setColumnStretch(0, 1);
    sg->setColumnStretch(1, 1);

    displayGroup_ = new QGroupBox(ui_ex("PREFS_SYNTAX_GRP_DISPLAY_ITEMS"), this);
    tree_ = new QTreeWidget(displayGroup_);
    tree_->setObjectName(QStringLiteral("displayItems"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    colourLabel_ = new QLabel(displayGroup_);
    displayBox_ = new DoEditColourBox(displayGroup_);
    displayBox_->setObjectName(QStringLiteral("displayColour"));
    displayButton_ = new QPushButton(QStringLiteral("..."), displayGroup_);
    displayButton_->setObjectName(QStringLiteral("displayColourDialog"));
    // Copies the width fixed on the first "..." button, so that button has to be set up earlier.
    displayButton_->setFixedWidth(fgButton_->width());
    auto *dg = new QGridLayout(displayGroup_);
    dg->addWidget(tree_, 0, 0, 3, 1);
    dg->addWidget(colourLabel_, 0, 1, 1, 2);
    dg->addWidget(displayBox_, 1, 1);
    dg->addWidget(displayButton_, 1, 2);
    // The empty third row takes the spare height and keeps the label and box at the top beside the
    // tree.
    dg->setRowStretch(2, 1);
    dg->setColumnStretch(0, 1);
    dg->setColumnStretch(1, 1);

    restore_ = new QPushButton(ui_ex("PREFS_DOEDIT_BTN_RESTORE_DEFAULTS.WIN"), this);
    restore_->setObjectName(QStringLiteral("restoreDefaults"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(stylesGroup_, 1);
    lay->addWidget(displayGroup_, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(restore_);
    lay->addLayout(row);

    // Runs before the connections below, so the first filling cannot reach the edit handlers; the
    // fill methods call StyleSelected and TreeSelected themselves.
    Initialise();

    connect(list_, &CDoEditorTipListBox::SelChange, this, [this](bool click) { StyleSelected(click); });
    connect(fgBox_, &DoEditColourBox::ColourChosen, this, [this] { ForegroundChosen(); });
    connect(fgButton_, &QPushButton::clicked, this, [this] {
        if (fgBox_->ChooseColour())
            ForegroundChosen();
    });
    connect(bold_box_, &QCheckBox::toggled, this, [this] { BoldItalicToggled(); });
    connect(italic_box_, &QCheckBox::toggled, this, [this] { BoldItalicToggled(); });
    // The current item and the selection can change separately, so both signals are followed. One
    // click may run TreeSelected twice, which does no harm because it works everything out again
    // from the selection.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { TreeSelected(); });
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { TreeSelected(); });
    connect(displayBox_, &DoEditColourBox::ColourChosen, this, [this] { DisplayColourChosen(); });
    connect(displayButton_, &QPushButton::clicked, this, [this] {
        if (displayBox_->ChooseColour())
            DisplayColourChosen();
    });
    connect(restore_, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
}

CDoEditorOptionSyntaxHL::~CDoEditorOptionSyntaxHL() = default;

// Replaces the private copies with the record's values, dropping unsaved edits. Clearing styles_
// frees the entries the list items point to, so FillStyleList has to follow before an item's entry
// is read again.
void CDoEditorOptionSyntaxHL::CopyFromSettings()
{
    DoEditorSettings &s = DoEditorSettings::Instance();
    styles_.clear();
    copy_style_table(s.Styles, styles_);
    for (int i = 0; i < DoEditorSettings::COLOUR_COUNT; ++i)
        colours_[i] = *s.Colour(i);
}

void CDoEditorOptionSyntaxHL::Initialise()
{
    fgLabel_->setText(ui_ex("PREFS_SYNTAX_LBL_FOREGROUND") + QStringLiteral(":"));
    colourLabel_->setText(ui_ex("PREFS_SYNTAX_LBL_COLOR") + QStringLiteral(":"));
    fgBox_->SelectColour(foreground_);
    displayBox_->SelectColour(display_);
    // The copies come first: the list takes its entries from styles_, and the sample takes its
    // background from colours_.
    CopyFromSettings();
    FillStyleList();
    FillDisplayTree();
}

// Rebuilds the list with its signals blocked, then calls StyleSelected once by hand, so the
// controls are refreshed a single time for the finished list.
void CDoEditorOptionSyntaxHL::FillStyleList()
{
    list_->setUpdatesEnabled(false);
    {
        const QSignalBlocker b(list_);
        list_->clear();
        for (const auto &e : styles_) {
            const QString text = ui_ex(e->label);
            // The first entry of each label text stands for it.
            if (!list_->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
                continue;
            auto *it = new QListWidgetItem(text, list_);
            // A plain pointer to an entry that styles_ owns. It stays good if the vector moves its
            // elements, but not once the entry is removed.
            it->setData(ENTRY_ROLE, QVariant::fromValue((void *)e.get()));
        }
        if (list_->count() > 0)
            list_->setCurrentRow(0);
    }
    // Passing false skips the click comparison and forces a refresh. With an empty list it leaves
    // the window-text colour and disabled style controls.
    StyleSelected(false);
    list_->setUpdatesEnabled(true);
    list_->viewport()->update();
}

void CDoEditorOptionSyntaxHL::FillDisplayTree()
{
    tree_->setUpdatesEnabled(false);
    {
        const QSignalBlocker b(tree_);
        tree_->clear();
        for (int g = 0; g < 4; ++g) {
            auto *gi = new QTreeWidgetItem(tree_, QStringList(ui_ex(group(g).key)));
            gi->setData(0, COLOUR_ROLE, -1);
            for (const DisplayItem &d : group(g).items) {
                auto *it = new QTreeWidgetItem(gi, QStringList(ui_ex(d.key)));
                it->setData(0, COLOUR_ROLE, d.colour);
            }
            gi->setExpanded(true);
        }
        tree_->clearSelection();
        // The tree starts with nothing selected, so the TreeSelected call below shows the
        // window-text colour and disables the display colour controls.
        tree_->setCurrentItem(nullptr);
    }
    TreeSelected();
    tree_->setUpdatesEnabled(true);
}

SyntaxStyleEntry *CDoEditorOptionSyntaxHL::SelectedEntry() const
{
    QListWidgetItem *it = list_->currentItem();
    // A list can keep a current item that is no longer selected; that counts as no style chosen.
    if (!it || !it->isSelected())
        return nullptr;
    return static_cast<SyntaxStyleEntry *>(it->data(ENTRY_ROLE).value<void *>());
}

// Returns a pointer into colours_, so callers can write the chosen colour through it. Group rows
// carry -1 and give null, as does an empty selection.
uint32_t *CDoEditorOptionSyntaxHL::SelectedDisplayColour()
{
    const QList<QTreeWidgetItem *> sel = tree_->selectedItems();
    if (sel.isEmpty())
        return nullptr;
    const int i = sel.front()->data(0, COLOUR_ROLE).toInt();
    if (i < 0 || i >= DoEditorSettings::COLOUR_COUNT)
        return nullptr;
    return &colours_[i];
}

// Loads the selected entry into the working values and the controls. Without an entry the
// window-text colour and plain type remain.
void CDoEditorOptionSyntaxHL::StyleSelected(bool from_click)
{
    // A click that left the selection as it was changes nothing.
    if (from_click && list_->PressSelection() == list_->ReleaseSelection())
        return;
    foreground_ = window_text();
    bold_ = italic_ = 0;
    if (const SyntaxStyleEntry *e = SelectedEntry()) {
        foreground_ = e->foreground;
        bold_ = e->bold;
        italic_ = e->italic;
    }
    UpdateSampleFont();
    // setChecked emits toggled. Going from a plain style to a bold italic one, ticking bold would
    // run BoldItalicToggled while the italic box is still clear, writing italic 0 into the new
    // entry and marking the page changed. filling_ makes that handler return.
    filling_ = true;
    fgBox_->SelectColour(foreground_);
    bold_box_->setChecked(bold_);
    italic_box_->setChecked(italic_);
    filling_ = false;
    UpdateSample();
    EnableControls();
}

// Derives the enabled state from the two selections, so it has to run after either one changes.
// The list and tree stay usable throughout.
void CDoEditorOptionSyntaxHL::EnableControls()
{
    const bool style = SelectedEntry() != nullptr;
    const bool colour = SelectedDisplayColour() != nullptr;
    list_->setEnabled(true);
    tree_->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{fgBox_, fgButton_, sampleGroup_, sample_, bold_box_,
                                                       italic_box_})
        w->setEnabled(style);
    displayBox_->setEnabled(colour);
    displayButton_->setEnabled(colour);
}

void CDoEditorOptionSyntaxHL::UpdateSample()
{
    QPalette pal = sample_->palette();
    // The sample is disabled when no style is selected, so the disabled group gets the same
    // colours as the other two.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Window, qcolour(colours_[C_BACKGROUND]));
        pal.setColor(g, QPalette::WindowText, qcolour(foreground_));
    }
    sample_->setPalette(pal);
    sample_->update();
}

// Prefers the font on the General page of the open sheet, so the sample follows that page rather
// than the settings record.
void CDoEditorOptionSyntaxHL::UpdateSampleFont()
{
    DoLogFont lf = DoEditorSettings::Instance().LogFont;
    if (CDoEditorOptionsDlg *sheet = CDoEditorOptionsDlg::Current())
        if (sheet->General())
            lf = sheet->General()->PageFont();
    QFont f(QString::fromStdString(lf.FaceUtf8()));
    // A result of 0 leaves the font's default size in place.
    if (const int32_t points = doedit_sound_font_points(lf.height))
        f.setPointSize(points);
    f.setItalic(italic_ != 0);
    f.setStrikeOut(false);
    f.setWeight(bold_ ? QFont::Bold : QFont::Normal);
    sample_->setFont(f);
    sample_->update();
}

void CDoEditorOptionSyntaxHL::showEvent(QShowEvent *e)
{
    // The General page's font may have changed while another page was up.
    UpdateSampleFont();
    CDoEditorOptionPage::showEvent(e);
}

void CDoEditorOptionSyntaxHL::MarkChanged() { SetModified(); }

// Writes the colour to the page's copy at once; the record waits for OnApply. Without a selected
// entry, only the sample changes.
void CDoEditorOptionSyntaxHL::ForegroundChosen()
{
    foreground_ = fgBox_->Colour();
    UpdateSample();
    if (SyntaxStyleEntry *e = SelectedEntry())
        e->foreground = foreground_;
    MarkChanged();
}

void CDoEditorOptionSyntaxHL::BoldItalicToggled()
{
    if (filling_)
        return;
    bold_ = bold_box_->isChecked();
    italic_ = italic_box_->isChecked();
    UpdateSampleFont();
    if (SyntaxStyleEntry *e = SelectedEntry()) {
        e->bold = bold_;
        e->italic = italic_;
    }
    MarkChanged();
}

// Shows the selected item's colour, or the window-text colour for a group or no selection. It only
// displays, so it does not mark the page changed.
void CDoEditorOptionSyntaxHL::TreeSelected()
{
    if (const uint32_t *c = SelectedDisplayColour()) {
        display_ = *c;
    } else {
        display_ = window_text();
    }
    displayBox_->SelectColour(display_);
    EnableControls();
}

void CDoEditorOptionSyntaxHL::DisplayColourChosen()
{
    display_ = displayBox_->Colour();
    if (uint32_t *c = SelectedDisplayColour()) {
        *c = display_;
        // The background is the one display colour the sample uses, so the other thirteen need no
        // repaint.
        if (c == &colours_[C_BACKGROUND])
            UpdateSample();
    }
    MarkChanged();
}

// The order matters: the record is reset first, then copied, and the list and tree are refilled
// from the copy. Open editors are not re-applied here; that call is in OnApply, behind its
// changed_ test.
void CDoEditorOptionSyntaxHL::RestoreDefaults()
{
    foreground_ = display_ = window_text();
    bold_ = italic_ = 0;
    fgBox_->SelectColour(foreground_);
    displayBox_->SelectColour(display_);
    styles_.clear();
    // The record itself goes back to the defaults at once (and the stored
    // styles of the current contrast mode are deleted).
    DoEditorSettings &s = DoEditorSettings::Instance();
    s.BuildStyleTable(true);
    s.SetDefaultColors();
    CopyFromSettings();
    FillStyleList();
    FillDisplayTree();
    MarkChanged();
}

// Writes the copies into the record, then re-applies the editors, so they see the styles and
// colours together. An unchanged page returns true without touching either.
bool CDoEditorOptionSyntaxHL::OnApply()
{
    if (!changed_)
        return true;
    DoEditorSettings &s = DoEditorSettings::Instance();
    const int n = list_->count();
    if (n < 0)
        return false;
    // Goes through the list rather than styles_, because the listed entry is the one the controls
    // edit. If two styles share a label, only the first is listed, and both take its colour, bold
    // and italic from here.
    for (int i = 0; i < n; ++i) {
        const auto *item = static_cast<const SyntaxStyleEntry *>(list_->item(i)->data(ENTRY_ROLE).value<void *>());
        if (!item)
            return false;
        // Every style of the label takes the values together.
        for (auto &e : s.Styles)
            if (std::strcmp(e->label, item->label) == 0) {
                e->foreground = item->foreground;
                e->bold = item->bold;
                e->italic = item->italic;
            }
    }
    // The whole colour array is copied back, including colours the user left alone.
    for (int i = 0; i < DoEditorSettings::COLOUR_COUNT; ++i)
        *s.Colour(i) = colours_[i];
    gui_doedit_reapply_all();
    changed_ = false;
    return true;
}
