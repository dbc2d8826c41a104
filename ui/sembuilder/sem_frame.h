// The SEM Builder's top-level window: a main window over a tabbed-or-tiled
// area of diagrams (one child window with one canvas view per diagram;
// the kernel opens each diagram in a frame of its own), with the menu
// bar, the fixed Standard, Tools and Context Bar toolbars, the status bar
// with its busy animation and estimates pane, and the dock of the
// property pane. Its commands act on the active canvas: the device of
// the active child's view.
#pragma once
#include "ui/sembuilder/sem_command_ids.h"
#include <QHash>
#include <QMainWindow>
#include <QString>

#include <vector>

struct gr_device;
class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMovie;
class QToolBar;
class SemBuilderDoc;
class SemBuilderView;


// True while the kernel runs a command (the busy verdict of the program's
// timers); the builder's busy watchdog never fires then.
bool sem_kernel_running();
void sem_set_kernel_running(bool running);

// The Context Bar's reset to its empty state (the bar's own code fills it).
extern void (*sem_context_bar_clear_hook)(class SemBuilderFrame *frame);

// The .krsem files among dropped paths (the extension compared without
// regard to case), in order.
QStringList sem_diagram_files(const QStringList &paths);
// The zoom the zoom box's text asks for: its text up to the first "%"
// when that is an integer of at least 1 (blanks around it and a sign
// allowed), else 0 (the zoom stays).
int sem_zoom_box_value(const QString &text);

class SemBuilderFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit SemBuilderFrame(QWidget *parent = nullptr);
    ~SemBuilderFrame() override;

    // The builder frames open now, the newest last.
    static const std::vector<SemBuilderFrame *> &frames();

    QMdiArea *area() const { return area_; }
    // A new child window with a document and view for the device.
    SemBuilderDoc *OpenDiagram(gr_device *dev);
    // The active child's view, and its device (the active canvas); null
    // when a link is missing.
    SemBuilderView *ActiveView() const;
    gr_device *ActiveCanvas() const;
    // The documents of the frame's children, in window order.
    std::vector<SemBuilderDoc *> Documents() const;

    // Zoom of the active canvas: 0 fit, -1 in, -2 out, a percentage
    // (clamped to 50..800). True when the zoom changed (and the view is
    // rendered again).
    bool SetZoom(int code);
    // The zoom box's command: its text as typed or picked.
    void ZoomBoxCommand(const QString &text);
    QString zoomText() const { return zoom_text_; }
    void setZoomText(const QString &text);
    QComboBox *zoomBox() const { return zoom_box_; }
    QComboBox *groupBox() const { return group_box_; }

    // Busy or ready: the status text and the busy animation.
    void SetBusy(bool busy);
    bool busyShown() const { return busy_label_ != nullptr; }
    // The frame's own closing is walking its diagrams.
    bool isClosing() const { return closing_; }

    bool showGrid() const;
    void setShowGrid(bool on);

    // The action of a command, null when the frame has none.
    QAction *action(int id) const { return actions_.value(id, nullptr); }
    QToolBar *standardBar() const { return standard_; }
    QToolBar *toolsBar() const { return tools_; }
    QToolBar *contextBar() const { return context_; }
    QDockWidget *propertyDock() const { return dock_; }
    QLabel *estimatesPane() const { return estimates_; }
    // Runs a command as its menu item or button does.
    void Command(int id);
    // Runs every update handler (enabled, checked, texts).
    void UpdateCommands();
    // Submits a sembuilder command for every diagram file among the paths.
    void DropFiles(const QStringList &paths);

    // The localised text of a key (the key itself when it has none).
    static QString Text(const char *kind, const char *key);

protected:
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool event(QEvent *e) override;

private:
    void BuildMenus();
    void BuildBars();
    QAction *MakeAction(int id, const char *menu_key);
    void UpdateEstimatesPane();
    QMdiArea *area_ = nullptr;
    QToolBar *standard_ = nullptr, *tools_ = nullptr, *context_ = nullptr;
    QDockWidget *dock_ = nullptr;
    QComboBox *zoom_box_ = nullptr, *group_box_ = nullptr;
    QLabel *estimates_ = nullptr, *estimates_icon_ = nullptr, *busy_label_ = nullptr;
    QMovie *busy_movie_ = nullptr;
    QHash<int, QAction *> actions_;
    QString zoom_text_;
    bool closing_ = false;
};

// The builder frame that holds w (w itself or a parent), or null.
SemBuilderFrame *sem_frame_of(const QWidget *w);
