// A pane showing a report list under a filter bar: the filter text is read
// a moment after the typing stops, with the match options (type, case, all
// words) kept here; the pane built on this one applies the filter to its
// kernel-side model.
#pragma once
#include <utility>

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QTreeView;

class FilteredListPane : public QWidget {
    Q_OBJECT
public:
    explicit FilteredListPane(QWidget *parent);

    QTreeView *report() const { return report_; }
    QLineEdit *filter_box() const { return filter_box_; }

    // The filter text given the model (with the match options in force).
    virtual void ApplyFilter(const QString &text) = 0;
    void ShowFilterBar(bool show);
    bool FilterBarShown() const { return show_filter_bar_; }
    // Applies what the filter box holds now, as the typing timer would.
    void FlushFilterTimer();
    void SetMatchType(int type);
    void SetMatchCase(bool on);
    void SetMatchAll(bool on);

protected:
    // The filter bar named name and its options menu, headed by the
    // matching options.
    void StartToolbar(const char *name);
    // The menu's match case and match all items, in that order.
    std::pair<QAction *, QAction *> AddMatchCaseAll();
    // The options button (text from the key, its menu options_menu_) and
    // the filter box named name, added to toolbar_.
    void AddFilterControls(const char *configure_key, const char *name, const char *placeholder_key);
    // The timer that reads the filter box after typing.
    void StartFilterTimer();
    void OnFilterTimer();
    // Asks for the report's font (the main window's other windows disabled
    // meanwhile); a chosen font is set on the list and its header. False
    // when the user cancels.
    bool AskReportFont();
    // The keyboard focus goes on to the list.
    void focusInEvent(QFocusEvent *e) override;
    // The list's empty-list text ("LBL_REPORT_EMPTY"), shown at the top of
    // report_ while its model has no rows; called once report_ has its
    // model.
    void AddEmptyText();
    void UpdateEmptyText();

    QToolBar *toolbar_ = nullptr;
    QLineEdit *filter_box_ = nullptr;
    QMenu *options_menu_ = nullptr;
    QTreeView *report_ = nullptr;
    QLabel *empty_text_ = nullptr;
    QTimer *filter_timer_ = nullptr;
    QString last_read_filter_;
    QString filter_in_force_;
    bool show_filter_bar_ = true;
    int match_type_ = 0, match_case_ = 0, match_all_ = 0;
    QByteArray default_state_;
    QFont default_font_;
};
