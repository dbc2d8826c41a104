// The Filter Observations dialog.
#include "ui/dataeditor/filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "include/korva/host/dataset.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dialogs/exp_dialog.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// Edits the grid's observation filter as two texts, an if expression and an in range, in a dialog
// that stays open beside the grid. Apply puts the keywords in front, checks both texts and passes
// them to the grid; Poll then compares the boxes with the texts the grid holds to enable or grey
// the buttons. From and To live in line edits, and two narrow spin boxes act as their arrows, the
// two being kept equal through signals. The grid is looked up again at each action, since it may
// be gone while the dialog is still up. The cap stays below the largest int (2147483647), so a
// limit always fits a spin box.
constexpr int64_t LIMIT_CAP = 2147483620;

QString ui_ex(const char *key) { return gui_text_ui_ex(key); }

// The lowest the spin buttons go to, and their top (at least 1 each).
int spin_top() { return (int)std::max<int64_t>(1, de_filter_limit()); }

// The arrows step from the number the box shows, however it came there
// (typed, pasted, set by a correction): the spin button is given it
// quietly. An empty box leaves the arrows where they are.
void spin_takes_box(QSpinBox *spin, const QLineEdit *box)
{
    // Text that is no number reads as 0 and is clamped to the minimum, so an empty box has to
    // leave before that.
    if (box->text().isEmpty()) return;
    // Without the blocker the spin box would report its new value and write it back into the box
    // being typed in.
    QSignalBlocker b(spin);
    spin->setValue((int)std::clamp<int64_t>(box->text().toLongLong(), spin->minimum(), spin->maximum()));
}

// Enter of the main keys or of the keypad (which Qt marks with a modifier).
bool is_enter(const QKeyEvent *e)
{
    // Only the keypad bit is masked out, so Shift+Enter or Ctrl+Enter does not count as Enter
    // here.
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    return !m && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
}

}  // namespace

// Gives 0 when no observations are shown; spin_top() raises that to 1 for the spin boxes, which
// need a range that is not empty.
int64_t de_filter_limit() { return std::min<int64_t>((int64_t)host_data_shown_nobs(), LIMIT_CAP); }

bool de_filter_has_keyword(const QString &text, const char *keyword)
{
    const QString t = text.trimmed();
    const QString k = QString::fromLatin1(keyword);
    // The comparison is case-sensitive: "IF x>3" has no keyword.
    if (!t.startsWith(k)) return false;
    // The sizes are compared first, so at() is not asked for a character past the end when the
    // text is the bare keyword.
    return t.size() == k.size() || t.at(k.size()).isSpace();
}

QString de_filter_strip_keyword(const QString &text, const char *keyword)
{
    const QString t = text.trimmed();
    if (!de_filter_has_keyword(t, keyword)) return t;
    // For "in  1/25" the rest is "  1/25"; the loop counts two blanks and the result is "1/25". A
    // bare "in" gives an empty text.
    QString rest = t.mid((int)std::char_traits<char>::length(keyword));
    int i = 0;
    while (i < rest.size() && rest.at(i).isSpace()) ++i;
    return rest.mid(i);
}

QString de_filter_if_text(const QString &expression)
{
    const QString t = expression.trimmed();
    // Text that already has the keyword passes unchanged, so running the function twice adds no
    // second "if". Empty stays empty, which means no condition.
    if (t.isEmpty() || de_filter_has_keyword(t, "if")) return t;
    return QStringLiteral("if ") + t;
}

QString de_filter_in_text(const QString &range)
{
    const QString t = range.trimmed();
    if (t.isEmpty() || de_filter_has_keyword(t, "in")) return t;
    return QStringLiteral("in ") + t;
}

CDataEditorFilterDlg::CDataEditorFilterDlg(QWidget *frame) : QDialog(frame)
{
    setObjectName(QStringLiteral("dialog268"));
    setModal(false);
    // Gives a control an object name made from its number, so the Apply button is "ctl1033" and
    // can be found by that name.
    auto named = [](QWidget *w, int id) {
        w->setObjectName(QStringLiteral("ctl%1").arg(id));
        return w;
    };
    expression_label = new QLabel(this);
    named(expression_label, 1036);
    expression = new QLineEdit(this);
    named(expression, 1031);
    builder = new QPushButton(QStringLiteral("..."), this);
    named(builder, 1082);
    builder->setAutoDefault(false);
    builder->setFixedWidth(builder->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    group = new QGroupBox(QStringLiteral("Filter by observation"), this);
    named(group, 1133);
    use_range = new QRadioButton(QStringLiteral("Use in-range qualifier"), group);
    named(use_range, 1024);
    range = new QLineEdit(group);
    named(range, 1030);
    by_obs = new QRadioButton(QStringLiteral("By observation #"), group);
    named(by_obs, 1023);
    from_label = new QLabel(QStringLiteral("From:"), group);
    named(from_label, 1032);
    to_label = new QLabel(QStringLiteral("To:"), group);
    named(to_label, 1027);
    // The pattern also accepts an empty box, so code that reads From and To must cope with no
    // text. A validator limits typing only; setText passes it by.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    from = new QLineEdit(group);
    named(from, 1026);
    to = new QLineEdit(group);
    named(to, 1028);
    from_spin = new QSpinBox(group);
    named(from_spin, 1025);
    to_spin = new QSpinBox(group);
    named(to_spin, 1029);
    for (QLineEdit *e : {from, to}) {
        e->setValidator(digits);
        e->setAlignment(Qt::AlignRight);
    }
    // The spin buttons are the boxes' arrows: they set their box's number.
    for (QSpinBox *s : {from_spin, to_spin}) {
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Just wide enough for the arrows; the number itself is read in the line edit beside it.
        s->setFixedWidth(18);
        s->setGroupSeparatorShown(false);
    }
    apply = new QPushButton(QStringLiteral("Apply Filter"), this);
    named(apply, 1033);
    remove = new QPushButton(QStringLiteral("Remove Filter"), this);
    named(remove, 1034);
    close = new QPushButton(QStringLiteral("Close"), this);
    named(close, 1035);
    // An auto-default button with the focus takes Enter as a click. With that off, Enter goes on
    // to keyPressEvent, which applies the filter.
    for (QPushButton *b : {apply, remove, close}) b->setAutoDefault(false);
    live = new QCheckBox(QStringLiteral("Use live filtering"), this);
    named(live, 1093);

    auto *g = new QGridLayout(group);
    g->addWidget(use_range, 0, 0, 1, 6);
    g->addWidget(range, 1, 1, 1, 5);
    g->addWidget(by_obs, 2, 0, 1, 6);
    g->addWidget(from_label, 3, 0);
    g->addWidget(from, 3, 1);
    g->addWidget(from_spin, 3, 2);
    g->addWidget(to_label, 3, 3);
    g->addWidget(to, 3, 4);
    g->addWidget(to_spin, 3, 5);
    auto *left = new QVBoxLayout;
    left->addWidget(expression_label);
    auto *exp_row = new QHBoxLayout;
    exp_row->addWidget(expression, 1);
    exp_row->addWidget(builder);
    left->addLayout(exp_row);
    left->addWidget(group);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(remove);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(live);

    // Initialisation: focus in the expression, From 1 and To the limit,
    // the in-range choice, the tooltips and the texts.
    expression->setFocus();
    // A new spin box runs from 0 to 99, so the range is set before any larger number is put in.
    from_spin->setRange(1, spin_top());
    to_spin->setRange(1, spin_top());
    from->setText(QStringLiteral("1"));
    to->setText(QString::number(de_filter_limit()));
    use_range->setChecked(true);
    FollowRadios();
    const QString examples = ui_ex("DEFILTER_DLG_LBL_EXAMPLES");
    gui_add_tooltip(this, range, &tips_[0], examples + QStringLiteral(" '1/25', '15/30', '-10/L'"));
    gui_add_tooltip(this, expression, &tips_[1], examples + QStringLiteral(" 'var>15', 'var==15', 'var<=15'"));
    gui_add_tooltip(this, builder, &tips_[2], ui_ex("DEFILTER_DLG_LBL_CREATE_EXPRESSION_TIP"));
    gui_add_tooltip(this, live, &tips_[3], ui_ex("DEFILTER_DLG_LBL_USE_LIVE_FILTER_TIP"));
    expression_label->setText(ui_ex("DEFILTER_DLG_LBL_FILTER_BY_EXP"));
    group->setTitle(ui_ex("DEFILTER_DLG_LBL_FILTER_BY_OBS"));
    from_label->setText(ui_ex("DEFILTER_DLG_LBL_FROM"));
    to_label->setText(ui_ex("DEFILTER_DLG_LBL_TO"));
    use_range->setText(ui_ex("DEFILTER_DLG_USE_IN_RANGE"));
    by_obs->setText(ui_ex("DEFILTER_DLG_LBL_BY_OBS"));
    live->setText(ui_ex("DEFILTER_DLG_LBL_USE_LIVE_FILTER"));
    apply->setText(ui_ex("DEFILTER_DLG_LBL_APPLY"));
    remove->setText(ui_ex("DEFILTER_DLG_LBL_REMOVE"));
    close->setText(ui_ex("BTN_CLOSE"));
    setWindowTitle(ui_ex("DEFILTER_DLG_LBL_TITLE"));

    // clicked comes from the user only; code that calls setChecked must call FollowRadios itself,
    // as SetFilter does.
    connect(use_range, &QRadioButton::clicked, this, [this] { FollowRadios(); });
    connect(by_obs, &QRadioButton::clicked, this, [this] { FollowRadios(); });
    // textChanged also fires for setText, so the arrows follow corrections made by code as well as
    // typing.
    connect(from, &QLineEdit::textChanged, this, [this] { spin_takes_box(from_spin, from); });
    connect(to, &QLineEdit::textChanged, this, [this] { spin_takes_box(to_spin, to); });
    // Both boxes were filled before these connections existed, so the spin boxes are brought level
    // once by hand.
    spin_takes_box(from_spin, from);
    spin_takes_box(to_spin, to);
    from->installEventFilter(this);
    to->installEventFilter(this);
    // textEdited fires for the user's edits only. The setText inside FromChanged and ToChanged
    // therefore does not call them again.
    connect(from, &QLineEdit::textEdited, this, [this] { FromChanged(); });
    connect(to, &QLineEdit::textEdited, this, [this] { ToChanged(); });
    // The round trip ends here: the new text sets the spin box quietly, and a box that already
    // shows the number is not rewritten.
    connect(from_spin, &QSpinBox::valueChanged, this, [this](int v) {
        if (from->text() != QString::number(v)) from->setText(QString::number(v));
    });
    connect(to_spin, &QSpinBox::valueChanged, this, [this](int v) {
        if (to->text() != QString::number(v)) to->setText(QString::number(v));
    });
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(remove, &QPushButton::clicked, this, [this] { Remove(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(builder, &QPushButton::clicked, this, [this] { OpenBuilder(); });
    // Poll sets this box with setChecked, which does not emit clicked; following the grid's state
    // therefore never applies a filter.
    connect(live, &QCheckBox::clicked, this, [this](bool on) { LiveClicked(on); });
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_->start();
    // Sets the buttons at once instead of leaving them wrong until the first tick.
    Poll();
}

void CDataEditorFilterDlg::FollowRadios()
{
    const bool r = use_range->isChecked();
    range->setEnabled(r);
    for (QWidget *w : std::initializer_list<QWidget *>{from, to, from_spin, to_spin, from_label, to_label})
        w->setEnabled(!r);
}

void CDataEditorFilterDlg::FromChanged()
{
    const int64_t limit = de_filter_limit();
    // The number of observations can change while the dialog is open, so the range is taken afresh
    // at each edit.
    from_spin->setRange(1, spin_top());
    // With 74 observations, typing 80 turns the box into 74. An empty box is left empty so that a
    // new number can be typed.
    if (!from->text().isEmpty() && from->text().toLongLong() > limit) from->setText(QString::number(limit));
    // An empty box reads as 0 and sets the spin box to 1. Unblocked, that 1 would be written into
    // the box the user has just cleared.
    QSignalBlocker b(from_spin);
    from_spin->setValue((int)std::clamp<int64_t>(from->text().toLongLong(), 1, spin_top()));
}

void CDataEditorFilterDlg::ToChanged()
{
    // Nothing is corrected while either box is empty, as it may be in the middle of an edit; Apply
    // brings the numbers into range later.
    if (from->text().isEmpty() || to->text().isEmpty()) return;
    const int64_t limit = de_filter_limit();
    to_spin->setRange(1, spin_top());
    if (to->text().toLongLong() > limit) to->setText(QString::number(limit));
    QSignalBlocker b(to_spin);
    to_spin->setValue((int)std::clamp<int64_t>(to->text().toLongLong(), 1, spin_top()));
}

void CDataEditorFilterDlg::SetFilter(const QString &if_text, const QString &in_text)
{
    expression->setText(de_filter_strip_keyword(if_text, "if"));
    range->setText(de_filter_strip_keyword(in_text, "in"));
    // Checking one of two sibling radio buttons also clears the other.
    use_range->setChecked(true);
    by_obs->setChecked(false);
    FollowRadios();
}

QString CDataEditorFilterDlg::GetIfExpression() const { return de_filter_if_text(expression->text()); }

QString CDataEditorFilterDlg::GetInRange() const
{
    if (use_range->isChecked()) return de_filter_in_text(range->text());
    // This form always carries the keyword, for example "in 1/74", and uses the boxes' text as it
    // stands. Apply corrects the boxes before it asks for it.
    return QStringLiteral("in %1/%2").arg(from->text(), to->text());
}

// Works in a fixed order: the expression is checked, From and To are corrected, the range is
// checked, and only then does the grid get both. A failed check shows a message and leaves the
// grid's filter as it was.
void CDataEditorFilterDlg::Apply()
{
    if (!gui_syntax_check(GetIfExpression(), true, false)) {
        const std::string text = gui_msgbox_text("FILTER_MSGBOX_EXPRESSION_ERROR");
        const std::string detail =
            gui_format_ui_ex("FILTER_MSGBOX_EXPRESSION_ERROR_FMT", "%s", expression->text().toUtf8().constData())
                .toUtf8()
                .toStdString();
        gui_msgbox(GUI_MB_ERROR, this, text.c_str(), detail.c_str(), nullptr);
        return;
    }
    // With 100 observations, From 150 and To 40: From becomes 100, To is within the limit but now
    // below From, so it becomes 100 too and the range is "in 100/100".
    if (by_obs->isChecked()) {
        const int64_t limit = de_filter_limit();
        int64_t f = from->text().toLongLong(), t = to->text().toLongLong();
        to_spin->setRange(1, spin_top());
        if (f > (int64_t)host_data_shown_nobs()) f = limit;
        if (t > limit) t = limit;
        if (t < f) t = f;
        from->setText(QString::number(f));
        to->setText(QString::number(t));
    }
    // Read after the correction above, because the text is built from the boxes.
    const QString in = GetInRange();
    if (!gui_syntax_check(in, false, true)) {
        const std::string text = gui_msgbox_text("FILTER_MSGBOX_INRANGE_ERROR");
        gui_msgbox(GUI_MB_ERROR, this, text.c_str(), nullptr, nullptr);
        return;
    }
    if (DataGrid *g = de_editor_grid()) {
        // The byte arrays are named so that the pointers taken from them stay valid during the
        // call.
        const QByteArray if_utf8 = GetIfExpression().toUtf8(), in_utf8 = in.toUtf8();
        dataed_set_obs_filter(g, if_utf8.constData(), in_utf8.constData());
    }
}

void CDataEditorFilterDlg::Remove()
{
    // Two empty texts mean no filter. The dialog's own boxes keep what was typed, so it can be
    // applied again.
    if (DataGrid *g = de_editor_grid()) dataed_set_obs_filter(g, "", "");
}

void CDataEditorFilterDlg::LiveClicked(bool on)
{
    DataGrid *g = de_editor_grid();
    if (!g) return;
    // The flag is set before Apply so that the grid already has it when the filter arrives.
    // Switching it off leaves the present filter in force.
    g->live_filter = on ? 1 : 0;
    if (on) Apply();
}

void CDataEditorFilterDlg::OpenBuilder()
{
    exp_dialog_params p;
    p.owner = this;
    p.target = expression;
    exp_dialog(&p);
}

// Does not call QDialog::accept, which would hide the dialog; applying keeps it open.
void CDataEditorFilterDlg::accept() { Apply(); }

void CDataEditorFilterDlg::keyPressEvent(QKeyEvent *e)
{
    if (is_enter(e)) {
        Apply();
        return;
    }
    // Other keys get the usual handling, which is how Escape comes to hide the dialog.
    QDialog::keyPressEvent(e);
}

bool CDataEditorFilterDlg::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && (watched == from || watched == to)) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool up = k->key() == Qt::Key_Up, down = k->key() == Qt::Key_Down;
        if ((up || down) && !(k->modifiers() & ~Qt::KeypadModifier)) {
            QLineEdit *box = watched == from ? from : to;
            QSpinBox *spin = watched == from ? from_spin : to_spin;
            // Stepping starts from the number in the box: with "12", Up makes the spin box 13 and
            // its signal writes "13" back. An empty box steps from the spin box's last number.
            spin_takes_box(spin, box);
            spin->stepBy(up ? 1 : -1);
            // The key is used up here, so the line edit does not see it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CDataEditorFilterDlg::Poll()
{
    DataGrid *g = de_editor_grid();
    if (!g) return;
    // While the grid is still filtering, only Apply is greyed; the other controls wait for a later
    // tick.
    if (g->filtering) {
        apply->setEnabled(false);
        return;
    }
    // Both sides carry their keywords, so typing "if x>3" or "x>3" compares equal to the same
    // filter.
    const bool differs = GetIfExpression() != QString::fromUtf8(g->if_text) ||
                         GetInRange() != QString::fromUtf8(g->in_text);
    // A stale filter can be applied again even though its texts have not changed.
    apply->setEnabled(differs || g->filter_stale);
    remove->setEnabled(g->filter_text[0] != '\0');
    live->setChecked(g->live_filter != 0);
}

// The dialog is built once and kept through the caller's pointer. Each opening reloads the
// expression and range from the grid, so edits that were not applied last time are replaced.
CDataEditorFilterDlg *de_show_filter_dialog(QWidget *frame, CDataEditorFilterDlg **kept)
{
    DataGrid *g = de_editor_grid();
    if (!g || !kept) return nullptr;
    if (!*kept) {
        *kept = new CDataEditorFilterDlg(frame);
        (*kept)->adjustSize();
        // Done only when the dialog is made; later openings leave it where the user moved it.
        if (frame) {
            const QRect f = frame->frameGeometry();
            const QSize d = (*kept)->frameGeometry().size();
            (*kept)->move(f.left() + f.width() / 2 - d.width() / 2, f.top() + f.height() / 2 - d.height() / 2);
        }
    }
    (*kept)->SetFilter(QString::fromUtf8(g->if_text), QString::fromUtf8(g->in_text));
    (*kept)->show();
    (*kept)->raise();
    (*kept)->activateWindow();
    (*kept)->expression->setFocus();
    return *kept;
}
