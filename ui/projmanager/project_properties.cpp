// The project properties pane and the project manager's UpdateProperties.
#include "ui/projmanager/project_properties.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/projmanager/project_handle.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_tree.h"
#include "ui/shell/gui_ui_helpers.h"

// The base class closes a pane that is a window of its own as it is
// destroyed, and the name field's edit ends when its focus leaves then: by
// that time the pane's own part is gone, so its fields tell it nothing more.
CProjPropertiesPane::~CProjPropertiesPane()
{
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

CProjPropertiesPane::CProjPropertiesPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pane60038"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTreeWidget(this);
    grid_->setObjectName(QStringLiteral("propertyGrid"));
    grid_->setColumnCount(2);
    grid_->setHeaderHidden(true);
    grid_->setRootIsDecorated(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid_);
    // The focus given to the pane goes to its grid.
    setFocusProxy(grid_);
    categoryItem = new QTreeWidgetItem(grid_, {gui_text_ui_core("PROJECTM_PROPERTIES_LBL_ITEM")});
    QFont bold = categoryItem->font(0);
    bold.setBold(true);
    categoryItem->setFont(0, bold);
    auto item = [this](const char *key) {
        return new QTreeWidgetItem(categoryItem, {gui_text_ui_core(key), QString()});
    };
    nameItem = item("PROJECTM_PROPERTIES_LBL_NAME");
    typeItem = item("PROJECTM_PROPERTIES_LBL_TYPE");
    locationItem = item("PROJECTM_PROPERTIES_LBL_LOCATION");
    relPathItem = item("PROJECTM_PROPERTIES_LBL_RELPATH");
    fullPathItem = item("PROJECTM_PROPERTIES_LBL_FULLPATH");
    // The name: edited in place, the edit's end renames the node.
    name_ = new QLineEdit(grid_);
    name_->setObjectName(QStringLiteral("nameEdit"));
    name_->setFrame(false);
    grid_->setItemWidget(nameItem, 1, name_);
    // Escape gives the typed name up.
    name_->installEventFilter(this);
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        if (!filling_ && name_->isModified()) {
            name_->setModified(false);
            OnGridNotify(PROJ_GRID_VALUE_CHANGED, nameItem, name_->text());
        }
    });
    // The location: a drop-down of two fixed choices while files are shown.
    location_ = new QComboBox(grid_);
    location_->setObjectName(QStringLiteral("locationBox"));
    grid_->setItemWidget(locationItem, 1, location_);
    connect(location_, &QComboBox::activated, this, [this](int) {
        if (!filling_)
            OnGridNotify(PROJ_GRID_VALUE_CHANGED, locationItem, location_->currentText());
    });
    // The relative path with its expand button, drawn with an ellipsis.
    auto *rel = new QWidget(grid_);
    auto *relLayout = new QHBoxLayout(rel);
    relLayout->setContentsMargins(0, 0, 0, 0);
    // Its text may be edited; nothing is done with an edit.
    auto *relText = new QLineEdit(rel);
    relText->setFrame(false);
    relText->setObjectName(QStringLiteral("relPathText"));
    relink_ = new QToolButton(rel);
    relink_->setObjectName(QStringLiteral("button100"));
    relink_->setText(QStringLiteral("..."));
    relLayout->addWidget(relText, 1);
    relLayout->addWidget(relink_);
    grid_->setItemWidget(relPathItem, 1, rel);
    connect(relink_, &QToolButton::clicked, this,
            [this] { OnGridNotify(PROJ_GRID_BUTTON, relPathItem, QString(), PROJ_BUTTON_RELINK); });
    grid_->expandAll();
    grid_->setCurrentItem(nameItem);
    grid_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Clear();
}

void CProjPropertiesPane::SetValue(QTreeWidgetItem *item, const QString &text)
{
    filling_ = true;
    if (item == nameItem) {
        name_->setText(text);
        name_->setModified(false);
    } else if (item == locationItem) {
        if (location_->count() == 0 || location_->findText(text) < 0) {
            if (location_->findText(QString()) < 0)
                location_->insertItem(0, QString());
            location_->setCurrentIndex(location_->findText(QString()));
        } else {
            location_->setCurrentIndex(location_->findText(text));
        }
    } else if (item == relPathItem) {
        grid_->itemWidget(relPathItem, 1)->findChild<QLineEdit *>(QStringLiteral("relPathText"))->setText(text);
    }
    item->setText(1, item == nameItem || item == locationItem || item == relPathItem ? QString() : text);
    item->setData(1, Qt::UserRole, text);
    filling_ = false;
}

bool CProjPropertiesPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == name_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The edit is cancelled: the node's name is shown again, and the
        // field's end renames nothing.
        SetValue(nameItem, Value(nameItem));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString CProjPropertiesPane::Value(QTreeWidgetItem *item) const
{
    return item->data(1, Qt::UserRole).toString();
}

bool CProjPropertiesPane::LocationEditable() const
{
    return location_->isEnabled();
}

void CProjPropertiesPane::SetLocationEditable(bool editable)
{
    filling_ = true;
    location_->clear();
    if (editable) {
        location_->addItem(gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL"), 0);
        location_->addItem(gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_ABS"), 0);
    }
    location_->setEnabled(editable);
    filling_ = false;
}

void CProjPropertiesPane::SetItem(int n, CProjectHandle *p, const QString &name, const QString &type,
                                  const QString &fullPath, const QString &relPath, int state, int isFile)
{
    node = n;
    project = p;
    SetValue(nameItem, name);
    SetValue(typeItem, type);
    SetValue(fullPathItem, fullPath);
    if (isFile == 1) {
        SetLocationEditable(true);
        SetValue(locationItem, state == 1   ? gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL")
                               : state == 0 ? gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_ABS")
                                            : QString());
    } else {
        SetLocationEditable(false);
        SetValue(locationItem, QString());
    }
    SetValue(relPathItem, relPath);
}

void CProjPropertiesPane::Clear()
{
    for (QTreeWidgetItem *i : {nameItem, typeItem, locationItem, relPathItem, fullPathItem})
        SetValue(i, QString());
    SetLocationEditable(false);
    SetValue(locationItem, QString());
}

int CProjPropertiesPane::OnGridNotify(int code, QTreeWidgetItem *item, const QString &value, int buttonId)
{
    if (!project) {
        Clear();
        return 1;
    }
    CKrProjectManager *manager = project->manager;
    if (!manager)
        return 1;
    if (code == PROJ_GRID_BUTTON) {
        if (item == relPathItem && buttonId == PROJ_BUTTON_RELINK) {
            manager->RelinkSelectedFile();
            return 1;
        }
        return 0;
    }
    if (code != PROJ_GRID_VALUE_CHANGED || !item)
        return 0;
    if (item == nameItem)
        return manager->RenameSelectedNode(value);
    if (item == locationItem) {
        bool relative;
        if (value == gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_REL"))
            relative = true;
        else if (value == gui_text_ui_core("PROJECTM_PROPERTIES_LBL_LOCATION_ABS"))
            relative = false;
        else
            return 0;
        for (int r : manager->SelectedRows())
            if (host_project_node_type(project->id, r) == PROJ_NODE_FILE)
                host_project_set_paths_relative(project->id, r, relative);
        manager->Redraw();
        manager->UpdateProperties();
        return 1;
    }
    return 0;
}

// The project manager's side ------------------------------------------------------

void CKrProjectManager::UpdateProperties()
{
    if (!tree_->selectionModel() || !propertiesPane)
        return;
    CProjPropertiesPane *pane = propertiesPane;
    const std::vector<int> sel = SelectedRows();
    if (!project) {
        pane->SetItem(-1, nullptr, {}, {}, {}, {}, -1, 0);
        return;
    }
    const int id = project->id;
    if (sel.size() == 1) {
        const int n = sel.front();
        const QString name = QString::fromStdString(project->GetNodeName(n));
        const QString full = QString::fromStdString(project->GetNodePath(n, 1));
        const QString stored = QString::fromStdString(project->GetNodePath(n, 0));
        const int kind = host_project_node_type(id, n);
        if (kind == PROJ_NODE_FILE) {
            int state = host_project_node_path_relative(id, n);
            if (state > 0)
                state = 1;
            pane->SetItem(n, project, name, gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_DOC"), full,
                          state == 1 ? stored : QString(), state, 1);
        } else if (kind == PROJ_NODE_PROJECT) {
            pane->SetItem(n, project, name, gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_PROJ"), full, QString(), -1,
                          0);
        } else {
            pane->SetItem(n, project, name, gui_text_ui_core("PROJECTM_PROPERTIES_LBL_TYPE_GROUP"), QString(),
                          QString(), -1, 0);
        }
        return;
    }
    int files = 0, rel = 0, abs = 0;
    for (int r : sel) {
        if (host_project_node_type(id, r) != PROJ_NODE_FILE)
            continue;
        ++files;
        const int s = host_project_node_path_relative(id, r);
        if (s > 0)
            ++rel;
        else if (s == 0)
            ++abs;
    }
    int state = -1, isFile = 0;
    if (files > 0 && (rel || abs)) {
        isFile = 1;
        state = rel && abs ? -1 : rel ? 1 : 0;
    }
    pane->SetItem(-1, project, {}, {}, {}, {}, state, isFile);
}
