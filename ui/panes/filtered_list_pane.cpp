// The filter bar of the list panes.
#include "ui/panes/filtered_list_pane.h"

#include <QFocusEvent>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/panes/pane_links.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

FilteredListPane::FilteredListPane(QWidget *parent) : QWidget(parent) {}

// Comes first in building the bar: AddMatchCaseAll needs options_menu_, and AddFilterControls
// needs both the menu and toolbar_.
void FilteredListPane::StartToolbar(const char *name)
{
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setObjectName(QString::fromLatin1(name));
    toolbar_->setIconSize(QSize(16, 16));
    options_menu_ = new QMenu(this);
    options_menu_->addSection(gui_text_menu("POPUP_MATCHING_OPTIONS"));
}

std::pair<QAction *, QAction *> FilteredListPane::AddMatchCaseAll()
{
    QAction *mcase = options_menu_->addAction(gui_text_menu("POPUP_MATCH_CASE"));
    mcase->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so a pane can set the check
    // marks from saved options without running the filter.
    connect(mcase, &QAction::triggered, this, [this](bool on) { SetMatchCase(on); });
    QAction *mall = options_menu_->addAction(gui_text_menu("POPUP_MATCH_ALL"));
    mall->setCheckable(true);
    connect(mall, &QAction::triggered, this, [this](bool on) { SetMatchAll(on); });
    return {mcase, mall};
}

void FilteredListPane::AddFilterControls(const char *configure_key, const char *name, const char *placeholder_key)
{
    auto *options = new QToolButton(toolbar_);
    options->setText(gui_text_ui_core(configure_key));
    options->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    options->setPopupMode(QToolButton::InstantPopup);
    options->setMenu(options_menu_);
    toolbar_->addWidget(options);
    filter_box_ = new QLineEdit(toolbar_);
    filter_box_->setObjectName(QString::fromLatin1(name));
    filter_box_->setPlaceholderText(gui_text_ui_core(placeholder_key));
    filter_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolbar_->addWidget(filter_box_);
    // start() on a running timer begins the wait again, so the filter is read once after the last
    // keystroke. The timer must exist before the box's text first changes, so StartFilterTimer has
    // to have run by then.
    connect(filter_box_, &QLineEdit::textChanged, this, [this] { filter_timer_->start(gui_filter_delay_ms()); });
}

void FilteredListPane::StartFilterTimer()
{
    filter_timer_ = new QTimer(this);
    filter_timer_->setSingleShot(true);
    connect(filter_timer_, &QTimer::timeout, this, &FilteredListPane::OnFilterTimer);
}

void FilteredListPane::OnFilterTimer()
{
    // Matters when FlushFilterTimer calls in: the pending timeout is dropped, as its text is read
    // now.
    filter_timer_->stop();
    const QString now = filter_box_->text();
    // Text typed and taken back within the delay equals the last text read, and the model is not
    // filtered again.
    if (now != last_read_filter_) {
        last_read_filter_ = now;
        ApplyFilter(now);
    }
}

void FilteredListPane::FlushFilterTimer() { OnFilterTimer(); }

// Like the two setters below, filters again with the text last read, not the text in the box;
// typing still waiting on the timer is picked up when it fires. The option is stored first, so
// ApplyFilter sees the new value.
void FilteredListPane::SetMatchType(int type)
{
    match_type_ = type;
    ApplyFilter(last_read_filter_);
}

void FilteredListPane::SetMatchCase(bool on)
{
    match_case_ = on ? 1 : 0;
    ApplyFilter(last_read_filter_);
}

void FilteredListPane::SetMatchAll(bool on)
{
    match_all_ = on ? 1 : 0;
    ApplyFilter(last_read_filter_);
}

void FilteredListPane::ShowFilterBar(bool show)
{
    // Set before ApplyFilter, so that the pane's override can tell whether the bar is shown.
    show_filter_bar_ = show;
    toolbar_->setVisible(show);
    ApplyFilter(filter_in_force_);
}

bool FilteredListPane::AskReportFont()
{
    // Decided once, so that the enabling call afterwards always pairs with the disabling one,
    // whatever becomes of the main frame while the font dialog runs.
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(this, 1, 0);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, report_->font(), report_);
    if (bracket)
        gui_modal_windows(this, 0, 0);
    if (ok) {
        report_->setFont(font);
        report_->header()->setFont(font);
    }
    return ok;
}

// report_ must be set before the pane can receive the focus.
void FilteredListPane::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    report_->setFocus();
}

void FilteredListPane::AddEmptyText()
{
    // Does nothing without a list and its model, or when the text already exists, so a second call
    // adds no second label or connections.
    if (!report_ || !report_->model() || empty_text_)
        return;
    empty_text_ = new QLabel(gui_text_ui_core("LBL_REPORT_EMPTY"), report_->viewport());
    empty_text_->setObjectName(QStringLiteral("emptyText"));
    empty_text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(report_->viewport());
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(empty_text_, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The signals are tied to the model in place now; a model set on the list later would not
    // update the text.
    QAbstractItemModel *m = report_->model();
    connect(m, &QAbstractItemModel::modelReset, this, &FilteredListPane::UpdateEmptyText);
    connect(m, &QAbstractItemModel::rowsInserted, this, &FilteredListPane::UpdateEmptyText);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &FilteredListPane::UpdateEmptyText);
    connect(m, &QAbstractItemModel::layoutChanged, this, &FilteredListPane::UpdateEmptyText);
    // The signals report later changes only, so the present row count is checked here.
    UpdateEmptyText();
}

void FilteredListPane::UpdateEmptyText()
{
    if (empty_text_ && report_ && report_->model())
        empty_text_->setVisible(report_->model()->rowCount() == 0);
}
