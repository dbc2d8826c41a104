// The SEM Builder's details pane and the bridge's hooks that fill it.
#include "ui/sembuilder/sem_property_pane.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "include/korva/host/sem.h"
#include "include/korva/host/sem_host.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

namespace {

// The description of an item, kept beside its texts.
constexpr int DESCRIPTION_ROLE = Qt::UserRole + 1;

// Shows the properties of the selected diagram objects as a two-column tree with a help text
// below. The hooks set by sem_property_pane_install get a device, find its view, frame and dock
// through this function, and pass the call on to Clear or Add. The map expanded_ outlives the
// rows: the tree's signals write the user's folding into it, and Add reads it when a category is
// made again. A device whose frame has no pane is passed over silently.
SemPropertyPane *pane_of_device(gr_device *dev)
{
    return sem_property_pane_of(sem_frame_of(gui_sem_view_by_handle(dev)));
}

}  // namespace

SemPropertyPane::SemPropertyPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sem_property_pane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_ = new QTreeWidget(this);
    grid_->setObjectName(QStringLiteral("sem_property_tree"));
    grid_->setColumnCount(2);
    grid_->setHeaderHidden(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(grid_, 1);
    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("sem_property_help"));
    help_->setWordWrap(true);
    help_->setContentsMargins(4, 4, 4, 4);
    help_->setFrameShape(QFrame::StyledPanel);
    // Room for three lines of text is kept even while the description is empty.
    help_->setMinimumHeight(3 * fontMetrics().height());
    help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(help_);
    // The user's expanding and collapsing is what the pane remembers.
    connect(grid_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) { Remember(it, true); });
    connect(grid_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *it) { Remember(it, false); });
    connect(grid_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *it) { ShowHelp(it); });
    // Giving the pane the focus puts it in the tree, so the keyboard works there at once.
    setFocusProxy(grid_);
}

SemPropertyPane::~SemPropertyPane()
{
    expanded_.clear();
    // The tree is a child widget, deleted by the base class after expanded_ is gone. Cutting its
    // signals here keeps a late one from reaching Remember or ShowHelp on a half-destroyed pane.
    grid_->disconnect(this);
}

void SemPropertyPane::Remember(QTreeWidgetItem *item, bool expanded)
{
    if (!item) return;
    // The key is the text of column 0, so the state belongs to a category's name and not to a tree
    // item that the next Clear deletes.
    expanded_[item->text(0).toStdString()] = expanded ? 1 : 0;
}

void SemPropertyPane::ShowHelp(QTreeWidgetItem *item)
{
    help_->setText(item ? item->data(0, DESCRIPTION_ROLE).toString() : QString());
}

int SemPropertyPane::expandedState(const QString &category) const
{
    const auto it = expanded_.find(category.toStdString());
    return it == expanded_.end() ? -1 : it->second;
}

// Finds the category by its exact text, so a second call with the same category adds a row beneath
// the first. Null texts count as empty ones.
void SemPropertyPane::Add(const char *category, const char *label, const char *value, const char *description)
{
    const QString cat = QString::fromUtf8(category ? category : "");
    QTreeWidgetItem *parent = nullptr;
    for (int i = 0; i < grid_->topLevelItemCount() && !parent; ++i)
        if (grid_->topLevelItem(i)->text(0) == cat) parent = grid_->topLevelItem(i);
    const bool made = !parent;
    if (made) {
        parent = new QTreeWidgetItem(grid_, QStringList{cat});
        // Enabled without being selectable: a category can be folded but not chosen.
        parent->setFlags(Qt::ItemIsEnabled);
        parent->setFirstColumnSpanned(true);
        QFont bold = parent->font(0);
        bold.setBold(true);
        parent->setFont(0, bold);
    }
    auto *item = new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(label ? label : ""),
                                                         QString::fromUtf8(value ? value : "")});
    // Read-only: it can be chosen to read its description, never edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const QString desc = QString::fromUtf8(description ? description : "");
    item->setData(0, DESCRIPTION_ROLE, desc);
    item->setToolTip(0, desc);
    item->setToolTip(1, desc);
    if (made) {
        // As the user last left it; expanded when never seen.
        parent->setExpanded(expandedState(cat) != 0);
        // Writes down the state of a new category too: with no entry expandedState gives -1, the
        // category opens and 1 is stored, while a remembered 0 stays 0.
        expanded_[cat.toStdString()] = parent->isExpanded() ? 1 : 0;
    }
}

void SemPropertyPane::Clear(bool reset)
{
    // Rows go from the last to the first; the removal is no collapse by
    // the user, so the remembered states stay.
    const QSignalBlocker block(grid_);
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here; its child
    // rows go with it.
    for (int i = grid_->topLevelItemCount() - 1; i >= 0; --i) delete grid_->takeTopLevelItem(i);
    // The blocked tree cannot report that its current item is gone, so the old description is
    // removed by hand.
    ShowHelp(nullptr);
    if (reset) expanded_.clear();
}

SemPropertyPane *sem_property_pane_of(const SemBuilderFrame *frame)
{
    QDockWidget *dock = frame ? frame->propertyDock() : nullptr;
    return dock ? qobject_cast<SemPropertyPane *>(dock->widget()) : nullptr;
}

void sem_property_pane_install()
{
    host_sem_hooks().property_grid_clear = [](gr_device *dev, int reset) {
        if (SemPropertyPane *p = pane_of_device(dev)) p->Clear(reset != 0);
    };
    host_sem_hooks().property_pane_update = [](gr_device *dev, const char *const words[4]) {
        // The four words are category, label, value and description, in that order.
        if (SemPropertyPane *p = pane_of_device(dev)) p->Add(words[0], words[1], words[2], words[3]);
    };
}
