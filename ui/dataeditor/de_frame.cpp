// The Data Editor window: its bars, panes, layout, commands, dropped files
// and closing.
#include "ui/dataeditor/de_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QHeaderView>
#include <QTreeView>
#include <QUrl>

#include "include/korva/host/dataclip_types.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/prefs.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_actions.h"
#include "ui/dataeditor/de_entry.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "include/korva/host/quote.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/services/command_ids.h"
#include "ui/services/customize_sheet.h"
#include "ui/services/gui_windows.h"
#include "ui/services/lock_keys.h"
#include "ui/services/modal_windows.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_break_key.h"
#include "ui/shell/gui_command_icons.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_editor.h"

int de_grid_creation_rc = 0;

namespace {

int scale_x(QWidget *w, int px)
{
    const qreal dpi = w->logicalDpiX();
    return (int)(px * dpi / 96.0);
}

const char *const MASKS_DATETIME[] = {"DMYhms", "DMYhm", "DMYh", "DMY", "MDYhms", "MDYhm", "MDYh", "MDY",
                                      "YMDhms", "YMDhm", "YMDh", "YMD", "hms", "hm", "h", nullptr};
const char *const MASKS_DAILY[] = {"DMY", "MDY", "YMD", nullptr};
const char *const MASKS_WEEKLY[] = {"YW", "WY", nullptr};
const char *const MASKS_MONTHLY[] = {"YM", "MY", nullptr};
const char *const MASKS_QUARTERLY[] = {"YQ", "QY", nullptr};
const char *const MASKS_HALFYEARLY[] = {"YH", "HY", nullptr};
const char *const MASKS_YEARLY[] = {"Y", nullptr};
const char *const *const MASK_LISTS[DE_MASK_COUNT] = {MASKS_DATETIME, MASKS_DAILY,      MASKS_WEEKLY, MASKS_MONTHLY,
                                                      MASKS_QUARTERLY, MASKS_HALFYEARLY, MASKS_YEARLY};

QIcon command_icon(QStyle *s, int id)
{
    switch (id) {
    // The commands every window has show the pictures they show everywhere.
    case CMD_DE_FILE_OPEN: return gui_command_icon(GUI_PICTURE_OPEN, s);
    case CMD_DE_FILE_SAVE: return gui_command_icon(GUI_PICTURE_SAVE, s);
    case CMD_DE_FILE_PRINT: return gui_command_icon(GUI_PICTURE_PRINT, s);
    case DATAED_CMD_COPY: return gui_command_icon(GUI_PICTURE_COPY, s);
    case DATAED_CMD_PASTE: return gui_command_icon(GUI_PICTURE_PASTE, s);
    case CMD_DE_EDIT_MODE_ON: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case CMD_DE_BROWSE_MODE_ON: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case CMD_DE_FILTER_OBS: return s->standardIcon(QStyle::SP_FileDialogToParent);
    case CMD_DE_VIEW_VARIABLES: return s->standardIcon(QStyle::SP_DirIcon);
    case CMD_DE_VIEW_PROPERTIES: return s->standardIcon(QStyle::SP_FileIcon);
    case CMD_DE_VIEW_SNAPSHOTS: return s->standardIcon(QStyle::SP_DriveHDIcon);
    case CMD_DE_FILE_NEW: return s->standardIcon(QStyle::SP_FileDialogStart);
    case CMD_DE_VARIABLES_MANAGER: return s->standardIcon(QStyle::SP_FileDialogEnd);
    default: return QIcon();
    }
}

}  // namespace

DeControlEdit::DeControlEdit(QWidget *parent, int limit) : QLineEdit(parent) { setMaxLength(limit); }

CDataEditor::CDataEditor(int mode, int opened_by_command)
    : QMainWindow(nullptr), mode_(mode ? 1 : 0), opened_by_command_(opened_by_command ? 1 : 0)
{
    setObjectName(QStringLiteral("DataEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    gui_break_key_take(this);
}

CDataEditor::~CDataEditor()
{
    delete filter_dlg_;
    filter_dlg_ = nullptr;
    if (view_ && view_->gridWindow()) delete view_->gridWindow();
    dataed_doc_close(&doc_);
}

bool CDataEditor::Create()
{
    // 2.
    BuildStatusBar();
    // 3.
    LoadMenuBar();
    BuildToolbars();
    // 4.
    BuildPanes();
    // 5. The arrangement as built is the default copy; the saved one replaces it.
    CDePrefManager &pm = CDePrefManager::Instance();
    pm.SaveDefaultLayout(this);
    pm.LoadLayout(this);
    SetPaneCaptions();
    ApplyDockingSettings();
    // 6. The tool bars' state.
    QByteArray bars;
    if (pm.GetBinary("CommandBars", &bars) && !bars.isEmpty()) restoreState(bars);
    // 7.
    SetToolbarIcons(standard_);
    SetToolbarIcons(viewbar_);
    // 9. The document, its view and the grid.
    view_ = new CDataView(&doc_, this);
    setCentralWidget(view_);
    const dataed_frame_info info{mode_, opened_by_command_, &dataed_font_block()};
    const int rc = dataed_doc_create_grid(&doc_, &info);
    if (rc != 0 || !doc_.grid) {
        de_grid_creation_rc = rc ? rc : 909;
        return false;
    }
    de_prefs_apply_colours(doc_.grid);
    view_->attachGrid();
    dataed_doc_update_title(&doc_);
    // 10.
    setAcceptDrops(true);
    // The window's shortcuts. Copy, paste and select all stay the grid's
    // and its in-cell editor's own keys.
    const struct {
        QKeySequence keys;
        int id;
    } shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_F), CMD_EDIT_FIND},
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), CMD_DE_PASTE_SPECIAL},
                     {QKeySequence(Qt::Key_F3), CMD_EDIT_FIND_NEXT},
                     {QKeySequence(Qt::CTRL | Qt::Key_O), CMD_DE_FILE_OPEN},
                     {QKeySequence(Qt::CTRL | Qt::Key_P), CMD_DE_FILE_PRINT},
                     {QKeySequence(Qt::CTRL | Qt::Key_S), CMD_DE_FILE_SAVE},
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), CMD_DE_FILE_SAVEAS}};
    for (const auto &k : shortcuts) {
        auto *a = new QAction(this);
        a->setShortcut(k.keys);
        a->setObjectName(QStringLiteral("key%1").arg(k.id));
        const int id = k.id;
        connect(a, &QAction::triggered, this, [this, id] { Command(id); });
        addAction(a);
    }
    // 11 and 12.
    if (vars_) vars_->AttachModel(doc_.grid->colmap->pane);
    RefreshVariablesPane();
    UpdateTitle();
    // The main window's list of windows takes this one in, so that a modal
    // dialog disables it with the others.
    if (gui_main_frame()) main_refresh_window_list();
    PropertiesFromGrid();
    // The status panes follow the grid on idle.
    idle_ = new QTimer(this);
    idle_->setInterval(100);
    connect(idle_, &QTimer::timeout, this, &CDataEditor::UpdateStatusPanes);
    idle_->start();
    // The location and value boxes, the date mask, the length: the cell at
    // the cursor as the grid reports it.
    dataed_cursor_moved(doc_.grid, 0);
    UpdateStatusPanes();
    return true;
}

DataDocument *CDataEditor::ActiveDocument() { return view_ ? &doc_ : nullptr; }

QDockWidget *CDataEditor::Dock(int id) const
{
    return findChild<QDockWidget *>(QStringLiteral("pane%1").arg(id), Qt::FindDirectChildrenOnly);
}

QLabel *CDataEditor::StatusPane(int id) const
{
    switch (id) {
    case 0: return message_;
    case DE_STATUS_BUSY: return busy_running_ ? busy_label_ : nullptr;
    case DE_STATUS_LENGTH: return length_;
    case DE_STATUS_VARS: return vars_pane_;
    case DE_STATUS_OBS: return obs_pane_;
    case DE_STATUS_FILTER: return filter_pane_;
    case DE_STATUS_MODE: return mode_pane_;
    default: return nullptr;
    }
}

void CDataEditor::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("status59393"));
    message_ = new QLabel(gui_text_ui_core("STATUS_READY"), bar);
    message_->setObjectName(QStringLiteral("pane0"));
    bar->addWidget(message_, 1);
    auto pane = [bar](int id) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("pane%1").arg(id));
        l->setContentsMargins(10, 0, 10, 0);
        l->setFrameShape(QFrame::StyledPanel);
        bar->addPermanentWidget(l);
        return l;
    };
    length_ = pane(DE_STATUS_LENGTH);
    length_->hide();
    vars_pane_ = pane(DE_STATUS_VARS);
    obs_pane_ = pane(DE_STATUS_OBS);
    filter_pane_ = pane(DE_STATUS_FILTER);
    filter_pane_->setCursor(Qt::PointingHandCursor);
    filter_pane_->installEventFilter(this);
    mode_pane_ = pane(DE_STATUS_MODE);
    mode_pane_->setCursor(Qt::PointingHandCursor);
    mode_pane_->installEventFilter(this);
    // Then the Caps Lock and Num Lock indicators, greyed while unlit.
    for (const char *ind : {"CAP", "NUM"}) {
        auto *l = new QLabel(QString::fromLatin1(ind), bar);
        l->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(ind)));
        l->setEnabled(false);
        bar->addPermanentWidget(l);
        gui_lock_indicator(l, ind[0] == 'C' ? GUI_LOCK_CAPS : GUI_LOCK_NUM, GUI_LOCK_GREYED);
    }
}

void CDataEditor::LoadMenuBar()
{
    // 8. The Data Editor menu that the main window builds, as this window's
    // own bar: its items come back here, the Data menu's go on reaching the
    // main window.
    menubar_ = new QMenuBar(this);
    menubar_->setObjectName(QStringLiteral("Menu Bar"));
    menubar_->setNativeMenuBar(false);
    setMenuBar(menubar_);
    QPointer<CDataEditor> self(this);
    if (!gui_frame_ops.data_editor_menu || !gui_frame_ops.data_editor_menu(menubar_, [self](int id) {
            if (self) self->Command(id);
        }))
        return;
    if (QMenu *root = menubar_->findChild<QMenu *>(QStringLiteral("dataEditorRoot"), Qt::FindDirectChildrenOnly)) {
        for (QAction *a : root->actions())
            if (QMenu *m = a->menu(); m && m->parent() == root)
                connect(m, &QMenu::aboutToShow, this, [this, m] { UpdateMenu(m); });
    }
}

namespace {

// What is on the clipboard for the paste commands: text, and the private
// block (which only the plain paste takes).
struct clip_state {
    bool text = false, block = false;
};

clip_state clipboard_now()
{
    const QMimeData *md = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    return {md && md->hasText(), md && md->hasFormat(QLatin1String(DATACLIP_MIME))};
}

// The commands that need something to act on: saving, copying and
// filtering a dataset that has variables; pasting into an editor in edit
// mode with text on the clipboard.
bool file_and_clip_command_enabled(const DataGrid *g, int id, clip_state clip)
{
    switch (id) {
    case CMD_DE_FILE_SAVE:
    case CMD_DE_FILE_SAVEAS:
    case CMD_DE_FILTER_OBS:
    case DATAED_CMD_COPY: return g && host_data_var_count() > 0;
    case DATAED_CMD_PASTE: return g && g->edit_mode && clip.text;
    case CMD_DE_PASTE_SPECIAL: return g && g->edit_mode && clip.text && !clip.block;
    default: return true;
    }
}

bool has_enable_rule(int id)
{
    return id == CMD_DE_FILE_SAVE || id == CMD_DE_FILE_SAVEAS || id == CMD_DE_FILTER_OBS || id == DATAED_CMD_COPY ||
           id == DATAED_CMD_PASTE || id == CMD_DE_PASTE_SPECIAL;
}

}  // namespace

void CDataEditor::UpdateToolbarCommands()
{
    const DataGrid *g = gui_data_editor_grid(this);
    if (!standard_) return;
    // The clipboard is asked when it changes, not at every idle round (on
    // X asking it is a round trip to the clipboard's owner).
    static clip_state clip;
    static bool watching = false;
    if (!watching && QApplication::clipboard()) {
        watching = true;
        clip = clipboard_now();
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [] { clip = clipboard_now(); });
    }
    for (QAction *a : standard_->actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (ok && has_enable_rule(id)) a->setEnabled(file_and_clip_command_enabled(g, id, clip));
        else if (ok && id == CMD_DE_FILE_PRINT && view_) a->setEnabled(view_->printAction()->isEnabled());
        else if (ok && (id == CMD_DE_EDIT_MODE_ON || id == CMD_DE_BROWSE_MODE_ON)) {
            // The button of the mode the editor is in shows pressed; while
            // the grid is busy both keep what they showed.
            a->setCheckable(true);
            if (g) a->setChecked((id == CMD_DE_EDIT_MODE_ON) == (mode_ == 1));
        }
    }
}

void CDataEditor::UpdateMenu(QMenu *menu)
{
    // The actions on the selection greyed by their tests; the others as
    // the grid allows.
    DataGrid *g = gui_data_editor_grid(this);
    const bool ready = g && !g->cmd_pending;
    const bool edit = ready && g->edit_mode;
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu()) {
            if (sub->parent() == menu) UpdateMenu(sub);
            continue;
        }
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (!ok || id == 0 || a->property("manual_update").toBool()) continue;
        switch (id) {
        case CMD_DE_REPLACE: a->setEnabled(ready && gui_data_editor_can_replace()); break;
        case CMD_DE_SORT: a->setEnabled(ready && gui_data_editor_can_sort()); break;
        case CMD_DE_KEEP_SELECTED: a->setEnabled(ready && gui_data_editor_can_keep()); break;
        case CMD_DE_DROP_SELECTED: a->setEnabled(ready && gui_data_editor_can_drop()); break;
        case CMD_DE_DESTRING: a->setEnabled(ready && gui_data_editor_can_destring()); break;
        case CMD_DE_TOSTRING: a->setEnabled(ready && gui_data_editor_can_tostring()); break;
        case CMD_DE_ENCODE: a->setEnabled(ready && gui_data_editor_can_encode()); break;
        case CMD_DE_DECODE: a->setEnabled(ready && gui_data_editor_can_decode()); break;
        case CMD_DE_GENERATE_ADD:
        case CMD_DE_GENERATE_INSERT: a->setEnabled(edit && gui_data_editor_can_generate()); break;
        case CMD_DE_INSOBS_ADD:
        case CMD_DE_INSOBS_INSERT: a->setEnabled(edit && gui_data_editor_can_insert_obs()); break;
        case CMD_DE_EDIT_MODE:
            a->setEnabled(ready);
            a->setCheckable(true);
            a->setChecked(mode_ == 1);
            break;
        case CMD_DE_FILE_NEW: a->setEnabled(edit); break;
        // Hiding value labels shows its state; while the grid is busy the
        // item keeps the state it had.
        case CMD_DE_HIDE_VALUELABELS:
            a->setCheckable(true);
            if (ready) a->setChecked(g->show_labels == 0);
            break;
        // Hiding or keeping columns wants whole columns selected; showing
        // all again wants something filtered.
        case CMD_DE_HIDE_SELECTED_VARS:
        case CMD_DE_SHOW_ONLY_SELECTED: a->setEnabled(ready && dataed_sel_col_count(g, 0) > 0); break;
        case CMD_DE_UNFILTER:
            if (ready) a->setEnabled(g->obs_filtered || g->vars_filtered);
            break;
        // The view's own print commands know whether there is anything
        // to print (a column shown).
        case CMD_DE_FILE_PRINT:
            if (view_) {
                view_->updateCommands();
                a->setEnabled(view_->printAction()->isEnabled());
            }
            break;
        case CMD_DE_FILE_PRINT_PREVIEW:
            if (view_) {
                view_->updateCommands();
                a->setEnabled(view_->previewAction()->isEnabled());
            }
            break;
        default:
            if (has_enable_rule(id)) a->setEnabled(file_and_clip_command_enabled(g, id, clipboard_now()));
            break;
        }
    }
}

void CDataEditor::BuildToolbars()
{
    auto add = [this](QToolBar *bar, int id, const char *tip_key, const char *kind) {
        QAction *a = bar->addAction(QString());
        a->setData(id);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        a->setToolTip(std::string(kind) == "menu" ? gui_text_menu(tip_key) : gui_text_ui_core(tip_key));
        connect(a, &QAction::triggered, this, [this, id] { Command(id); });
        return a;
    };
    standard_ = addToolBar(QStringLiteral("Standard"));
    standard_->setObjectName(QStringLiteral("Standard"));
    add(standard_, CMD_DE_FILE_OPEN, "FILE_OPEN", "menu");
    add(standard_, CMD_DE_FILE_SAVE, "FILE_SAVE", "menu");
    add(standard_, CMD_DE_FILE_PRINT, "FILE_PRINT", "menu");
    standard_->addSeparator();
    add(standard_, DATAED_CMD_COPY, "EDIT_COPY", "menu");
    add(standard_, DATAED_CMD_PASTE, "EDIT_PASTE", "menu");
    standard_->addSeparator();
    add(standard_, CMD_DE_EDIT_MODE_ON, "DATA_EDITOR_STATUS_MODE_EDIT", "ui_core");
    add(standard_, CMD_DE_BROWSE_MODE_ON, "DATA_EDITOR_STATUS_MODE_BROWSE", "ui_core");
    standard_->addSeparator();
    add(standard_, CMD_DE_FILTER_OBS, "TOOLS_FILTER_OBSERVATIONS", "menu");

    viewbar_ = addToolBar(QStringLiteral("View"));
    viewbar_->setObjectName(QStringLiteral("View"));
    add(viewbar_, CMD_DE_VIEW_VARIABLES, "DATA_EDITOR_TB_VARIABLES", "ui_core");
    add(viewbar_, CMD_DE_VIEW_PROPERTIES, "DATA_EDITOR_TB_PROPERTIES", "ui_core");
    add(viewbar_, CMD_DE_VIEW_SNAPSHOTS, "DATA_EDITOR_TB_SNAPSHOT", "ui_core");
    for (QAction *a : viewbar_->actions()) a->setText(a->toolTip());

    addToolBarBreak();
    databar_ = addToolBar(QStringLiteral("Data"));
    databar_->setObjectName(QStringLiteral("Data"));
    location_ = new DeControlEditLoc(databar_);
    location_->setObjectName(QStringLiteral("edit33180"));
    location_->setFixedWidth(scale_x(this, 240));
    location_->setToolTip(gui_text_ui_core("DATA_EDITOR_TB_LOCATION"));
    databar_->addWidget(location_);
    connect(location_, &QLineEdit::returnPressed, this, [this] { Command(DE_CMD_LOCATION); });
    spacer_ = new QLabel(databar_);
    spacer_->setFixedWidth(scale_x(this, 7));
    databar_->addWidget(spacer_);
    value_ = new DeControlEdit(databar_);
    value_->setObjectName(QStringLiteral("edit33182"));
    value_->setToolTip(gui_text_ui_core("DATA_EDITOR_TB_VALUE"));
    value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    databar_->addWidget(value_);
    connect(value_, &QLineEdit::returnPressed, this, [this] { Command(DE_CMD_VALUE); });
    connect(value_, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!value_noedit_) dataed_value_typed(gui_data_editor_grid(this), t);
    });
    for (int i = 0; i < DE_MASK_COUNT; ++i) {
        auto *c = new QComboBox(databar_);
        c->setObjectName(QStringLiteral("mask33181_%1").arg(i));
        c->setEditable(true);
        for (const char *const *m = MASK_LISTS[i]; *m; ++m) c->addItem(QString::fromLatin1(*m));
        c->setCurrentIndex(0);
        c->setFixedWidth(scale_x(this, 80));
        QAction *a = databar_->addWidget(c);
        a->setObjectName(QStringLiteral("maskitem%1").arg(i));
        a->setVisible(false);
        masks_[i] = c;
        mask_items_[i] = a;
    }
}

void CDataEditor::SetToolbarIcons(QToolBar *bar)
{
    if (!bar) return;
    int w = (int)(16 * logicalDpiX() / 96.0), h = (int)(16 * logicalDpiY() / 96.0);
    // The Standard and View bars follow the main window's large icons.
    if ((bar == standard_ || bar == viewbar_) && main_toolbar_large_icons()) {
        w = (int)(w * 1.5);
        h = (int)(h * 1.5);
    }
    bar->setIconSize(QSize(w, h));
    for (QAction *a : bar->actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (ok) a->setIcon(command_icon(style(), id));
    }
}

QDockWidget *CDataEditor::MakePane(int id)
{
    QWidget *w = nullptr;
    QString caption;
    switch (id) {
    case DE_PANE_SNAPSHOTS:
        if (!snapshots_) snapshots_ = new CSnapshotPane(this);
        w = snapshots_;
        caption = gui_text_ui_core("LBL_WINDOW_SNAPSHOT");
        break;
    case DE_PANE_VARIABLES:
        if (!vars_) {
            vars_ = new CDataVarViewPane(this);
            if (doc_.grid && !doc_.grid->creating) vars_->AttachModel(doc_.grid->colmap->pane);
        }
        w = vars_;
        caption = gui_text_ui_core("LBL_WINDOW_VARIABLES");
        break;
    case DE_PANE_PROPERTIES:
        if (!props_) props_ = new CDePropertyPane(this);
        w = props_;
        caption = gui_text_ui_core("LBL_WINDOW_PROPERTIES");
        break;
    default: return nullptr;
    }
    return de_dock_pane(this, w, id, caption, Qt::RightDockWidgetArea);
}

void CDataEditor::BuildPanes()
{
    QDockWidget *v = MakePane(DE_PANE_VARIABLES);
    QDockWidget *s = MakePane(DE_PANE_SNAPSHOTS);
    QDockWidget *p = MakePane(DE_PANE_PROPERTIES);
    if (v) {
        v->resize(scale_x(this, 230), 297);
        resizeDocks({v}, {scale_x(this, 230)}, Qt::Horizontal);
    }
    // Properties below Variables first: a pane split from one in a tab
    // group would join the group instead.
    if (v && p) {
        splitDockWidget(v, p, Qt::Vertical);
        resizeDocks({v, p}, {297, 265}, Qt::Vertical);
    }
    if (v && s) {
        tabifyDockWidget(v, s);
        v->raise();
    }
}

void CDataEditor::ApplyDockingSettings()
{
    // Guides and the animated preview follow "dockingguides"; with
    // "dockable" off a pane docks nowhere else, nor into another's tabs.
    DockOptions o = dockOptions();
    o.setFlag(QMainWindow::AnimatedDocks, host_pref_docking_guides() && host_pref_dockable());
    setDockOptions(o);
    for (int id : {DE_PANE_SNAPSHOTS, DE_PANE_VARIABLES, DE_PANE_PROPERTIES})
        if (QDockWidget *d = Dock(id)) d->setAllowedAreas(host_pref_dockable() ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
}

void CDataEditor::SetPaneCaptions()
{
    if (QDockWidget *d = Dock(DE_PANE_VARIABLES)) d->setWindowTitle(gui_text_ui_core("LBL_WINDOW_VARIABLES"));
    if (QDockWidget *d = Dock(DE_PANE_SNAPSHOTS)) d->setWindowTitle(gui_text_ui_core("LBL_WINDOW_SNAPSHOT"));
    if (QDockWidget *d = Dock(DE_PANE_PROPERTIES)) d->setWindowTitle(gui_text_ui_core("LBL_WINDOW_PROPERTIES"));
}

namespace {

void show_pane(CDataEditor *f, QDockWidget *d)
{
    d->show();
    d->raise();
    if (d->widget()) d->widget()->setFocus();
    (void)f;
}

}  // namespace

void CDataEditor::ShowSnapshotsPane()
{
    QDockWidget *d = Dock(DE_PANE_SNAPSHOTS);
    if (!d) return;
    if (d->isHidden()) {
        // Closed by the user: back at the left, 255 by 350.
        removeDockWidget(d);
        addDockWidget(Qt::LeftDockWidgetArea, d);
        d->setFloating(false);
        resizeDocks({d}, {255}, Qt::Horizontal);
        resizeDocks({d}, {350}, Qt::Vertical);
    }
    show_pane(this, d);
}

void CDataEditor::ShowVariablesPane()
{
    if (QDockWidget *d = Dock(DE_PANE_VARIABLES)) {
        if (d->isHidden()) {
            removeDockWidget(d);
            addDockWidget(Qt::RightDockWidgetArea, d);
            resizeDocks({d}, {255}, Qt::Horizontal);
        }
        show_pane(this, d);
    }
}

void CDataEditor::ShowPropertiesPane()
{
    if (QDockWidget *d = Dock(DE_PANE_PROPERTIES)) {
        if (d->isHidden()) {
            removeDockWidget(d);
            addDockWidget(Qt::RightDockWidgetArea, d);
            resizeDocks({d}, {255}, Qt::Horizontal);
        }
        show_pane(this, d);
    }
}

void CDataEditor::ReloadLayout()
{
    CDePrefManager &pm = CDePrefManager::Instance();
    if (snapshots_ && snapshots_->list()) {
        QHeaderView *h = snapshots_->list()->header();
        if (!pm.LoadReportState(h, CDePrefManager::SNAPSHOT_STATE))
            pm.LoadReportDefaults(h, CDePrefManager::SNAPSHOT_DEFAULTS);
        snapshots_->list()->viewport()->update();
    }
    if (vars_) vars_->LoadPrefs(&pm);
    if (props_) props_->LoadState(&pm);
    if (!pm.LoadLayout(this)) pm.LoadDefaultLayout(this);
    SetPaneCaptions();
}

void CDataEditor::ShowFilterDialog() { de_show_filter_dialog(this, &filter_dlg_); }

void CDataEditor::Command(int id)
{
    DataGrid *g = gui_data_editor_grid(this);
    GridFrameWidget *gw = view_ ? view_->gridWindow() : nullptr;
    auto grid_command = [gw, g](int cmd) {
        if (gw && g) gw->command(cmd);
    };
    // Every command but showing a pane or the find bar, entering the value
    // box and searching (whose search settles it itself) may move the
    // cursor or change the data: a typed change not yet entered first.
    const bool keeps_edit = id == DE_PANE_SNAPSHOTS || id == DE_PANE_VARIABLES || id == DE_PANE_PROPERTIES ||
                            id == DE_CMD_VALUE || id == CMD_EDIT_FIND || id == CMD_EDIT_FIND_NEXT;
    if (has_enable_rule(id) && !file_and_clip_command_enabled(g, id, clipboard_now())) return;
    if (!keeps_edit && g && !dataed_settle_edit(g)) return;
    if (id >= DE_CMD_FORWARD_FIRST && id <= DE_CMD_FORWARD_LAST) {
        gui_main_command(id);
        return;
    }
    if (id >= DE_CMD_RECENT_FIRST && id <= DE_CMD_RECENT_LAST) {
        gui_open_recent_dataset(id);
        return;
    }
    switch (id) {
    case DE_PANE_SNAPSHOTS: ShowSnapshotsPane(); break;
    case DE_PANE_VARIABLES: ShowVariablesPane(); break;
    case DE_PANE_PROPERTIES: ShowPropertiesPane(); break;
    case DE_STATUS_MODE:
    case CMD_DE_EDIT_MODE: ToggleMode(); break;
    case CMD_DE_BROWSE_MODE_ON:
        if (mode_ == 1) ToggleMode();
        break;
    case CMD_DE_EDIT_MODE_ON:
        if (mode_ == 0) ToggleMode();
        break;
    case DE_STATUS_FILTER:
    case CMD_DE_FILTER_OBS: ShowFilterDialog(); break;
    case DE_CMD_CLOSE: close(); break;
    case DE_CMD_CUSTOMIZE:
        // The sheet over this window's menus; then the bar again from the
        // main window's Data Editor menu.
        if (gui_customize_frame(this, menubar_->actions()) == 0) {
            delete menubar_;
            LoadMenuBar();
        }
        break;
    case DE_CMD_LOCATION:
        if (g) {
            dataed_doc_location_jump(&doc_, location_->text().toUtf8().constData());
            PropertiesFromGrid();
        }
        break;
    case DE_CMD_VALUE:
        if (g && g->edit_mode && !value_noedit_) {
            const QByteArray text = value_->text().toUtf8();
            // A NUL (pasted) would end the text the grid gets there: the
            // cell would take only what comes before it.
            if (text.contains('\0')) {
                gui_unquotable_text_box(this, text.toStdString());
                // Refused as an edit of the cell typed there would be: the
                // cell is no longer edited (the box keeps the text).
                if (DataGrid *now = gui_data_editor_grid(this)) dataed_set_editing(now, 0);
            } else
                g->ep.enter(g, text.constData());
        }
        break;
    case CMD_DE_FILE_NEW: dataed_doc_file_new(&doc_); break;
    // Open is the main window's, whose chooser also serves here (over the
    // window it was asked from). Saving asks over this window, and the save
    // it sends is a command of this window's own: its failure is reported
    // here.
    case CMD_DE_FILE_OPEN: gui_main_command(CMD_FILE_OPEN); break;
    case CMD_DE_FILE_SAVE:
        if (save_as_prompt(this, nullptr)) gui_data_editor_mark_pending();
        break;
    case CMD_DE_FILE_SAVEAS:
        if (file_save_dialog(this, nullptr)) gui_data_editor_mark_pending();
        break;
    case CMD_DE_VARIABLES_MANAGER: gui_varmgr_open(); break;
    case CMD_DE_HIDE_VALUELABELS: dataed_doc_toggle_labels(&doc_); break;
    case CMD_DE_FILE_PRINT:
    case CMD_DE_FILE_PRINT_PREVIEW:
        if (view_) view_->command(id);
        break;
    case CMD_EDIT_FIND:
        if (view_ && g) view_->showFind();
        break;
    case CMD_EDIT_FIND_NEXT:
        if (view_ && g) view_->showFindAndSearch(1);
        break;
    case CMD_DE_PREFERENCES: grid_command(DATAED_CMD_PREFERENCES); break;
    case CMD_DE_MANAGE_VALUELABELS: grid_command(DATAED_CMD_MANAGE_LABELS); break;
    case DATAED_CMD_COPY:
    case DATAED_CMD_PASTE:
    case CMD_DE_PASTE_SPECIAL:
    case DATAED_CMD_SELECT_ALL:
    case CMD_DE_GENERATE_ADD:
    case CMD_DE_GENERATE_INSERT:
    case CMD_DE_INSOBS_ADD:
    case CMD_DE_INSOBS_INSERT:
    case CMD_DE_REPLACE:
    case CMD_DE_SORT:
    case CMD_DE_KEEP_SELECTED:
    case CMD_DE_DROP_SELECTED:
    case CMD_DE_DESTRING:
    case CMD_DE_TOSTRING:
    case CMD_DE_ENCODE:
    case CMD_DE_DECODE:
    case CMD_DE_UNFILTER:
    case CMD_DE_HIDE_SELECTED_VARS:
    case CMD_DE_SHOW_ONLY_SELECTED: grid_command(id); break;
    default: gui_main_command(id); break;
    }
}

void CDataEditor::DropFiles(const QStringList &paths)
{
    for (const QString &p : paths) {
        if (!p.endsWith(QLatin1String(".dta"), Qt::CaseInsensitive)) continue;
        if (QFileInfo(p).isDir()) continue;
        // use reads its line once: any name a string token holds goes in,
        // one that none holds is refused with its box.
        std::string quoted;
        if (host_quote_text(p.toUtf8().toStdString(), quoted) != 0) {
            gui_unquotable_text_box(this, p.toUtf8().toStdString());
            continue;
        }
        gui_submit_command("use " + quoted, true);
    }
}

void CDataEditor::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CDataEditor::dropEvent(QDropEvent *e)
{
    QStringList paths;
    for (const QUrl &u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    DropFiles(paths);
    e->acceptProposedAction();
}

void CDataEditor::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || isActiveWindow()) return;
    // Another window of the program taking over (the main window's Command
    // window, a do-file editor, a Viewer) may run commands on the data
    // under a typed change: it is settled first. A window this one owns
    // (its questions and dialogs), a modal box that comes up meanwhile
    // (one this window's own work raised: the question would come inside
    // it) and another program's window leave it as it is; the new active
    // window is known once the change is done.
    QPointer<CDataEditor> self(this);
    QTimer::singleShot(0, this, [self] {
        QWidget *now = QApplication::activeWindow();
        if (!self || !now || now == self || self->isActiveWindow() || QApplication::activeModalWidget()) return;
        for (QWidget *w = now; w; w = w->parentWidget())
            if (w == self) return;
        if (DataGrid *g = gui_data_editor_grid(self)) dataed_settle_edit(g);
    });
}

QMenu *CDataEditor::createPopupMenu()
{
    QMenu *m = QMainWindow::createPopupMenu();
    if (!m) m = new QMenu(this);
    QPointer<CDataEditor> self(this);
    gui_bars_menu_add_customize(m, this, [self] {
        if (self) self->Command(DE_CMD_CUSTOMIZE);
    });
    return m;
}

bool CDataEditor::eventFilter(QObject *watched, QEvent *e)
{
    // A click on the mode or the filter pane runs the pane's command.
    if (e->type() == QEvent::MouseButtonRelease && (watched == mode_pane_ || watched == filter_pane_)) {
        Command(watched == mode_pane_ ? DE_STATUS_MODE : DE_STATUS_FILTER);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void CDataEditor::closeEvent(QCloseEvent *e)
{
    // A disabled frame (a command running, a modal window up) takes no
    // input, the window manager's close box included.
    if (e->spontaneous() && !isEnabled()) {
        e->ignore();
        return;
    }
    // A typed change goes with the window only on the user's word.
    if (DataGrid *g = gui_data_editor_grid(this); g && !dataed_settle_edit(g)) {
        e->ignore();
        return;
    }
    CDePrefManager::Instance().Save();
    setProperty("de_closing", true);
    e->accept();
}
