// The do-file editor frame: construction and window creation, the tabs of
// its documents, the docking panes of the project manager and their layout,
// the save commands, preferences, closing and the frame list.
#include "ui/doedit/doedit_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

#include "ui/doedit/doedit_settings.h"
#include "include/korva/host/doedit_windows.h"
#include "platform/settings_store.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_find_dialog.h"
#include "ui/doedit/doedit_goto_dialog.h"
#include "ui/doedit/doedit_options.h"
#include "ui/doedit/doedit_prefs.h"
#include "ui/doedit/doedit_view.h"
#include "ui/services/modal_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/pane_links.h"
#include "ui/panes/recent_list.h"
#include "ui/projmanager/project_manager.h"
#include "ui/projmanager/project_properties.h"
#include "ui/projmanager/project_settings_link.h"
#include "ui/services/gui_windows.h"
#include "ui/services/lock_keys.h"
#include "ui/shell/gui_break_key.h"
#include "ui/shell/gui_file_helpers.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

// Frames of the do-file editor are created, filled, saved and closed here, and other parts of the
// program reach them through hooks. A request enters through a hook and doedit_frame_create, which
// brings forward the frame that already shows the file or project, or builds one with LoadFrame.
// Documents live as views in the frame's tabs, and the project manager lives in dock panes made on
// demand. Two process-wide lists hold the frames, one by creation and one by activation. Closing
// asks about the documents and then the project before anything is stored or torn down.
doedit_frame_hooks_t doedit_frame_hooks;

namespace {

// The doubled backslash is one character in the key. SavePaneLayout writes its toolbar state to
// the section the preference manager names, not through this constant.
constexpr const char *COMMAND_BARS_KEY = "DoEditor\\CommandBars";

// Frames in order of creation: the constructor appends and the destructor erases, so back() is the
// newest frame still alive. A static inside the function is built on first use, so the list does
// not depend on the order in which globals are initialised.
std::vector<CDoEditor *> &frame_list()
{
    static std::vector<CDoEditor *> list;
    return list;
}

// The frames by activation, the one activated last first.
std::vector<CDoEditor *> &activation_list()
{
    static std::vector<CDoEditor *> list;
    return list;
}

// Pane() finds a dock again by this name, for example "pane5" for id 5, and no separate pointer to
// the dock is kept. Qt also uses object names to match docks when a window state is restored, so
// changing the pattern would orphan saved states.
QString pane_name(int id) { return QStringLiteral("pane%1").arg(id); }

}  // namespace

const std::vector<CDoEditor *> &CDoEditor::Frames() { return frame_list(); }

// The newest frame by creation, which need not be the one activated last; null when no frame is
// open.
QWidget *gui_last_doedit_window()
{
    const std::vector<CDoEditor *> &frames = CDoEditor::Frames();
    return frames.empty() ? nullptr : frames.back();
}

// Returns a copy, so the caller can activate or close frames while it walks the result without
// disturbing the list underneath.
std::vector<QWidget *> doedit_frames_topmost_first()
{
    std::vector<QWidget *> out;
    for (CDoEditor *f : activation_list())
        out.push_back(f);
    return out;
}

CDoEditor::CDoEditor() : QMainWindow(nullptr)
{
    // Closing the window deletes the object, so a frame must come from new, as in
    // doedit_frame_create, and no pointer to it may be kept across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("doEditor"));
    gui_break_key_take(this);
    // The pane windows live as long as the frame; the dock panes that show
    // them come and go.
    propertiesPane_ = new CProjPropertiesPane(this);
    // Hidden because a child widget with no layout would otherwise be drawn at the frame's top
    // left corner once the frame shows. makePane shows it again.
    propertiesPane_->hide();
    projectPane_ = new CKrProjectManager(this);
    projectPane_->hide();
    projectPane_->ownerFrame = this;
    projectPane_->propertiesPane = propertiesPane_;
    frame_list().push_back(this);
    // A new frame joins at the back and moves to the front on its first WindowActivate event, in
    // eventFilter.
    activation_list().push_back(this);
    // The accelerator table sees every key of the frame's widgets first.
    qApp->installEventFilter(this);
}

CDoEditor::~CDoEditor()
{
    // The filter is taken off first, so that the events raised by the teardown below no longer
    // reach eventFilter.
    qApp->removeEventFilter(this);
    // The tabs and views go first, told nothing more about this frame: they
    // would otherwise report changes to a frame half destroyed.
    actions_.clear();
    if (tabs_) {
        tabs_->disconnect(this);
        for (int i = 0; i < tabs_->count(); ++i)
            if (DoEditView *v = Child(i)) {
                v->disconnect(this);
                if (v->Document())
                    v->Document()->disconnect(this);
            }
        // Left to the base class, the views would be deleted only after this class's own members
        // were gone.
        delete tabs_;
        // Child, ActiveView and ChildCount test this pointer, so whatever CloseProject calls back
        // into the frame finds no documents instead of a dangling tab widget.
        tabs_ = nullptr;
    }
    // By now nothing can stop the close, so true is passed here, where QueryClose passes false and
    // heeds a refusal.
    if (projectPane_->project)
        projectPane_->CloseProject(true);
    auto &l = frame_list();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    auto &a = activation_list();
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

QLabel *CDoEditor::statusPane(int id) const
{
    switch (id) {
    case DOEDIT_STATUS_ROWCOL: return rowcol_;
    case DOEDIT_STATUS_CAPS: return caps_;
    case DOEDIT_STATUS_NUM: return num_;
    case DOEDIT_STATUS_OVR: return ovr_;
    default: return nullptr;
    }
}

// Builds the parts of the window in a fixed order and must run once before any document is opened,
// since OpenDocumentFile gives up while there is no tab widget. On false the caller deletes the
// half-built frame.
bool CDoEditor::LoadFrame()
{
    // 1. The status bar with its panes after the message pane.
    QStatusBar *bar = statusBar();
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("status59393"));
    // Makes one right-aligned status pane whose minimum width is that of the sample text plus 8
    // pixels, so the panes do not shift as their text changes.
    auto pane = [bar](int id, const QString &templ) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("status%1").arg(id));
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(templ) + 8);
        l->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(l);
        return l;
    };
    rowcol_ = pane(DOEDIT_STATUS_ROWCOL, gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", 99999ULL, 999ULL));
    caps_ = pane(DOEDIT_STATUS_CAPS, QStringLiteral("CAP"));
    num_ = pane(DOEDIT_STATUS_NUM, QStringLiteral("NUM"));
    ovr_ = pane(DOEDIT_STATUS_OVR, QStringLiteral("OVR"));
    // The lock panes show their name while the lock is on, blank otherwise.
    caps_->setText(QStringLiteral("CAP"));
    num_->setText(QStringLiteral("NUM"));
    gui_lock_indicator(caps_, GUI_LOCK_CAPS, GUI_LOCK_BLANK);
    gui_lock_indicator(num_, GUI_LOCK_NUM, GUI_LOCK_BLANK);

    // 2. The menu bar and the toolbar "Standard".
    menuBar()->setObjectName(QStringLiteral("Menu Bar"));
    toolbar_ = addToolBar(QStringLiteral("Standard"));
    if (!toolbar_)
        return false;
    toolbar_->setObjectName(QStringLiteral("Standard"));
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this, [this](const QPoint &) { runCustomize(); });

    // 3 and 4. The menus, the toolbar's buttons and icons, the saved state.
    BuildMenus();
    SetToolbarIcons(toolbar_);
    // Has to come after the toolbar and the status bar exist, because it hides them when the
    // stored state says so.
    loadCommandBars();

    // 5. The documents as tabs.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabClient"));
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    setCentralWidget(tabs_);
    // Adding the first tab already changes the current index, so onTabChanged can run inside
    // addTab, before connectView has been called for that view.
    connect(tabs_, &QTabWidget::currentChanged, this, &CDoEditor::onTabChanged);
    // The index is turned into a view at the time of the click, since tabs can be moved and an
    // index kept from earlier could name another document.
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int i) { CloseChild(Child(i)); });
    setDockNestingEnabled(true);

    // 6. Dropped files.
    setAcceptDrops(true);

    // 7. The caret's line and column before any document.
    rowcol_->setText(gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", 1ULL, 1ULL));
    UpdateTitle();

    // 8. The main frame's list of top-level windows takes the frame in.
    main_refresh_window_list();
    return true;
}

// Documents ---------------------------------------------------------------------

int CDoEditor::ChildCount() const { return tabs_ ? tabs_->count() : 0; }

// Null for an index out of range, before the tab widget exists, and for a tab whose widget is no
// DoEditView; callers test the result.
DoEditView *CDoEditor::Child(int i) const
{
    return tabs_ && i >= 0 && i < tabs_->count() ? qobject_cast<DoEditView *>(tabs_->widget(i)) : nullptr;
}

DoEditView *CDoEditor::ActiveView() const
{
    return tabs_ ? qobject_cast<DoEditView *>(tabs_->currentWidget()) : nullptr;
}

DoEditDocument *CDoEditor::ActiveDocument() const
{
    DoEditView *v = ActiveView();
    return v ? v->Document() : nullptr;
}

// A view that is not among this frame's tabs has index -1 and is ignored.
void CDoEditor::ActivateChild(DoEditView *view)
{
    if (!tabs_ || !view)
        return;
    const int i = tabs_->indexOf(view);
    if (i >= 0)
        tabs_->setCurrentIndex(i);
}

// Ties a view and its document to the tab text, the title, the status bar and the command states.
// The view must have its document already, and the call belongs once per view, or each change
// would be handled twice.
void CDoEditor::connectView(DoEditView *view)
{
    DoEditDocument *doc = view->Document();
    connect(doc, &DoEditDocument::titleChanged, this, [this, view](const QString &title) {
        // Looked up on each change rather than captured, because the user can drag tabs into
        // another order. It is -1 when the view is no longer in a tab.
        const int i = tabs_->indexOf(view);
        if (i >= 0) {
            tabs_->setTabText(i, title);
            tabs_->setTabToolTip(i, view->Document() ? view->Document()->PathName() : QString());
        }
        if (view == ActiveView())
            UpdateTitle();
    });
    // A view in a background tab may move its caret too; the status bar follows the active view
    // alone.
    connect(view, &QsciScintilla::cursorPositionChanged, this, [this, view](int, int) {
        if (view == ActiveView())
            updateStatus();
    });
    connect(view, &QsciScintilla::selectionChanged, this, [this] { UpdateCommandUI(); });
    connect(view, &QsciScintilla::modificationChanged, this, [this](bool) { UpdateCommandUI(); });
    // Files dropped on the text open in the frame rather than land in it.
    view->setAcceptDrops(true);
    // Qt delivers drag and drop events of a scrolling widget to its viewport, so the filter sits
    // there and recognises it by its parent being the view.
    view->viewport()->installEventFilter(this);
}

// Opens a path in a new tab, or a new document when the path is empty. It does not look whether
// the file is open already. Null means that loading failed and no tab was added.
DoEditView *CDoEditor::OpenDocumentFile(const QString &path)
{
    if (!tabs_)
        return nullptr;
    auto *view = new DoEditView(tabs_);
    auto *doc = new DoEditDocument(view, view);
    view->OnInitialUpdate();
    // Loading comes before addTab, so a file that cannot be read never flashes up as a tab, and
    // deleting the view is enough to undo the attempt.
    const bool ok = path.isEmpty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    if (!ok) {
        delete view;
        return nullptr;
    }
    const int i = tabs_->addTab(view, doc->Title());
    tabs_->setTabToolTip(i, doc->PathName());
    connectView(view);
    // For the first document the tab is current already and this emits nothing, which is why the
    // title is also updated explicitly below.
    tabs_->setCurrentIndex(i);
    view->setFocus(Qt::OtherFocusReason);
    UpdateTitle();
    return view;
}

// False means the view stays open: there was no document, or SaveModified did not agree to the
// close. On true the view is gone from the tabs but still exists until control returns to the
// event loop.
bool CDoEditor::CloseChild(DoEditView *view)
{
    if (!view || !view->Document())
        return false;
    if (!view->Document()->SaveModified())
        return false;
    // The dialog searches in this very view, so it goes before the view does. A dialog working on
    // another view stays open.
    if (doedit_find_dialog() && doedit_find_dialog()->view() == view)
        doedit_find_close();
    const int i = tabs_->indexOf(view);
    if (i >= 0)
        tabs_->removeTab(i);
    // removeTab does not delete the page. The deletion is deferred because the call may come from
    // a signal handler or a command that is still using the view further up the stack.
    view->deleteLater();
    UpdateTitle();
    UpdateCommandUI();
    return true;
}

void CDoEditor::onTabChanged(int)
{
    UpdateTitle();
    updateStatus();
    UpdateCommandUI();
}

void CDoEditor::updateStatus()
{
    DoEditView *v = ActiveView();
    rowcol_->setText(v ? v->StatusLineText() : gui_format_ui_core("STATUS_DOEDIT_LINE_FMT", "%llu %llu", 1ULL, 1ULL));
    updateOverwriteIndicator();
}

void CDoEditor::updateOverwriteIndicator()
{
    if (!ovr_)
        return;
    DoEditView *v = ActiveView();
    ovr_->setText(v && v->overwriteMode() ? QStringLiteral("OVR") : QString());
}

void CDoEditor::UpdateTitle()
{
    const QString base = gui_text_ui_core("LBL_WINDOW_DOEDIT");
    DoEditDocument *doc = ActiveDocument();
    setWindowTitle(doc ? base + QStringLiteral(" - ") + doc->Title() : base);
}

// Panes -------------------------------------------------------------------------

QDockWidget *CDoEditor::Pane(int id) const
{
    // Null while the pane is not made, which the other methods use as the test for whether the
    // project panes exist. The search stops at direct children, so docks nested inside other
    // widgets are not found.
    return findChild<QDockWidget *>(pane_name(id), Qt::FindDirectChildrenOnly);
}

QDockWidget *CDoEditor::makePane(int id, QWidget *content)
{
    auto *dock = new QDockWidget(this);
    dock->setObjectName(pane_name(id));
    // An explicit minimum overrides the one the content asks for, so the user can shrink the pane
    // almost to nothing.
    dock->setMinimumSize(1, 1);
    content->setParent(dock);
    dock->setWidget(content);
    // The content was hidden by the constructor or by DestroyProjectPanes, and a dock does not
    // show a widget that was hidden explicitly.
    content->show();
    return dock;
}

// Can be called again at any time: docks that exist are kept and just given back their content if
// they hold another widget. The starting sizes apply to new docks, and the saved layout is then
// laid over them.
void CDoEditor::ShowProjectPane()
{
    QDockWidget *project = Pane(DOEDIT_PANE_PROJECT);
    if (!project) {
        project = makePane(DOEDIT_PANE_PROJECT, projectPane_);
        addDockWidget(Qt::LeftDockWidgetArea, project);
        resizeDocks({project}, {270}, Qt::Horizontal);
    } else if (project->widget() != projectPane_) {
        project->setWidget(projectPane_);
    }
    QDockWidget *props = Pane(DOEDIT_PANE_PROPERTIES);
    if (!props) {
        props = makePane(DOEDIT_PANE_PROPERTIES, propertiesPane_);
        // Puts the properties under the project pane in the same column. The project dock must
        // have been added to the window first, as splitDockWidget divides the space it occupies.
        splitDockWidget(project, props, Qt::Vertical);
        resizeDocks({project, props}, {270, 270}, Qt::Vertical);
    } else if (props->widget() != propertiesPane_) {
        props->setWidget(propertiesPane_);
    }
    RestorePaneLayout(false);
}

void CDoEditor::DestroyProjectPanes()
{
    for (int id : {DOEDIT_PANE_PROJECT, DOEDIT_PANE_PROPERTIES}) {
        QDockWidget *d = Pane(id);
        if (!d)
            continue;
        // The pane windows stay with the frame for the next time.
        if (QWidget *w = d->widget()) {
            d->setWidget(nullptr);
            // Taking the widget out of the dock leaves the dock as its parent, and deleting the
            // dock would then delete it. Moving it back to the frame keeps projectPane_ and
            // propertiesPane_ valid.
            w->setParent(this);
            w->hide();
        }
        removeDockWidget(d);
        delete d;
    }
    UpdateCommandUI();
}

// Without reset, the present arrangement is stored as the default before the saved one is loaded,
// so the order of the two calls matters: swapped, the default would be the user's own layout. With
// reset, that default is loaded and becomes the saved layout.
void CDoEditor::RestorePaneLayout(bool reset)
{
    CDoEditPrefManager &pm = CDoEditPrefManager::Instance();
    if (!reset) {
        pm.SaveDefaultLayout(this);
        pm.LoadLayout(this);
    } else {
        if (pm.LoadDefaultLayout(this))
            pm.SaveLayout(this);
        if (Pane(DOEDIT_PANE_PROJECT))
            pm.LoadLayout(this);
    }
    // The titles are set after the layout in both cases, also on panes that were just made without
    // one.
    if (QDockWidget *d = Pane(DOEDIT_PANE_PROJECT))
        d->setWindowTitle(gui_text_ui_core("LBL_WINDOW_PROJECT"));
    if (QDockWidget *d = Pane(DOEDIT_PANE_PROPERTIES))
        d->setWindowTitle(gui_text_ui_core("LBL_WINDOW_PROPERTIES"));
}

// A frame without the project pane stores nothing here, so closing a plain editor window does not
// overwrite the layout saved by one with a project.
void CDoEditor::SavePaneLayout()
{
    if (!Pane(DOEDIT_PANE_PROJECT))
        return;
    CDoEditPrefManager &pm = CDoEditPrefManager::Instance();
    pm.SaveLayout(this);
    // isHidden tells whether the toolbar itself was hidden, whereas isVisible would also be false
    // whenever the frame around it is not on screen.
    settings_set(pm.command_bars_section().c_str(), "Standard", toolbar_ && !toolbar_->isHidden() ? "1" : "0");
}

void CDoEditor::ShowItemProperties(int node, void *project, const QString &name, const QString &type,
                                   const QString &fullPath, const QString &relPath, int locationState, int isFile)
{
    if (!Pane(DOEDIT_PANE_PROPERTIES))
        return;
    // The handle comes in as void, so the caller must really pass a CProjectHandle; the cast
    // checks nothing.
    propertiesPane_->SetItem(node, static_cast<CProjectHandle *>(project), name, type, fullPath, relPath,
                             locationState, isFile);
}

// The command bars' state: whether the toolbar and the status bar show.
void CDoEditor::saveCommandBars() const
{
    settings_set(COMMAND_BARS_KEY, "Standard", toolbar_ && !toolbar_->isHidden() ? "1" : "0");
    settings_set(COMMAND_BARS_KEY, "StatusBar", statusBar() && !statusBar()->isHidden() ? "1" : "0");
}

void CDoEditor::loadCommandBars()
{
    std::string v;
    // The text is looked at when settings_get returns 0. A value that could not be read leaves the
    // bar showing, and so does anything other than "0".
    if (settings_get(COMMAND_BARS_KEY, "Standard", v) == 0 && v == "0")
        toolbar_->hide();
    if (settings_get(COMMAND_BARS_KEY, "StatusBar", v) == 0 && v == "0")
        statusBar()->hide();
}

// Saving ------------------------------------------------------------------------

bool CDoEditor::SaveActive()
{
    // The call with 1 is paired with one with 0 before the method returns. An exit added in
    // between has to make the second call too.
    gui_modal_windows(this, 1, 1);
    bool ok = true;
    // Nothing to save counts as success: without a document, or with an unmodified one, the result
    // is true.
    if (DoEditDocument *doc = ActiveDocument(); doc && doc->IsModified())
        ok = doc->DoFileSave();
    gui_modal_windows(this, 0, 1);
    UpdateCommandUI();
    return ok;
}

bool CDoEditor::SaveActiveAs()
{
    gui_modal_windows(this, 1, 1);
    // Unlike SaveActive, the result is false when there is no document, since no file was written.
    bool ok = false;
    if (DoEditDocument *doc = ActiveDocument()) {
        doc->m_bNewName = 1;
        ok = doc->DoSave(QString(), true);
    }
    gui_modal_windows(this, 0, 1);
    UpdateCommandUI();
    return ok;
}

// Saves the modified documents, starting at the current tab and stopping at the first save that
// fails or is cancelled. The documents saved before that stay saved, and the tab that failed stays
// in front.
bool CDoEditor::SaveAll()
{
    gui_modal_windows(this, 1, 1);
    bool ok = true;
    const int n = ChildCount();
    const int first = tabs_ ? tabs_->currentIndex() : -1;
    for (int k = 0; first >= 0 && k < n; ++k) {
        // The remainder wraps round the tabs: with four tabs and the third current, first is 2 and
        // the order is 2, 3, 0, 1. With no tabs first is -1 and the loop does not run, so n is
        // never 0 here.
        DoEditView *v = Child((first + k) % n);
        ActivateChild(v);
        if (v && v->Document() && v->Document()->IsModified() && !v->Document()->DoFileSave()) {
            ok = false;
            break;
        }
    }
    gui_modal_windows(this, 0, 1);
    UpdateCommandUI();
    return ok;
}

// Closing -----------------------------------------------------------------------

bool CDoEditor::QueryClose()
{
    // The find dialog goes before the questions begin, even when the close is then refused.
    if (ActiveView() && doedit_find_dialog())
        doedit_find_close();
    gui_modal_windows(this, 1, 1);
    const int n = ChildCount();
    const int first = tabs_ ? tabs_->currentIndex() : -1;
    for (int k = 0; first >= 0 && k < n; ++k) {
        DoEditView *v = Child((first + k) % n);
        // Brought forward before the question, so the user sees which document it is about. After
        // a refusal this tab remains the current one.
        ActivateChild(v);
        if (v && v->Document() && !v->Document()->AskSaveChanges(false)) {
            gui_modal_windows(this, 0, 1);
            return false;
        }
    }
    // The project is asked last, when all documents have agreed, so a refused document leaves the
    // project open. A result of 0 means the close was refused.
    if (projectPane_->CloseProject(false) == 0) {
        gui_modal_windows(this, 0, 1);
        return false;
    }
    gui_modal_windows(this, 0, 1);
    // Reached when nothing refused, so a cancelled close does not store the state of the bars.
    saveCommandBars();
    return true;
}

void CDoEditor::closeEvent(QCloseEvent *e)
{
    // Once closing_ is set, a further close event goes through without asking the user again.
    if (!closing_ && !QueryClose()) {
        e->ignore();
        return;
    }
    closing_ = true;
    // The window goes: its placement and layout are kept for the next one.
    if (!destroyed_saved_) {
        // Set before saving, so that a second close event does not store the placement of a window
        // that is already on its way out.
        destroyed_saved_ = true;
        CDoEditPrefManager::Instance().Save();
        SavePaneLayout();
    }
    // The documents' edits were answered for; the views go without asking.
    for (int i = ChildCount() - 1; i >= 0; --i)
        if (DoEditView *v = Child(i); v && v->Document())
            v->Document()->SetModifiedFlag(false);
    // The frame leaves this list now but stays in the creation list until the destructor. The
    // destructor's own erase then finds nothing here, which is harmless.
    auto &a = activation_list();
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
    e->accept();
}

// Keys, activation and drops ----------------------------------------------------

bool CDoEditor::eventFilter(QObject *watched, QEvent *e)
{
    // The filter is installed on the application, so events of other windows and other frames pass
    // through as well and each branch has to check whom they concern. False lets the event go on,
    // true ends it here.
    const QEvent::Type t = e->type();
    if (t == QEvent::WindowActivate && watched == this) {
        // Moves this frame to the front without duplicating it: activating C in A, B, C gives C,
        // A, B.
        auto &a = activation_list();
        a.erase(std::remove(a.begin(), a.end(), this), a.end());
        a.insert(a.begin(), this);
        return false;
    }
    if ((t == QEvent::DragEnter || t == QEvent::Drop) && watched->parent() && qobject_cast<DoEditView *>(watched->parent())) {
        // QDragEnterEvent derives from QDropEvent, so one cast serves both kinds of event.
        auto *de = static_cast<QDropEvent *>(e);
        // A drag without URLs, such as a piece of text, is left to the editing component.
        if (!de->mimeData()->hasUrls())
            return false;
        // The enter event must be accepted, or Qt sends no drop for this drag.
        if (t == QEvent::DragEnter) {
            de->acceptProposedAction();
            return true;
        }
        QStringList paths;
        for (const QUrl &u : de->mimeData()->urls())
            if (u.isLocalFile())
                paths << u.toLocalFile();
        de->acceptProposedAction();
        DropFiles(paths);
        return true;
    }
    // The editing component switches to overwriting and back on its own
    // Insert key and tells nobody: the indicator is read again once the
    // text has taken the key.
    if (t == QEvent::KeyPress && ovr_ && qobject_cast<DoEditView *>(watched) &&
        static_cast<QWidget *>(watched)->window() == this)
        QMetaObject::invokeMethod(this, [this] { updateOverwriteIndicator(); }, Qt::QueuedConnection);
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)
        return false;
    // Each open frame has its own filter on the application. This test lets just the frame that
    // holds the widget act, and keeps keys typed in a separate dialog window out of the table.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return false;
    // The panes' own text boxes (the search box, a name edited in place)
    // keep their editing keys.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w) ||
        qobject_cast<QPlainTextEdit *>(w))
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    // A list that renames its items in place (the project tree) keeps its
    // edit key, F2, which elsewhere goes to the next bookmark.
    if (auto *view = qobject_cast<QAbstractItemView *>(w);
        view && (view->editTriggers() & QAbstractItemView::EditKeyPressed) &&
        ke->keyCombination() == QKeyCombination(Qt::Key_F2))
        return false;
    // Zero means the table has no command for this key, and it goes on to the widget as usual.
    const int id = doedit_accelerator_command(ke->keyCombination());
    if (id == 0)
        return false;
    if (t == QEvent::ShortcutOverride) {
        // The key is the table's: no other shortcut and no editing
        // component binding takes it; it comes back as a key press.
        ke->accept();
        return true;
    }
    // Runs on the key press that follows the accepted override. The key counts as used whatever
    // comes of the command, so it never types a character as well.
    TranslateAccelerator(ke->keyCombination());
    return true;
}

void CDoEditor::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CDoEditor::dropEvent(QDropEvent *e)
{
    QStringList paths;
    // URLs that are not local files, such as a web address, are skipped without a message. This
    // handler serves drops on the frame outside the text; those on the text come through
    // eventFilter.
    for (const QUrl &u : e->mimeData()->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    e->acceptProposedAction();
    DropFiles(paths);
}

void CDoEditor::DropFiles(const QStringList &paths)
{
    for (const QString &p : paths) {
        if (QFileInfo(p).isDir())
            continue;
        // Letter case does not matter, so "A.KRPR" opens as a project just like "a.krpr". Folders
        // were skipped above, whatever their extension.
        if (gui_path_extension(p).compare(QLatin1String("krpr"), Qt::CaseInsensitive) == 0)
            OpenProject(p);
        else
            OpenFile(p);
    }
    activateWindow();
    raise();
}

// The frame list and the seams ----------------------------------------------------

void doedit_frame_to_front(CDoEditor *f)
{
    if (!f)
        return;
    // Clears the minimised bit and leaves the others, so a frame that was maximised before comes
    // back maximised.
    if (f->isMinimized())
        f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    f->show();
    f->raise();
    f->activateWindow();
}

// Null for a null widget, and for one whose top-level window is not an editor frame.
CDoEditor *doedit_frame_of(QWidget *w)
{
    return w ? qobject_cast<CDoEditor *>(w->window()) : nullptr;
}

CDoEditor *gui_doedit_find_by_path(const QString &path)
{
    for (CDoEditor *f : CDoEditor::Frames())
        if (gui_same_path(f->projectPane()->GetProjectPath(), path))
            return f;
    return nullptr;
}

// Returns the frame that shows the file or project, new or already open, or null when the name is
// refused or LoadFrame fails. With both names empty it always makes a new frame with a new
// document. Base is passed on to the project loader.
CDoEditor *doedit_frame_create(const QString &file, const QString &project, const QString &base)
{
    // A name that is no regular file opens no frame.
    if (gui_refuse_irregular(nullptr, file.isEmpty() ? project : file))
        return nullptr;
    // The frame that shows the file already comes forward.
    if (!file.isEmpty())
        for (DoEditView *v : DoEditView::OpenViews())
            if (v->Document() && doedit_path_names_document(v->Document()->PathName(),
                                                            QFileInfo(file).absoluteFilePath()))
                if (CDoEditor *f = doedit_frame_of(v)) {
                    f->ActivateOpenFile(v->Document()->PathName());
                    doedit_frame_to_front(f);
                    return f;
                }
    // Reached when no open view shows the file. A project that is open already just comes forward
    // and is not loaded again.
    if (!project.isEmpty())
        if (CDoEditor *f = gui_doedit_find_by_path(project)) {
            doedit_frame_to_front(f);
            return f;
        }
    auto *f = new CDoEditor;
    if (!f->LoadFrame()) {
        delete f;
        return nullptr;
    }
    // Placed at the saved placement, cascaded from the frame before.
    CDoEditPrefManager &pm = CDoEditPrefManager::Instance();
    // The defaults are filled in first and handed to LoadPlacement together with the place for the
    // result.
    gui_placement d;
    pm.SetDefaults(&d);
    gui_placement p;
    pm.LoadPlacement(CDoEditPrefManager::PLACEMENT, d, &p);
    const auto &frames = CDoEditor::Frames();
    if (frames.size() > 1) {
        // The constructor has already appended the new frame, so the one before it is second from
        // the end: with three frames, size() - 2 is index 1. With a single frame there is nothing
        // to cascade from.
        const gui_placement prev = gui_placement_of(frames[frames.size() - 2]);
        gui_fit_rect_to_monitor(prev.normal, &p.normal);
    }
    gui_placement_apply(f, p);
    f->show();
    // When both names are given, the project is loaded and the file is not opened.
    if (!project.isEmpty()) {
        f->ShowProjectPane();
        // Three outcomes: 0 is success and adds the project to the recent list, a negative value
        // shows the error, and a positive one does neither. The frame stays open in every case.
        const int rc = f->projectPane()->LoadProjectWithBase(project, base);
        if (rc == 0) {
            doedit_recent_project_add(project);
        } else if (rc < 0) {
            gui_msgbox(GUI_MB_ERROR, f,
                       gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_FAILED_TO_OPEN_INVALID_1").toUtf8().constData(),
                       gui_text_ui_ex("DOEDIT_PROJECT_MSGBOX_FAILED_TO_OPEN_INVALID_2").toUtf8().constData(),
                       nullptr);
        }
        f->UpdateCommandUI();
    } else if (!file.isEmpty()) {
        f->OpenFile(file);
    } else {
        f->NewDocument();
    }
    f->raise();
    f->activateWindow();
    return f;
}

namespace {

// The result is a CDoEditor pointer turned into void, so it may be cast back to exactly that type
// and no other.
void *open_hook(const char *path)
{
    // A null path becomes an empty name, which leads to a frame with a new document.
    const QString p = path ? QString::fromUtf8(path) : QString();
    // A project file given to doedit opens in the frame's project manager.
    if (!p.isEmpty() && gui_path_extension(p).compare(QLatin1String("krpr"), Qt::CaseInsensitive) == 0)
        return doedit_frame_create(QString(), p, QString());
    return doedit_frame_create(p, QString(), QString());
}

QWidget *open_file_hook(const char *project, const char *folder, int flags)
{
    const QString p = project ? QString::fromUtf8(project) : QString();
    // This flag decides what the first argument means: with it, a single file to show; without it,
    // a project to open with folder as its base.
    if (flags & GUI_DOEDIT_OPEN_ITEM) {
        // A file of a project: the document that shows it comes forward,
        // else the newest frame (or a new one) opens it.
        if (p.isEmpty())
            return nullptr;
        for (DoEditView *v : DoEditView::OpenViews())
            if (v->Document() && gui_same_path(v->Document()->PathName(), p))
                if (CDoEditor *f = doedit_frame_of(v)) {
                    f->ActivateChild(v);
                    doedit_frame_to_front(f);
                    return f;
                }
        if (!CDoEditor::Frames().empty()) {
            // The newest frame by creation takes the file, even if another was active last.
            CDoEditor *f = CDoEditor::Frames().back();
            f->OpenOrActivateFile(p);
            return f;
        }
        return doedit_frame_create(p, QString(), QString());
    }
    if (p.isEmpty())
        return nullptr;
    return doedit_frame_create(QString(), p, folder ? QString::fromUtf8(folder) : QString());
}

void frame_open_or_activate(QWidget *frame, const QString &path)
{
    // The cast gives null for a null widget as well as for a window of another kind, and both then
    // take the general way through open_file_hook.
    if (auto *f = qobject_cast<CDoEditor *>(frame))
        f->OpenOrActivateFile(path);
    else
        open_file_hook(path.toUtf8().constData(), "", GUI_DOEDIT_OPEN_ITEM);
}

QWidget *frame_find_view(QWidget *frame, const QString &path)
{
    // When frame is null or no editor frame, f is null and the open views of all frames are
    // searched; otherwise just those of that frame.
    auto *f = qobject_cast<CDoEditor *>(frame);
    // The same file, as a file is found among the open documents: names
    // that differ only in letter case are two files when both exist.
    for (DoEditView *v : DoEditView::OpenViews())
        if ((!f || doedit_frame_of(v) == f) && v->Document() &&
            doedit_path_names_document(v->Document()->PathName(), path))
            return v;
    return nullptr;
}

void frame_view_set_path(QWidget *view, const QString &path)
{
    auto *v = qobject_cast<DoEditView *>(view);
    if (v && v->Document())
        v->Document()->SetPathName(path, true);
}

void frame_drop_files(QWidget *frame, const QStringList &paths)
{
    if (auto *f = qobject_cast<CDoEditor *>(frame))
        f->DropFiles(paths);
}

void recent_add(const char *path)
{
    if (CKrRecentFileList *l = gui_recent_list(GUI_RECENT_DOFILES)) {
        l->Add(QString::fromUtf8(path));
        // Written at once, so the entry does not depend on an orderly end of the program.
        gui_write_recent_lists();
    }
}

void restore_layouts()
{
    for (CDoEditor *f : CDoEditor::Frames())
        f->RestorePaneLayout(true);
}

bool exclude_dot() { return DoEditorSettings::Instance().ExcludeDot != 0; }

// Asks about modified documents across the frames and returns 0 at the first refusal, 1 when there
// was none. It closes nothing itself.
int query_close_all()
{
    for (CDoEditor *f : CDoEditor::Frames())
        for (int i = 0; i < f->ChildCount(); ++i)
            if (DoEditView *v = f->Child(i); v && v->Document() && v->Document()->IsModified()) {
                f->ActivateChild(v);
                if (!v->Document()->AskSaveChanges(true))
                    return 0;
            }
    return 1;
}

// The Review pane's Send to Do-file Editor: a new editor window, and text
// put into its active view at a byte position.
QWidget *review_open_new() { return doedit_frame_create(QString(), QString(), QString()); }

bool review_insert_text(QWidget *frame, int pos, const std::string &text)
{
    auto *f = qobject_cast<CDoEditor *>(frame);
    DoEditView *v = f ? f->ActiveView() : nullptr;
    if (!v)
        return false;
    // Scintilla reads the text up to its first null byte, so anything after such a byte in the
    // string is not inserted. The position counts bytes, and a UTF-8 letter such as é takes two.
    v->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, (unsigned long)pos, text.c_str());
    return true;
}

}  // namespace

void doedit_recent_project_add(const QString &path)
{
    if (CKrRecentFileList *l = gui_recent_list(GUI_RECENT_PROJECTS)) {
        l->Add(path);
        gui_write_recent_lists();
    }
    gui_recent_add_if_kind(path.toUtf8().constData(), 6);
}

namespace {

// Go To Line: the view's own dialog, made once and kept with the view so
// that it opens again where the user left it.
void show_goto_line(DoEditView *view)
{
    if (!view)
        return;
    // The dialog is a direct child of the view, so each view has its own and it is deleted along
    // with the view.
    auto *dlg = view->findChild<CDoEditorGoToLineDlg *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dlg)
        dlg = new CDoEditorGoToLineDlg(view);
    dlg->showForView();
}

}  // namespace

// Fills the tables through which the view, the host, the project manager and the options reach
// this code without linking to it. Until this has run, their requests do not arrive here. An entry
// added here needs its counterpart in doedit_frame_remove.
void doedit_frame_install()
{
    doedit_view_hooks.goto_line = show_goto_line;
    host_doedit_windows().open = open_hook;
    gui_frame_ops.doedit_open_file = open_file_hook;
    gui_frame_ops.doedit_query_close_all = query_close_all;
    proj_frame_hooks.open_or_activate = frame_open_or_activate;
    proj_frame_hooks.find_view = frame_find_view;
    proj_frame_hooks.view_set_path = frame_view_set_path;
    proj_frame_hooks.drop_files = frame_drop_files;
    proj_open_hooks.exclude_dot = exclude_dot;
    doedit_document_hooks.recent_add = recent_add;
    doedit_options_hooks.restore_project_layout = restore_layouts;
    gui_doedit_link.open_new = review_open_new;
    gui_doedit_link.insert_text = review_insert_text;
}

void doedit_frame_remove()
{
    doedit_view_hooks.goto_line = nullptr;
    host_doedit_windows().open = nullptr;
    gui_frame_ops.doedit_open_file = nullptr;
    gui_frame_ops.doedit_query_close_all = nullptr;
    // Assigning a fresh structure resets all members, including ones the install function does not
    // set, while the tables handled one entry at a time keep their other entries.
    proj_frame_hooks = proj_frame_hooks_t{};
    proj_open_hooks.exclude_dot = nullptr;
    doedit_document_hooks.recent_add = nullptr;
    doedit_options_hooks.restore_project_layout = nullptr;
    gui_doedit_link = gui_doedit_link_t{};
}
