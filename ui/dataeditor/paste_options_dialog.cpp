// The Paste Special dialog.
#include <algorithm>
#include <cstdio>
#include <string>

#include "include/korva/host/data_editor.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_text_conv.h"

#include "ui/dataeditor/paste_options_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows the reader reads for the preview: one more than it shows, so that a
// names line still leaves 50 data rows.
constexpr int PREVIEW_LINES = PASTE_PREVIEW_ROWS + 1;
// A text cell of the preview keeps at most this many bytes.
constexpr size_t CELL_BYTES = 100;
// A number cell shows the number in this format, whose text is at most
// NUMBER_BYTES wide.
constexpr const char *NUMBER_FORMAT = "%15.0g";
constexpr int32_t NUMBER_BYTES = 15;
constexpr int MIN_COL_WIDTH = 40, MAX_COL_WIDTH = 295, NEW_COL_WIDTH = 60;

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

// A reader that is released when it goes out of scope.
struct reader_ref {
    ClipTextReader *r = cliptext_reader_create();
    ~reader_ref() { ctr_destroy(r); }
};

// The cell text with each tab made blanks up to the next multiple of 8
// byte positions of the text built.
std::string expand_tabs(const char *s)
{
    std::string out;
    for (; *s; ++s) {
        if (*s == '\t') {
            do out.push_back(' ');
            while (out.size() % 8);
        } else {
            out.push_back(*s);
        }
    }
    return out;
}

std::string trim_blanks(const std::string &s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// n bytes of s or fewer, never ending inside a UTF-8 character.
size_t utf8_cut(const std::string &s, size_t n)
{
    if (n >= s.size()) return s.size();
    while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
    return n;
}

// The preview text of one token: a text column's token (a long one cut,
// with "..." inside the cell's 100 bytes, so that the cut shows), else the
// number in "%15.0g".
std::string token_text(bool text_column, std::string &token, const ClipTextReader *r)
{
    double x = 0;
    int64_t length = 0;
    ctr_parse_value(r, &token, &x, &length);
    if (!text_column) {
        char buf[HOST_FMT_TEXT_BUF];
        host_fmt_number_to(buf, NUMBER_FORMAT, x);
        return trim_blanks(buf);
    }
    if (token.size() <= CELL_BYTES) return trim_blanks(token);
    return trim_blanks(token.substr(0, utf8_cut(token, CELL_BYTES - 3)) + "...");
}

}  // namespace

// The preview grid's data: the preview store's variables of the current
// page as columns and its observations as rows; a cell's text is made only
// when the view asks for it (the cells being drawn).
class PastePreviewModel : public QAbstractTableModel {
public:
    explicit PastePreviewModel(CPasteSpecialDlg *dlg) : QAbstractTableModel(dlg), dlg_(dlg) {}
    void reset(int rows, int columns)
    {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
    }
    int rows() const { return rows_; }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || !dlg_) return QVariant();
        return dlg_->PreviewCell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole) return QVariant();
        if (o == Qt::Vertical) return section + 1;
        return dlg_ ? dlg_->PreviewHeader(section) : QVariant();
    }
    // The dialog is going: the views that outlive its body ask nothing more.
    void Detach() { dlg_ = nullptr; }

private:
    CPasteSpecialDlg *dlg_;
    int rows_ = 0, columns_ = 0;
};

CPasteSpecialDlg::CPasteSpecialDlg(QWidget *owner, DataGrid *grid) : QDialog(owner), grid_(grid), owner_(owner)
{
    setObjectName(QStringLiteral("dialog101"));
    setModal(true);
    BuildControls();
    // Without a store the dialog stays open without a preview: OK still
    // pastes, as the grid's paste reads the held text itself.
    if (!StartStore())
        gui_dialog_message_box(this, "Unable to allocate memory for preview.", "Unable to allocate memory", 0x10);

    // The text is read once and held: every reader made while the dialog is
    // open, the grid's paste among them, reads this copy.
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    if (!cb)
        gui_dialog_message_box(this, "Unable to open clipboard for reading.", "Unable to open clipboard", 0x10);
    else if (!md || !md->hasText())
        gui_dialog_message_box(this, "Text format not available on the clipboard.", "Text format not available",
                               0x10);
    else
        has_text_ = true;
    if (has_text_) ctr_hold_text(md->text());

    preview_font_ = QFont(gui_fixed_font_face());
    preview_font_.setPointSize(10);
    grid_font_ = preview->font();

    ChooseDelimiterRadio();
    UpdatePreview();
    preview->setFocus();

    // The width the controls ask for, 450 pixels high, centred over the
    // owner's window.
    adjustSize();
    resize(std::max(width(), 560), 450);
    gui_place_over(this, owner_);
}

CPasteSpecialDlg::~CPasteSpecialDlg()
{
    // The base class hides the dialog as it is destroyed, and the preview's
    // header asks for its texts then: it is hidden here, while the dialog and
    // its store are whole, and its model asks the dialog nothing afterwards.
    hide();
    if (model_) model_->Detach();
    ctr_release_text();
    if (store_) host_de_preview_free(store_);
    store_ = nullptr;
}

void CPasteSpecialDlg::BuildControls()
{
    auto named = [](QWidget *w, int id) {
        w->setObjectName(QStringLiteral("ctl%1").arg(id));
        return w;
    };
    setWindowTitle(ui_ex("PASTE_SPECIAL_TITLE_PASTE_SPECIAL"));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(true);

    group = new QGroupBox(ui_ex("PASTE_SPECIAL_LBL_DELIMITER"), this);
    named(group, 1038);
    rad_tab = new QRadioButton(ui_ex("PASTE_SPECIAL_RAD_TAB"), group);
    named(rad_tab, 1004);
    rad_comma = new QRadioButton(ui_ex("PASTE_SPECIAL_RAD_COMMA"), group);
    named(rad_comma, 1003);
    rad_space = new QRadioButton(ui_ex("PASTE_SPECIAL_RAD_TAB_SPACE"), group);
    named(rad_space, 1007);
    rad_white = new QRadioButton(ui_ex("PASTE_SPECIAL_RAD_WHITESPACE"), group);
    named(rad_white, 1034);
    rad_user = new QRadioButton(ui_ex("PASTE_SPECIAL_RAD_USER_SPECIFIED"), group);
    named(rad_user, 1005);
    user_char = new QLineEdit(group);
    named(user_char, 1006);
    user_char->setMaxLength(1);
    user_char->setFixedWidth(user_char->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12);

    chk_names = new QCheckBox(ui_ex("PASTE_SPECIAL_CHK_FIRST_ROW_AS_VARNAMES"), this);
    named(chk_names, 1008);
    chk_seq = new QCheckBox(ui_ex("PASTE_SPECIAL_CHK_SEQ_DELIMS_AS_ONE"), this);
    named(chk_seq, 1035);
    chk_quotes = new QCheckBox(ui_ex("PASTE_SPECIAL_CHK_QUOTES_BIND_TOKENS"), this);
    named(chk_quotes, 1012);
    chk_strip = new QCheckBox(ui_ex("PASTE_SPECIAL_CHK_STRIP_QUOTES"), this);
    named(chk_strip, 1013);
    // The box tips stay up 20 or 30 seconds: they are long.
    const struct {
        QCheckBox *box;
        const char *key;
        int ms;
    } tips[] = {{chk_names, "PASTE_SPECIAL_CHK_FIRST_ROW_AS_VARNAMES_TIP", 20000},
                {chk_seq, "PASTE_SPECIAL_CHK_SEQ_DELIMS_AS_ONE_TIP", 30000},
                {chk_quotes, "PASTE_SPECIAL_CHK_QUOTES_BIND_TOKENS_TIP", 30000},
                {chk_strip, "PASTE_SPECIAL_CHK_STRIP_QUOTES_TIP", 20000}};
    int t = 0;
    for (const auto &tip : tips) {
        // As rich text a long tip wraps instead of running across the screen.
        gui_add_tooltip(this, tip.box, &tips_[t++], QStringLiteral("<p>%1</p>").arg(ui_ex(tip.key).toHtmlEscaped()));
        tip.box->setToolTipDuration(tip.ms);
    }

    preview_label = new QLabel(ui_ex("PASTE_SPECIAL_LBL_PREVIEW"), this);
    named(preview_label, 1026);
    preview = new QTableView(this);
    named(preview, 1001);
    model_ = new PastePreviewModel(this);
    preview->setModel(model_);
    preview->setShowGrid(true);
    preview->setGridStyle(Qt::SolidLine);
    preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    preview->horizontalHeader()->setSectionsMovable(false);
    preview->horizontalHeader()->setDefaultSectionSize(NEW_COL_WIDTH * std::max(96, logicalDpiX()) / 96);
    preview->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A selected row looks the same with and without the focus.
    QPalette pal = preview->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    preview->setPalette(pal);

    prev_cols = new QToolButton(this);
    named(prev_cols, 1009);
    prev_cols->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    prev_cols->setIconSize(QSize(16, 16));
    gui_add_tooltip(this, prev_cols, &tips_[4], ui_ex("PASTE_SPECIAL_BTN_PREVIOUS_COL_TIP"));
    next_cols = new QToolButton(this);
    named(next_cols, 1010);
    next_cols->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    next_cols->setIconSize(QSize(16, 16));
    gui_add_tooltip(this, next_cols, &tips_[5], ui_ex("PASTE_SPECIAL_BTN_NEXT_COL_TIP"));
    page_label = new QLabel(this);
    named(page_label, 1011);

    ok = new QPushButton(ui_ex("BTN_OK"), this);
    named(ok, 1);
    ok->setDefault(true);
    cancel = new QPushButton(ui_ex("BTN_CANCEL"), this);
    named(cancel, 2);
    cancel->setAutoDefault(false);

    // The delimiter box and the option boxes stay at the top left; the
    // preview takes the room the window gains; the pager keeps to the
    // bottom left and OK and Cancel to the bottom right.
    auto *radios = new QVBoxLayout(group);
    radios->addWidget(rad_tab);
    radios->addWidget(rad_comma);
    radios->addWidget(rad_space);
    radios->addWidget(rad_white);
    auto *user_row = new QHBoxLayout;
    user_row->addWidget(rad_user);
    user_row->addWidget(user_char);
    user_row->addStretch(1);
    radios->addLayout(user_row);
    auto *checks = new QVBoxLayout;
    checks->addWidget(chk_names);
    checks->addWidget(chk_seq);
    checks->addWidget(chk_quotes);
    checks->addWidget(chk_strip);
    checks->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(group);
    top->addSpacing(12);
    top->addLayout(checks);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(prev_cols);
    bottom->addWidget(next_cols);
    bottom->addWidget(page_label);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(preview_label);
    outer->addWidget(preview, 1);
    outer->addLayout(bottom);

    // Every option change re-reads the text at once.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rad_tab, rad_comma, rad_space, rad_white,
                                                                         rad_user, chk_names, chk_seq, chk_quotes,
                                                                         chk_strip})
        connect(b, &QAbstractButton::clicked, this, [this] { UpdatePreview(); });
    connect(user_char, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(prev_cols, &QToolButton::clicked, this, [this] { PreviousColumns(); });
    connect(next_cols, &QToolButton::clicked, this, [this] { NextColumns(); });
    connect(ok, &QPushButton::clicked, this, &CPasteSpecialDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasteSpecialDlg::reject);
}

bool CPasteSpecialDlg::StartStore()
{
    store_ = host_de_preview_new();
    return store_ != nullptr;
}

void CPasteSpecialDlg::ChooseDelimiterRadio()
{
    if (!has_text_) return;
    reader_ref rd;
    if (!rd.r || ctr_detect(rd.r) != CTR_OK) return;
    const int32_t code = ctr_delimiter(rd.r);
    const char c = (char)(code & 0xFF);
    QRadioButton *pick = (code >> 8 & 0xFF) ? rad_white : c == ',' ? rad_comma : c == ' ' ? rad_space : rad_tab;
    pick->setChecked(true);
}

int32_t CPasteSpecialDlg::GetDelimiterCode() const
{
    char c = 0;
    bool whitespace = false, unusable = false;
    const bool no_merge = !chk_seq->isChecked();
    if (rad_tab->isChecked()) {
        c = '\t';
    } else if (rad_comma->isChecked()) {
        c = ',';
    } else if (rad_space->isChecked()) {
        c = ' ';
    } else if (rad_user->isChecked()) {
        // The reader cuts the text's UTF-8 bytes at one byte: a character
        // beyond ASCII has none that stands for it alone (its bytes belong
        // to other characters too, and a cut there would split them), so
        // only an ASCII character can delimit.
        const QString t = user_char->text();
        if (t.isEmpty() || t.at(0).unicode() >= 0x80)
            unusable = true;
        else
            c = (char)t.at(0).unicode();
    } else if (rad_white->isChecked()) {
        whitespace = true;
    } else {
        unusable = true;
    }
    return ctr_delimiter_code(c, whitespace, no_merge, unusable);
}

dataed_paste_options CPasteSpecialDlg::Options() const
{
    dataed_paste_options o;
    o.first_row_names = chk_names->isEnabled() && chk_names->isChecked();
    o.quotes = chk_quotes->isEnabled() && chk_quotes->isChecked();
    o.strip_quotes = chk_strip->isEnabled() && chk_strip->isChecked();
    o.delimiter = GetDelimiterCode();
    return o;
}

void CPasteSpecialDlg::UpdatePreview()
{
    col_offset_ = 0;
    auto no_rows = [this] {
        ShowPreviewRows(0, 0);
        FillPreviewColumns();
    };
    reader_ref rd;
    if (!rd.r) return no_rows();
    ctr_set_max_lines(rd.r, PREVIEW_LINES);
    const int32_t code = GetDelimiterCode();
    if (code >> 24 & 0xFF) return no_rows();
    ctr_set_delimiter(rd.r, code);
    ctr_set_quote_handling(rd.r, chk_quotes->isChecked());
    ctr_set_strip_quotes(rd.r, chk_strip->isChecked());
    const bool parsed = has_text_ && ctr_detect(rd.r) == CTR_OK;
    const bool names_possible = parsed && ctr_names_detected(rd.r);
    chk_names->setEnabled(names_possible);
    if (names_possible) ctr_set_use_names(rd.r, chk_names->isChecked());
    if (store_) host_de_preview_clear(store_);
    if (!parsed || ctr_scan(rd.r) != CTR_OK || !store_) return no_rows();

    preview_label->setText(ui_ex("PASTE_SPECIAL_LBL_PREVIEW_LOADING"));
    const int64_t columns = ctr_columns(rd.r);
    const bool names = names_possible && chk_names->isChecked();
    for (int64_t i = 0; i < columns; ++i) {
        std::string name;
        if (names) {
            char buf[CTR_NAME_SLOT];
            std::snprintf(buf, sizeof buf, "%s", ctr_column_name(rd.r, i));
            host_lang_name_make(buf, false);
            if (host_name_rule_var(buf) == HOST_NAME_OK) name = buf;
        }
        if (name.empty()) name = "<var " + std::to_string(i + 1) + ">";
        // A number column holds the numbers' display texts, which may be
        // longer than the tokens they were read from (1e10).
        int32_t widest = ctr_column_width(rd.r, i);
        if (!ctr_column_is_text(rd.r, i)) widest = std::max(widest, NUMBER_BYTES);
        const int width = std::clamp<int32_t>(widest, 1, (int32_t)CELL_BYTES);
        if (host_de_preview_add_var(store_, (storage_type)width, name.c_str(), "%9s") != 0) {
            gui_dialog_message_box(this, "Unable to allocate memory due to width.", "Unable to allocate memory",
                                   0x10);
            // The view must not go on showing rows of columns now gone.
            return no_rows();
        }
    }
    const int64_t found = ctr_data_rows(rd.r);
    const int64_t rows = std::min<int64_t>(PASTE_PREVIEW_ROWS, found);
    if (rows > 0 && host_de_preview_add_obs(store_, rows) != 0) return no_rows();
    std::string token;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t k = 0; k < columns; ++k) {
            if (ctr_next_cell(rd.r, &token) != CTR_OK) continue;
            const std::string cell = token_text(ctr_column_is_text(rd.r, k), token, rd.r);
            host_de_preview_put_text(store_, (int)k + 1, (uint64_t)r + 1, cell.c_str());
        }
    ShowPreviewRows((int)rows, (int)std::min<int64_t>(found, INT32_MAX));
    FillPreviewColumns();
}

void CPasteSpecialDlg::ShowPreviewRows(int rows, int found)
{
    if (rows <= 0) {
        preview->setFont(grid_font_);
        preview_label->setText(ui_ex("PASTE_SPECIAL_LBL_PREVIEW"));
    } else {
        preview->setFont(preview_font_);
        if (found < PASTE_PREVIEW_ROWS)
            preview_label->setText(gui_format_ui_ex("PASTE_SPECIAL_LBL_PREVIEW_SHOWING_ROWS_FMT", "%d %d %d", 1, found,
                                                    found));
        else
            preview_label->setText(
                gui_format_ui_ex("PASTE_SPECIAL_LBL_PREVIEW_SHOWING_FIRST_ROWS_FMT", "%d", PASTE_PREVIEW_ROWS));
    }
    preview->verticalHeader()->setDefaultSectionSize(preview->fontMetrics().height() + 6);
    model_->reset(std::max(rows, 0), model_->columnCount(QModelIndex()));
}

int CPasteSpecialDlg::PreviewVariables() const { return store_ ? host_de_preview_nvars(store_) : 0; }

void CPasteSpecialDlg::FillPreviewColumns()
{
    const int k = PreviewVariables();
    const bool paged = k > PASTE_PREVIEW_PAGE;
    prev_cols->setVisible(paged);
    next_cols->setVisible(paged);
    page_label->setVisible(paged);
    if (paged) {
        next_cols->setEnabled(col_offset_ + PASTE_PREVIEW_PAGE < k);
        prev_cols->setEnabled(col_offset_ > 0);
        page_label->setText(gui_format_ui_ex("PASTE_SPECIAL_LBL_PREVIEW_SHOWING_COLS_FMT", "%d %d %d", col_offset_ + 1,
                                             std::min(k, col_offset_ + PASTE_PREVIEW_PAGE), k));
    }
    const int shown = std::clamp(k - col_offset_, 0, PASTE_PREVIEW_PAGE);
    model_->reset(model_->rows(), shown);
    // Each column fits its content within 40 to 295 pixels at 96 dots per
    // inch.
    const int dpi = std::max(96, logicalDpiX());
    preview->resizeColumnsToContents();
    QHeaderView *h = preview->horizontalHeader();
    for (int c = 0; c < shown; ++c)
        h->resizeSection(c, std::clamp(h->sectionSize(c), MIN_COL_WIDTH * dpi / 96, MAX_COL_WIDTH * dpi / 96));
}

void CPasteSpecialDlg::PreviousColumns()
{
    if (col_offset_ <= 0) return;
    col_offset_ = std::max(0, col_offset_ - PASTE_PREVIEW_PAGE);
    FillPreviewColumns();
}

void CPasteSpecialDlg::NextColumns()
{
    if (col_offset_ + PASTE_PREVIEW_PAGE >= PreviewVariables()) return;
    col_offset_ += PASTE_PREVIEW_PAGE;
    FillPreviewColumns();
}

QString CPasteSpecialDlg::PreviewHeader(int column) const
{
    const int v = col_offset_ + column;
    if (!store_ || column < 0 || v >= host_de_preview_nvars(store_)) return QString();
    return QString::fromUtf8(host_de_preview_var_name(store_, v + 1));
}

QString CPasteSpecialDlg::PreviewCell(int row, int column) const
{
    const int v = col_offset_ + column;
    if (!store_ || row < 0 || column < 0 || v >= host_de_preview_nvars(store_) ||
        (uint64_t)row >= host_de_preview_nobs(store_))
        return QString();
    char buf[HOST_SHORT_TEXT_MAX + 1];
    host_de_preview_text(store_, v + 1, (uint64_t)row + 1, buf);
    return gui_cstring_from_utf8(expand_tabs(buf).c_str());
}

void CPasteSpecialDlg::accept()
{
    const dataed_paste_options o = Options();
    if ((uint32_t)o.delimiter >> 24) {
        gui_msgbox(GUI_MB_ERROR, this, gui_msgbox_text("PASTE_SPECIAL_MSGBOX_DELIMITER_MUST_BE_SPECIFIED_1").c_str(),
                   gui_msgbox_text("PASTE_SPECIAL_MSGBOX_DELIMITER_MUST_BE_SPECIFIED_2").c_str(), nullptr);
        return;
    }
    {
        reader_ref rd;
        if (rd.r) {
            ctr_set_delimiter(rd.r, o.delimiter);
            ctr_set_quote_handling(rd.r, o.quotes);
            ctr_set_strip_quotes(rd.r, o.strip_quotes);
            if (!has_text_ || ctr_detect(rd.r) != CTR_OK || ctr_set_use_names(rd.r, o.first_row_names) != CTR_OK) {
                gui_msgbox(GUI_MB_ERROR, this,
                           gui_msgbox_text("PASTE_SPECIAL_MSGBOX_CLIPBOARD_DATA_NOT_VALID_1").c_str(),
                           gui_msgbox_text("PASTE_SPECIAL_MSGBOX_CLIPBOARD_DATA_NOT_VALID_2").c_str(), nullptr);
                return;
            }
        }
    }
    // The grid's paste reads the held text and reports its own problems.
    if (grid_ && grid_->ep.paste) grid_->ep.paste(grid_, &o);
    QDialog::accept();
}

void dataed_paste_special(DataGrid *g)
{
    if (!g) return;
    QWidget *owner = static_cast<QWidget *>(g->hwnd_frame);
    if (!owner) owner = QApplication::activeWindow();
    CPasteSpecialDlg dlg(owner, g);
    dlg.exec();
}
