// The SEM Builder's read-only details pane: a tree of categories, each
// holding the label and value of a property of what is selected in the
// diagram, with the description of the current item shown below. The
// model objects fill it through the bridge (clear, reset, add); the pane
// remembers which categories the user left collapsed, so that a refresh
// that clears and adds them again shows them as they were. A reset forgets
// that, and every category starts expanded.
#pragma once
#include <QWidget>

#include <map>
#include <string>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class SemBuilderFrame;
struct gr_device;

class SemPropertyPane : public QWidget {
    Q_OBJECT
public:
    explicit SemPropertyPane(QWidget *parent = nullptr);
    ~SemPropertyPane() override;

    // One read-only item under the category (UTF-8 texts), the category
    // made when absent.
    void Add(const char *category, const char *label, const char *value, const char *description);
    // Removes every row; with reset the remembered expanded states too.
    void Clear(bool reset);

    QTreeWidget *grid() const { return grid_; }
    QLabel *helpArea() const { return help_; }
    // The remembered state of a category: 1 expanded, 0 collapsed, -1 none.
    int expandedState(const QString &category) const;

private:
    void Remember(QTreeWidgetItem *item, bool expanded);
    void ShowHelp(QTreeWidgetItem *item);
    QTreeWidget *grid_ = nullptr;
    QLabel *help_ = nullptr;
    std::map<std::string, int> expanded_;
};

// The pane of a frame's dock, null when it has none.
SemPropertyPane *sem_property_pane_of(const SemBuilderFrame *frame);
// Fills the bridge's property-pane hooks.
void sem_property_pane_install();
