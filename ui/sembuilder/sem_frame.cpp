// The SEM Builder frame: window, bars, menus, zoom, busy display, dropped
// files and closing.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/graph.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/texts.h"

#include "ui/sembuilder/sem_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMovie>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <string>

#include "ui/sembuilder/sem_busy_movie.h"
#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_prefs.h"
#include "ui/sembuilder/sem_property_pane.h"
#include "ui/sembuilder/sem_tools.h"
#include "ui/sembuilder/sem_view.h"
#include "ui/services/customize_sheet.h"
#include "ui/services/lock_keys.h"
#include "ui/shell/gui_command_icons.h"

// The frame's constructor calls this once, after the bars, the dock and the layout are in place,
// so the hook finds a finished Context Bar. While it is null the constructor skips the call.
void (*sem_context_bar_clear_hook)(SemBuilderFrame *frame) = nullptr;

namespace {

// Frames in the order they were made; the constructor appends and the destructor removes. The
// pointers do not own the frames, and the first entry is the one gui_find_sem_builder returns.
std::vector<SemBuilderFrame *> live_frames;
// One flag for the whole program, not one per frame. Setting it only stores the value: no command
// is refreshed until the next UpdateCommands.
bool kernel_running = false;

// A menu item: its "menu" key and command; a null key is a separator; a
// command of 0 opens the pop-up of the items that follow it up to its end
// marker (a null key with command -1).
struct menu_item {
    const char *key;
    int id;
};
// Has the same id as a pop-up's opening row; only the null key tells them apart. BuildMenus
// therefore tests the key before it tests for id 0.
constexpr menu_item SEP{nullptr, 0};
constexpr menu_item END{nullptr, -1};

// BuildMenus reads this from top to bottom, so nesting is given by order alone. Each row with
// command 0 needs its own END: the two ENDs in a row after the "other" estimation items close
// first that pop-up and then the Estimation menu. With one too few, the next top-level menu would
// land inside the one left open. Rows with the same command share one action, which keeps the text
// of the first.
const menu_item MENUS[] = {
    {"FILE", 0},
    {"FILE_NEW_M", SEM_CMD_NEW}, {"FILE_OPEN_M", SEM_CMD_OPEN}, SEP, {"FILE_SAVE", SEM_CMD_SAVE},
    {"FILE_SAVEAS", SEM_CMD_SAVE_AS}, SEP, {"FILE_PRINT", SEM_CMD_PRINT}, SEP,
    {"FILE_RECENT_FILES", SEM_CMD_RECENT}, SEP, {"FILE_EXIT", SEM_CMD_EXIT},
    END,
    {"EDIT", 0},
    {"EDIT_UNDO", SEM_CMD_UNDO}, {"EDIT_REDO", SEM_CMD_REDO}, SEP, {"EDIT_SELECT_ALL", SEM_CMD_SELECT_ALL}, SEP,
    {"EDIT_COPY_DIAGRAM", SEM_CMD_COPY}, {"EDIT_RENAME", SEM_CMD_RENAME}, SEP,
    {"EDIT_CLONE_DIAGRAM", SEM_CMD_CLONE},
    END,
    {"OBJECT", 0},
    {"OBJECT_PROPERTIES", SEM_CMD_PROPERTIES},
    {"OBJECT_ALIGN_M", 0},
    {"OBJECT_ALIGN_HORIZONTALTOP", SEM_CMD_ALIGN_HORIZONTALTOP}, {"OBJECT_ALIGN_HORIZONTALCENTER", SEM_CMD_ALIGN_HORIZONTALCENTER},
    {"OBJECT_ALIGN_HORIZONTALBOTTOM", SEM_CMD_ALIGN_HORIZONTALBOTTOM}, SEP, {"OBJECT_ALIGN_VERTICALLEFT", SEM_CMD_ALIGN_VERTICALLEFT},
    {"OBJECT_ALIGN_VERTICALCENTER", SEM_CMD_ALIGN_VERTICALCENTER}, {"OBJECT_ALIGN_VERTICALRIGHT", SEM_CMD_ALIGN_VERTICALRIGHT},
    END,
    {"OBJECT_DESELECTOBJECT", SEM_CMD_DESELECT}, SEP, {"OBJECT_DELETE", SEM_CMD_DELETE},
    END,
    {"SEMBUILDER_ESTIMATION", 0},
    {"SEMBUILDER_ESTIMATION_ESTIMATE", SEM_CMD_ESTIMATE},
    {"SEMBUILDER_ESTIMATION_CLEARESTIMATES", SEM_CMD_CLEAR_ESTIMATES}, SEP,
    {"SEMBUILDER_ESTIMATION_TESTCIS_M", 0},
    {"SEMBUILDER_ESTIMATION_TESTCIS_MODIFICATION_INDICES", SEM_CMD_TESTCIS_MODIFICATION_INDICES},
    {"SEMBUILDER_ESTIMATION_TESTCIS_SCORES_LINEAR_CONSTRAINTS", SEM_CMD_TESTCIS_SCORES_LINEAR_CONSTRAINTS},
    {"SEMBUILDER_ESTIMATION_TESTCIS_EQUATION", SEM_CMD_TESTCIS_EQUATION},
    {"SEMBUILDER_ESTIMATION_TESTCIS_DIRECT_INDIRECT_EFFECTS", SEM_CMD_TESTCIS_DIRECT_INDIRECT_EFFECTS},
    {"SEMBUILDER_ESTIMATION_TESTCIS_STANDARDIZED_PARAMETERS", SEM_CMD_TESTCIS_STANDARDIZED_PARAMETERS}, SEP,
    {"SEMBUILDER_ESTIMATION_TESTCIS_LIKELIHOOD", SEM_CMD_TESTCIS_LIKELIHOOD}, SEP,
    {"SEMBUILDER_ESTIMATION_TESTCIS_WALD_LINEAR_HYPOTHESES", SEM_CMD_TESTCIS_WALD_LINEAR_HYPOTHESES},
    {"SEMBUILDER_ESTIMATION_TESTCIS_LINEAR_COMBINATION_PARAMETERS", SEM_CMD_TESTCIS_LINEAR_COMBINATION_PARAMETERS}, SEP,
    {"SEMBUILDER_ESTIMATION_TESTCIS_WALD_NONLINEAR_HYPOTHESES", SEM_CMD_TESTCIS_WALD_NONLINEAR_HYPOTHESES},
    {"SEMBUILDER_ESTIMATION_TESTCIS_NONLINEAR_COMBINATION_PARAMETERS", SEM_CMD_TESTCIS_NONLINEAR_COMBINATION_PARAMETERS},
    END,
    {"SEMBUILDER_ESTIMATION_GOODNESSFIT_M", 0},
    {"SEMBUILDER_ESTIMATION_GOODNESSFIT_OVERALL_GOODNESS_FIT", SEM_CMD_GOODNESSFIT_OVERALL_GOODNESS_FIT},
    {"SEMBUILDER_ESTIMATION_GOODNESSFIT_EQUATION", SEM_CMD_GOODNESSFIT_EQUATION},
    {"SEMBUILDER_ESTIMATION_GOODNESSFIT_MATRICES_RESIDUALS", SEM_CMD_GOODNESSFIT_MATRICES_RESIDUALS},
    {"SEMBUILDER_ESTIMATION_GOODNESSFIT_INFORMATION_CRITERION", SEM_CMD_GOODNESSFIT_INFORMATION_CRITERION},
    END,
    {"SEMBUILDER_ESTIMATION_GROUPSTATISTICS_M", 0},
    {"SEMBUILDER_ESTIMATION_GROUPSTATISTICS_GROUP", SEM_CMD_GROUPSTATISTICS_GROUP},
    {"SEMBUILDER_ESTIMATION_GROUPSTATISTICS_TEST_INVARIANCE_PARAMETERS", SEM_CMD_GROUPSTATISTICS_TEST_INVARIANCE_PARAMETERS},
    END,
    {"SEMBUILDER_ESTIMATION_PRDICTIONS_M", 0},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_OBSERVED_ENDOGENOUS", SEM_CMD_PREDICTIONS_OBSERVED_ENDOGENOUS},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_LATENT_ENDOGENOUS", SEM_CMD_PREDICTIONS_LATENT_ENDOGENOUS},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_FACTOR_SCORES", SEM_CMD_PREDICTIONS_FACTOR_SCORES},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_EQUATION", SEM_CMD_PREDICTIONS_EQUATION}, SEP,
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_GENERALIZEDRESPONSE_MEAN", SEM_CMD_PREDICTIONS_GENERALIZEDRESPONSE_MEAN},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_GENERALIZEDRESPONSE_LINEAR", SEM_CMD_PREDICTIONS_GENERALIZEDRESPONSE_LINEAR},
    {"SEMBUILDER_ESTIMATION_PREDICTIONS_EMPIRICALBAYES", SEM_CMD_PREDICTIONS_EMPIRICALBAYES},
    END,
    {"SEMBUILDER_ESTIMATION_OTHER_M", 0},
    {"SEMBUILDER_ESTIMATION_OTHER_REPORT_MODEL_FRAMEWORK", SEM_CMD_OTHER_REPORT_MODEL_FRAMEWORK},
    {"SEMBUILDER_ESTIMATION_OTHER_ASSESSSTABILITY_NONRECURSIVE_SYSTEMS", SEM_CMD_OTHER_ASSESSSTABILITY_NONRECURSIVE_SYSTEMS},
    {"SEMBUILDER_ESTIMATION_OTHER_ESTIMATION", SEM_CMD_OTHER_ESTIMATION},
    {"SEMBUILDER_ESTIMATION_OTHER_VARIANCE", SEM_CMD_OTHER_VARIANCE}, SEP,
    {"SEMBUILDER_ESTIMATION_OTHER_REPORTEXPONENTIATEDCOEFFICIENTS", SEM_CMD_OTHER_REPORTEXPONENTIATEDCOEFFICIENTS},
    END,
    END,
    {"SEMBUILDER_SETTINGS", 0},
    {"SEMBUILDER_SETTINGS_AUTOMATION", SEM_CMD_SETTINGS_AUTOMATION}, SEP,
    {"SEMBUILDER_SETTINGS_VARIABLES_M", 0},
    {"SEMBUILDER_SETTINGS_VARIABLES", SEM_CMD_SETTINGS_VARIABLES}, SEP,
    {"SEMBUILDER_SETTINGS_LATENT", SEM_CMD_SETTINGS_LATENT}, {"SEMBUILDER_SETTINGS_LATENTSTANDARD", SEM_CMD_SETTINGS_LATENTSTANDARD},
    {"SEMBUILDER_SETTINGS_LATENTMULTILEVEL", SEM_CMD_SETTINGS_LATENTMULTILEVEL}, {"SEMBUILDER_SETTINGS_LATENTSTANDARDEXOGENOUS", SEM_CMD_SETTINGS_LATENTSTANDARDEXOGENOUS},
    {"SEMBUILDER_SETTINGS_LATENTSTANDARDENDOGENOUS", SEM_CMD_SETTINGS_LATENTSTANDARDENDOGENOUS}, {"SEMBUILDER_SETTINGS_LATENTMULTILEVELEXOGENOUS", SEM_CMD_SETTINGS_LATENTMULTILEVELEXOGENOUS},
    {"SEMBUILDER_SETTINGS_LATENTMULTILEVELENDOGENOUS", SEM_CMD_SETTINGS_LATENTMULTILEVELENDOGENOUS}, SEP,
    {"SEMBUILDER_SETTINGS_OBSERVED", SEM_CMD_SETTINGS_OBSERVED}, {"SEMBUILDER_SETTINGS_OBSERVEDLINEAR", SEM_CMD_SETTINGS_OBSERVEDLINEAR},
    {"SEMBUILDER_SETTINGS_OBSERVEDGENERALIZED", SEM_CMD_SETTINGS_OBSERVEDGENERALIZED}, {"SEMBUILDER_SETTINGS_OBSERVEDLINEAREXOGENOUS", SEM_CMD_SETTINGS_OBSERVEDLINEAREXOGENOUS},
    {"SEMBUILDER_SETTINGS_OBSERVEDLINEARENDOGENOUS", SEM_CMD_SETTINGS_OBSERVEDLINEARENDOGENOUS}, SEP,
    {"SEMBUILDER_SETTINGS_ERROR", SEM_CMD_SETTINGS_ERROR}, {"SEMBUILDER_SETTINGS_LATENT_ERROR", SEM_CMD_SETTINGS_LATENT_ERROR},
    {"SEMBUILDER_SETTINGS_OBSERVED_ERROR", SEM_CMD_SETTINGS_OBSERVED_ERROR},
    END,
    {"SEMBUILDER_SETTINGS_CONNECTIONS_M", 0},
    {"SEMBUILDER_SETTINGS_CONNECTIONS", SEM_CMD_SETTINGS_CONNECTIONS}, {"SEMBUILDER_SETTINGS_PATHS", SEM_CMD_SETTINGS_PATHS},
    {"SEMBUILDER_SETTINGS_COVARIANCES", SEM_CMD_SETTINGS_COVARIANCES}, {"SEMBUILDER_SETTINGS_ERROR_PATHS", SEM_CMD_SETTINGS_ERROR_PATHS},
    END,
    {"SEMBUILDER_SETTINGS_TEXT", SEM_CMD_SETTINGS_TEXT}, {"SEMBUILDER_SETTINGS_AREA", SEM_CMD_SETTINGS_AREA}, SEP,
    {"SEMBUILDER_SETTINGS_SETTINGSDEFAULTS", SEM_CMD_SETTINGS_SETTINGSDEFAULTS},
    END,
    {"VIEW", 0},
    {"VIEW_ZOOM_IN", SEM_CMD_ZOOM_IN}, {"VIEW_ZOOM_OUT", SEM_CMD_ZOOM_OUT}, {"VIEW_ZOOM_FIT", SEM_CMD_ZOOM_FIT}, SEP,
    {"SEMBUILDER_VIEW_ADJUST_WORKSPACE", SEM_CMD_WORKSPACE}, {"SEMBUILDER_VIEW_SHOW_GRID", SEM_CMD_SHOW_GRID}, SEP,
    {"SEMBUILDER_VIEW_PROPERTY_SHEET", SEM_CMD_PROPERTY_SHEET}, {"SEMBUILDER_VIEW_SHOWESTIMATES", SEM_CMD_VIEW_SHOWESTIMATES},
    {"SEMBUILDER_VIEW_STANDARDIZED", SEM_CMD_VIEW_STANDARDIZED}, {"SEMBUILDER_VIEW_CONFIDENCELEVEL", SEM_CMD_VIEW_CONFIDENCELEVEL},
    END,
    {"HELP", 0},
    {"HELP_SEM", SEM_CMD_HELP_SEM}, {"HELP_SEM_PDF", SEM_CMD_HELP_SEM_PDF}, {"HELP_EXAMPLEDIAGRAMS", SEM_CMD_HELP_EXAMPLEDIAGRAMS},
    END,
};

// Keys of the frame's commands (accelerator table 165).
struct key_row {
    int id;
    const char *keys;
};
// Read by MakeAction alone, so a row takes effect only when an action is made for its id. The
// tools have plain letters as keys, which would swallow typing in the bars' fields if the frame's
// event handler did not claim those keys for the field first.
const key_row KEYS[] = {
    {SEM_CMD_TOOL_POINTER, "S"}, {SEM_CMD_TOOL_OBSERVED_VARIABLE, "O"}, {SEM_CMD_TOOL_OBSERVED_VARIABLES_SET, "Shift+O"}, {SEM_CMD_TOOL_GENERALIZED_RESPONSE_VARIABLE, "G"}, {SEM_CMD_TOOL_LATENT_VARIABLE, "L"}, {SEM_CMD_TOOL_LATENT_VARIABLES_SET, "Shift+L"},
    {SEM_CMD_TOOL_MULTILEVEL_LATENT_VARIABLE, "U"}, {SEM_CMD_TOOL_PATH, "P"}, {SEM_CMD_TOOL_COVARIANCE, "C"}, {SEM_CMD_TOOL_MEASUREMENT_MODEL, "M"}, {SEM_CMD_TOOL_REGRESSION_MODEL, "R"}, {SEM_CMD_TOOL_TEXT, "T"}, {SEM_CMD_TOOL_AREA, "A"},
    {SEM_CMD_REDO, "Ctrl+Y"}, {SEM_CMD_UNDO, "Ctrl+Z"}, {SEM_CMD_SELECT_ALL, "Ctrl+A"}, {SEM_CMD_NEW, "Ctrl+N"},
    {SEM_CMD_OPEN, "Ctrl+O"}, {SEM_CMD_SAVE, "Ctrl+S"}, {SEM_CMD_SAVE_AS, "Ctrl+Shift+S"},
    {SEM_CMD_PRINT, "Ctrl+P"}, {SEM_CMD_COPY, "Ctrl+C"}, {SEM_CMD_DESELECT, "Ctrl+D"}, {SEM_CMD_DELETE, "Del"},
    {SEM_CMD_EXIT, "Alt+F4"}, {SEM_CMD_ZOOM_FIT, "Ctrl+0"}, {SEM_CMD_ZOOM_IN, "Ctrl+="},
    {SEM_CMD_ZOOM_OUT, "Ctrl+-"},
};

// The Standard bar's commands (0 a separator) and the Tools bar's.
const int STANDARD_BAR[] = {SEM_CMD_NEW,      SEM_CMD_OPEN, SEM_CMD_SAVE,     SEM_CMD_PRINT,     0,
                            SEM_CMD_COPY,     SEM_CMD_CLONE, 0,               SEM_CMD_UNDO,      SEM_CMD_REDO,
                            0,                SEM_CMD_DESELECT, 0,            SEM_CMD_ZOOM_BOX,  SEM_CMD_ZOOM_FIT,
                            SEM_CMD_WORKSPACE, 0,           SEM_CMD_ESTIMATE, SEM_CMD_GROUP_BOX};
// Each id other than 0 becomes an action, and its picture is set only when sem_tool_icon has one
// for it. The order here is the order on the bar.
const int TOOLS_BAR[] = {SEM_CMD_ESTMODE, 0,     SEM_CMD_TOOL_POINTER, SEM_CMD_TOOL_OBSERVED_VARIABLE, SEM_CMD_TOOL_GENERALIZED_RESPONSE_VARIABLE, SEM_CMD_TOOL_LATENT_VARIABLE, SEM_CMD_TOOL_MULTILEVEL_LATENT_VARIABLE, SEM_CMD_TOOL_PATH,
                         SEM_CMD_TOOL_COVARIANCE,           SEM_CMD_TOOL_MEASUREMENT_MODEL, SEM_CMD_TOOL_OBSERVED_VARIABLES_SET, SEM_CMD_TOOL_LATENT_VARIABLES_SET, SEM_CMD_TOOL_REGRESSION_MODEL, SEM_CMD_TOOL_TEXT, SEM_CMD_TOOL_AREA};

// The pictures of the Standard bar's commands: the picture the program's
// windows share for the command where there is one, else one of the
// style's.
struct icon_row {
    int id;
    QStyle::StandardPixmap pixmap;
    // 0 or more selects the shared picture and the pixmap above goes unused; with -1, as for the
    // Clone command, the style's pixmap is taken.
    int shared;  // a gui_command_picture, or -1
};
// Applied after the Standard bar is filled, because the pictures are set on actions that must
// already exist; a row whose id has no action yet is passed over.
const icon_row STANDARD_ICONS[] = {
    {SEM_CMD_NEW, QStyle::SP_FileIcon, GUI_PICTURE_NEW},
    {SEM_CMD_OPEN, QStyle::SP_DialogOpenButton, GUI_PICTURE_OPEN},
    {SEM_CMD_SAVE, QStyle::SP_DialogSaveButton, GUI_PICTURE_SAVE},
    {SEM_CMD_PRINT, QStyle::SP_FileDialogDetailedView, GUI_PICTURE_PRINT},
    {SEM_CMD_COPY, QStyle::SP_FileDialogContentsView, GUI_PICTURE_COPY},
    {SEM_CMD_CLONE, QStyle::SP_FileDialogNewFolder, -1},
    {SEM_CMD_UNDO, QStyle::SP_ArrowBack, GUI_PICTURE_UNDO},
    {SEM_CMD_REDO, QStyle::SP_ArrowForward, GUI_PICTURE_REDO},
    {SEM_CMD_DESELECT, QStyle::SP_DialogResetButton, -1},
    {SEM_CMD_ZOOM_FIT, QStyle::SP_TitleBarMaxButton, -1},
    {SEM_CMD_WORKSPACE, QStyle::SP_FileDialogListView, -1},
    {SEM_CMD_ESTIMATE, QStyle::SP_MediaPlay, -1},
};

// A key pressed while a field of one of the frame's bars has the keyboard
// is the field's, not a command's: only Tab, Enter and Escape (and the
// menus' Alt keys) go on to the frame's keys.
bool key_belongs_to_bar_field(const QWidget *frame, const QKeyEvent *k)
{
    // Answers true only when the focus is in a line edit that has a tool bar among its parents
    // below the frame. The editor inside an editable combo box is such a line edit, so Ctrl+Z or
    // the letter S typed in the zoom box stays there. A box without an editor, such as the group
    // box, does not hold keys back.
    const int key = k->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Escape || (k->modifiers() & Qt::AltModifier))
        return false;
    // The focus widget may be null; the cast then gives null as well, so the function returns
    // before the parents are walked.
    const QWidget *w = QApplication::focusWidget();
    if (!qobject_cast<const QLineEdit *>(w)) return false;
    for (const QWidget *p = w->parentWidget(); p && p != frame; p = p->parentWidget())
        if (qobject_cast<const QToolBar *>(p)) return true;
    return false;
}

}  // namespace

bool sem_kernel_running() { return kernel_running; }
void sem_set_kernel_running(bool running) { kernel_running = running; }

QStringList sem_diagram_files(const QStringList &paths)
{
    // Keeps the given order and any duplicates. The ending is compared without regard to case:
    // "a.KRSEM" is kept, "a.krsem.bak" is dropped.
    QStringList out;
    for (const QString &p : paths)
        if (p.endsWith(QStringLiteral(".krsem"), Qt::CaseInsensitive)) out << p;
    return out;
}

int sem_zoom_box_value(const QString &text)
{
    // Gives the percentage, or 0 for a text that names none. "150 %" is cut to "150 " and trimmed,
    // giving 150; "+75" gives 75; "-20%" reads as -20 and gives 0 because it is below 1; "12.5"
    // gives 0 because of the point. Whatever follows the first percent sign is ignored.
    QString t = text;
    const int pct = t.indexOf('%');
    if (pct >= 0) t.truncate(pct);
    // Leading blanks and a sign, then digits only (trailing blanks are
    // what "150 %" leaves before its percent sign).
    t = t.trimmed();
    if (t.startsWith('+') || t.startsWith('-')) {
        // A sign with nothing after it is no number.
        if (t.size() < 2) return 0;
    }
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    for (int i = (t.startsWith('+') || t.startsWith('-')) ? 1 : 0; i < t.size(); ++i)
        if (!t[i].isDigit()) return 0;
    // ok is false for an empty text and for a number too large for an int, so both end as 0 like
    // any other unusable text.
    return ok && v >= 1 ? v : 0;
}

QString SemBuilderFrame::Text(const char *kind, const char *key)
{
    char buf[1024];
    host_text(kind, key, buf, sizeof buf);
    // When the look-up leaves the buffer empty the key itself is shown, so a missing text appears
    // as its key and not as a blank label.
    return QString::fromUtf8(buf[0] ? buf : key);
}

SemBuilderFrame::SemBuilderFrame(QWidget *parent) : QMainWindow(parent)
{
    // Closing the window also deletes the frame, through the event loop. A pointer to a frame kept
    // beyond a close must therefore be a QPointer or be looked up again in frames().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SEM_Builder"));
    setWindowTitle(QStringLiteral("SEM Builder"));
    area_ = new QMdiArea(this);
    area_->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(area_);
    live_frames.push_back(this);

    // Status bar: the stretching message pane, then the estimates pane
    // (hidden), Caps Lock and Num Lock. The panes sit beside the message,
    // never under it: the status texts and tips are drawn in its place.
    estimates_icon_ = new QLabel(this);
    estimates_icon_->setObjectName(QStringLiteral("sem_estimates_icon"));
    // Pixel sizes here are given for 96 dots per inch and scaled: 16 stays 16 at 96 and becomes 24
    // at 144.
    const int icon_side = 16 * logicalDpiX() / 96;
    estimates_icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(icon_side, icon_side));
    estimates_icon_->setContentsMargins(2, 0, 0, 0);
    statusBar()->addPermanentWidget(estimates_icon_);
    estimates_icon_->hide();
    estimates_ = new QLabel(this);
    estimates_->setObjectName(QStringLiteral("sem_estimates_pane"));
    estimates_->setContentsMargins(2, 0, 2, 0);
    statusBar()->addPermanentWidget(estimates_);
    estimates_->hide();
    for (const char *ind : {"CAP", "NUM"}) {
        auto *l = new QLabel(QString::fromLatin1(ind), statusBar());
        l->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(ind)));
        statusBar()->addPermanentWidget(l);
        gui_lock_indicator(l, ind[0] == 'C' ? GUI_LOCK_CAPS : GUI_LOCK_NUM, GUI_LOCK_GREYED);
    }
    // The bars come first and make their actions without a menu text; BuildMenus then finds those
    // same actions and gives them their text. The layout below needs both the bars and the dock to
    // exist.
    BuildBars();
    BuildMenus();
    // The property pane's dock on the right, 200 by 500 pixels.
    dock_ = new QDockWidget(Text("ui_core", "SEM_LBL_DETAILS"), this);
    // QMainWindow's own state saving recognises docks and tool bars by their object names, so a
    // renamed object would not be matched with a state stored under the old name.
    dock_->setObjectName(QStringLiteral("sem_pane_60043"));
    dock_->setFeatures(QDockWidget::DockWidgetClosable);
    dock_->setWidget(new SemPropertyPane(dock_));
    dock_->resize(200, 500);
    addDockWidget(Qt::RightDockWidgetArea, dock_);
    // The layout as just built is recorded as the default before a stored one is applied; in the
    // other order the user's own arrangement would be taken for the default. When no stored layout
    // can be loaded, the default is put in place.
    CSEM_BuilderPrefManager::Instance().SaveDefaultLayout(this);
    if (!CSEM_BuilderPrefManager::Instance().LoadLayout(this)) CSEM_BuilderPrefManager::Instance().LoadDefaultLayout(this);
    dock_->setWindowTitle(Text("ui_core", "SEM_LBL_DETAILS"));
    setAcceptDrops(true);
    if (sem_context_bar_clear_hook) sem_context_bar_clear_hook(this);
    // What the commands may do depends on the active canvas, so each change of the active child
    // refreshes them. The destructor cuts this connection again.
    connect(area_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
    UpdateCommands();
}

SemBuilderFrame::~SemBuilderFrame()
{
    // The zoom box's editor loses its focus as the bars go: no command then.
    if (zoom_box_) {
        // The child widgets are destroyed by the base classes after this body has run, when the
        // frame's own members are already gone. A signal from the box, its editor or the area at
        // that point would call into a half-destroyed frame, so all three are disconnected here.
        zoom_box_->disconnect(this);
        zoom_box_->lineEdit()->disconnect(this);
    }
    disconnect(area_, nullptr, this, nullptr);
    live_frames.erase(std::remove(live_frames.begin(), live_frames.end(), this), live_frames.end());
}

const std::vector<SemBuilderFrame *> &SemBuilderFrame::frames() { return live_frames; }

SemBuilderFrame *sem_frame_of(const QWidget *w)
{
    // The search starts with the widget itself and climbs the parents, also from a dialog to the
    // window that is its parent. A null widget, or one outside any builder frame, gives null.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *f = qobject_cast<const SemBuilderFrame *>(p)) return const_cast<SemBuilderFrame *>(f);
    return nullptr;
}

QAction *SemBuilderFrame::MakeAction(int id, const char *menu_key)
{
    // There is one action for each id, shared by the menus and the bars, so enabling or checking
    // it shows in both. Returning the existing one also keeps its keys from being made twice: Qt
    // does not emit activated for a key that two shortcuts of the same window claim.
    if (QAction *a = actions_.value(id)) return a;
    // Without a menu key the text is the id in digits. BuildMenus recognises that placeholder and
    // replaces it when the command also has a menu item.
    auto *a = new QAction(menu_key ? Text("menu", menu_key) : QString::number(id), this);
    a->setData(id);
    a->setObjectName(QStringLiteral("sem_cmd_%1").arg(id));
    for (const key_row &k : KEYS)
        if (k.id == id) {
            QList<QKeySequence> keys{QKeySequence(QString::fromLatin1(k.keys))};
            // The keypad's keys are separate sequences for Qt, so the zoom commands list them
            // beside those of the main keyboard. Zoom In ends up with Ctrl++ first, then Ctrl+=
            // from the table, then the keypad's plus.
            if (id == SEM_CMD_ZOOM_FIT) keys << QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_0);
            if (id == SEM_CMD_ZOOM_IN) keys << QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus);
            if (id == SEM_CMD_ZOOM_OUT) keys << QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Minus);
            if (id == SEM_CMD_ZOOM_IN || id == SEM_CMD_ZOOM_OUT || id == SEM_CMD_ZOOM_FIT) {
                // Only the zoom items show their keys in the menu: the
                // first key is the one shown, Ctrl++ for Zoom In.
                if (id == SEM_CMD_ZOOM_IN) keys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Plus));
                a->setShortcuts(keys);
                a->setShortcutContext(Qt::WindowShortcut);
                // The zoom actions carry their keys themselves; going on to the QShortcut loop
                // would register the same keys a second time and make them ambiguous.
                continue;
            }
            // The other keys belong to the window, not to the item, so the
            // menus show no key beside them; a key does what the item does,
            // and nothing while the item is greyed.
            for (const QKeySequence &seq : keys) {
                auto *s = new QShortcut(seq, this);
                s->setContext(Qt::WindowShortcut);
                // The enabled test is made when the key is pressed, so the key follows whatever
                // state UpdateCommands last gave the action.
                connect(s, &QShortcut::activated, a, [a] {
                    if (a->isEnabled()) a->trigger();
                });
            }
        }
    // Menu items, bar buttons and keys all meet here: each triggers the action, and the action
    // calls Command with its id.
    connect(a, &QAction::triggered, this, [this, id] { Command(id); });
    actions_.insert(id, a);
    // Qt honours an action's own shortcuts only while the action belongs to a widget. Adding it to
    // the frame keeps the zoom keys working wherever else the action is shown.
    addAction(a);
    return a;
}

void SemBuilderFrame::BuildBars()
{
    // Makes a bar that stays in its area: it can be neither moved nor floated. The object name is
    // the same as the title.
    auto fixed = [this](const char *name, Qt::ToolBarArea where) {
        auto *bar = new QToolBar(QString::fromLatin1(name), this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setAllowedAreas(where);
        addToolBar(where, bar);
        return bar;
    };
    standard_ = fixed("Standard", Qt::TopToolBarArea);
    for (int id : STANDARD_BAR) {
        if (id == 0) {
            standard_->addSeparator();
        } else if (id == SEM_CMD_ZOOM_BOX) {
            zoom_box_ = new QComboBox(standard_);
            zoom_box_->setObjectName(QStringLiteral("sem_zoom_box"));
            zoom_box_->setEditable(true);
            for (int z : SEM_ZOOM_STEPS) zoom_box_->addItem(QStringLiteral("%1%").arg(z));
            zoom_box_->setFixedWidth(60 * logicalDpiX() / 96);
            // A typed zoom such as 130% must not become a new entry of the list of steps.
            zoom_box_->setInsertPolicy(QComboBox::NoInsert);
            const QString tip = Text("ui_core", "SEM_TB_ZOOM");
            zoom_box_->setToolTip(tip);
            zoom_box_->setStatusTip(tip);
            // Picking a step from the list arrives here; a typed value arrives through the
            // editor's editingFinished, on Enter or when the focus leaves. Both run the same
            // command with the box's text.
            connect(zoom_box_, &QComboBox::textActivated, this, [this](const QString &t) { ZoomBoxCommand(t); });
            connect(zoom_box_->lineEdit(), &QLineEdit::editingFinished, this,
                    [this] { ZoomBoxCommand(zoom_box_->currentText()); });
            standard_->addWidget(zoom_box_);
        } else if (id == SEM_CMD_GROUP_BOX) {
            standard_->addWidget(new QLabel(QStringLiteral("  ") + Text("ui_core", "SEM_ESTIMATE_GROUP"), standard_));
            group_box_ = new QComboBox(standard_);
            group_box_->setObjectName(QStringLiteral("sem_group_box"));
            group_box_->setFixedWidth(140);
            const QString tip = Text("ui_core", "SEM_ESTIMATE_GROUP_TIP");
            group_box_->setToolTip(tip);
            group_box_->setStatusTip(tip);
            // Picking an entry (the same one again too) is the box's command.
            connect(group_box_, &QComboBox::activated, this, [this] { Command(SEM_CMD_GROUP_BOX); });
            standard_->addWidget(group_box_);
        } else {
            standard_->addAction(MakeAction(id, nullptr));
        }
    }
    // Small pictures, half as large again when the main window's bars use
    // large icons.
    const int small = 16 * logicalDpiX() / 96;
    // At 96 dots per inch the pictures are 16 pixels wide, or 24 with large icons; at 144 they are
    // 24 or 36.
    const int side = main_toolbar_large_icons() ? small * 3 / 2 : small;
    standard_->setIconSize(QSize(side, side));
    for (const icon_row &r : STANDARD_ICONS)
        if (QAction *a = actions_.value(r.id))
            a->setIcon(r.shared >= 0 ? gui_command_icon(static_cast<gui_command_picture>(r.shared), style())
                                     : style()->standardIcon(r.pixmap));
    tools_ = fixed("Tools", Qt::LeftToolBarArea);
    tools_->setIconSize(QSize(24, 24) * logicalDpiX() / 96);
    for (int id : TOOLS_BAR) {
        if (id == 0) {
            tools_->addSeparator();
            continue;
        }
        QAction *a = MakeAction(id, nullptr);
        if (const QIcon icon = sem_tool_icon(id); !icon.isNull()) a->setIcon(icon);
        tools_->addAction(a);
    }
    // The two tools on no bar still have their commands.
    MakeAction(SEM_CMD_TOOL_MULTIVARIATE_REGRESSION, nullptr)->setIcon(sem_tool_icon(SEM_CMD_TOOL_MULTIVARIATE_REGRESSION));
    MakeAction(SEM_CMD_TOOL_SIMULTANEOUS_SYSTEM, nullptr)->setIcon(sem_tool_icon(SEM_CMD_TOOL_SIMULTANEOUS_SYSTEM));
    // The break starts a new row, so the Context Bar lies under the Standard bar and not beside
    // it.
    addToolBarBreak(Qt::TopToolBarArea);
    context_ = fixed("Context Bar", Qt::TopToolBarArea);
    context_->setIconSize(QSize(16, 16) * logicalDpiX() / 96);
}

void SemBuilderFrame::BuildMenus()
{
    menuBar()->clear();
    // The pop-ups now open, innermost last. The Align row, for example, is read while the Object
    // menu is on top: it becomes a submenu of it and is pushed. Its END pops it, so the Deselect
    // item that follows goes to the Object menu again. With an empty stack, an opening row makes a
    // new menu on the menu bar.
    std::vector<QMenu *> stack;
    for (const menu_item &m : MENUS) {
        if (!m.key && m.id == -1) {
            // The END marker is handled before the other rows with a null key, since it would
            // otherwise be taken for a separator.
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (!m.key) {
            if (!stack.empty()) stack.back()->addSeparator();
            continue;
        }
        if (m.id == 0) {
            QMenu *menu = stack.empty() ? menuBar()->addMenu(Text("menu", m.key)) : stack.back()->addMenu(Text("menu", m.key));
            menu->setObjectName(QString::fromLatin1(m.key));
            stack.push_back(menu);
            continue;
        }
        if (m.id == SEM_CMD_RECENT && !stack.empty()) {
            // A pop-up of the recent diagrams, filled as it opens; its
            // entries are the commands 8300 onward.
            QMenu *recent = stack.back()->addMenu(Text("menu", m.key));
            recent->setObjectName(QString::fromLatin1(m.key));
            connect(recent, &QMenu::aboutToShow, this, [recent] { sem_recent_menu_fill(recent); });
            // The entries are not made by MakeAction, so their clicks are passed on from the menu
            // itself. An entry whose data is 0 or holds no number sends no command.
            connect(recent, &QMenu::triggered, this, [this](QAction *a) {
                if (const int id = a->data().toInt()) Command(id);
            });
            continue;
        }
        QAction *a = MakeAction(m.id, m.key);
        // Only the placeholder left by a bar is replaced; a text already taken from a menu row
        // stays as it is.
        if (a->text() == QString::number(m.id)) a->setText(Text("menu", m.key));
        if (!stack.empty()) stack.back()->addAction(a);
    }
}

SemBuilderDoc *SemBuilderFrame::OpenDiagram(gr_device *dev)
{
    // The canvas with its two scroll bars, in the child window.
    auto *pane = new QWidget;
    auto *grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *view = new SemBuilderView(pane);
    auto *hbar = new QScrollBar(Qt::Horizontal, pane);
    auto *vbar = new QScrollBar(Qt::Vertical, pane);
    hbar->setObjectName(QStringLiteral("sem_hscroll"));
    vbar->setObjectName(QStringLiteral("sem_vscroll"));
    grid->addWidget(view, 0, 0);
    grid->addWidget(vbar, 0, 1);
    grid->addWidget(hbar, 1, 0);
    view->SetScrollBars(hbar, vbar);
    QMdiSubWindow *child = area_->addSubWindow(pane);
    child->setWindowFlags(child->windowFlags() & ~Qt::WindowSystemMenuHint);
    // The document needs the child and the view, so it comes after both. From here on it filters
    // the child's events and so sees an attempt to close it.
    auto *doc = new SemBuilderDoc(this, child, view);
    view->AttachDevice(dev);
    // The title is made from the device's file, name and modified flag, so it is set only once the
    // device is attached.
    doc->UpdateTitle();
    child->showMaximized();
    area_->setActiveSubWindow(child);
    UpdateCommands();
    return doc;
}

SemBuilderView *SemBuilderFrame::ActiveView() const
{
    QMdiSubWindow *c = area_ ? area_->activeSubWindow() : nullptr;
    // The area may report no active child although one is open. With exactly one child there is no
    // doubt which is meant, so it is used; with several the result stays null and the commands
    // find no canvas.
    if (!c && area_ && area_->subWindowList().size() == 1) c = area_->subWindowList().front();
    return c && c->widget() ? c->widget()->findChild<SemBuilderView *>() : nullptr;
}

gr_device *SemBuilderFrame::ActiveCanvas() const
{
    SemBuilderView *v = ActiveView();
    return v ? v->GetDevice() : nullptr;
}

std::vector<SemBuilderDoc *> SemBuilderFrame::Documents() const
{
    // The result is a list of its own, so a caller can close documents while going through it.
    // Children without a document are left out.
    std::vector<SemBuilderDoc *> out;
    for (QMdiSubWindow *c : area_->subWindowList())
        if (SemBuilderDoc *d = SemBuilderDoc::ofChild(c)) out.push_back(d);
    return out;
}

// A positive code is a percentage; Command passes 0 to fit, -1 to zoom in and -2 to zoom out.
// Without an active canvas, or when the model's call returns nonzero, nothing is redrawn and the
// answer is false.
bool SemBuilderFrame::SetZoom(int code)
{
    gr_device *dev = ActiveCanvas();
    SemBuilderView *v = ActiveView();
    if (!dev || !v) return false;
    if (host_sem_set_zoom(dev, code, v->width(), v->height())) return false;
    // The canvas and the view each keep their own mark, and both are set before the repaint is
    // asked for.
    host_graph_set_must_rerender(dev, 1);
    v->SetRerender();
    v->update();
    return true;
}

void SemBuilderFrame::setZoomText(const QString &text)
{
    // Stored even while the user is typing in the box, whose text is then left alone.
    // UpdateCommands puts the stored text into the box once the focus has gone.
    zoom_text_ = text;
    if (zoom_box_ && !zoom_box_->lineEdit()->hasFocus()) zoom_box_->setEditText(text);
}

void SemBuilderFrame::ZoomBoxCommand(const QString &text)
{
    gr_device *dev = ActiveCanvas();
    if (!dev) return;
    // At most 5299 bytes of the text count.
    const QByteArray utf8 = text.toUtf8().left(5299);
    const int v = sem_zoom_box_value(QString::fromUtf8(utf8));
    // A text without a usable number applies the present zoom again. With the zoom at 100, "abc"
    // gives 0 and so SetZoom(100), after which the box gets the stored zoom text back in place of
    // what was typed.
    SetZoom(v >= 1 ? v : host_sem_state(dev).zoom);
    // The box shows the zoom in force.
    if (zoom_box_) zoom_box_->setEditText(zoom_text_);
}

void SemBuilderFrame::SetBusy(bool busy)
{
    statusBar()->showMessage(Text("ui_core", busy ? "STATUS_BUSY" : "STATUS_READY"));
    if (busy) {
        // A second call with true only renews the message; the label and its movie exist once.
        if (busy_label_) return;
        busy_label_ = new QLabel(statusBar());
        busy_label_->setObjectName(QStringLiteral("sem_pane_33174"));
        busy_label_->setFixedWidth(16);
        busy_label_->setAlignment(Qt::AlignCenter);
        busy_movie_ = sem_busy_movie(busy_label_);
        busy_label_->setMovie(busy_movie_);
        // Right after the message pane, before the estimates pane.
        statusBar()->insertPermanentWidget(0, busy_label_);
        busy_label_->show();
        busy_movie_->start();
        return;
    }
    if (!busy_label_) return;
    // removeWidget takes the label off the bar but does not delete it, so that is done next. The
    // pointers are cleared so that the next busy period builds a new label.
    statusBar()->removeWidget(busy_label_);
    delete busy_label_;
    busy_label_ = nullptr;
    busy_movie_ = nullptr;
}

bool SemBuilderFrame::showGrid() const
{
    const gr_device *dev = ActiveCanvas();
    // The record holds the opposite sense, whether the grid is hidden. It is kept for each
    // diagram, so the answer can change with the active child; without a canvas it is false.
    return dev && !host_sem_state(dev).grid_hidden;
}

void SemBuilderFrame::setShowGrid(bool on)
{
    gr_device *dev = ActiveCanvas();
    if (!dev) return;
    host_sem_state(dev).grid_hidden = on ? 0 : 1;
    host_graph_set_must_rerender(dev, 1);
    if (SemBuilderView *v = ActiveView()) {
        v->SetRerender();
        v->update();
    }
}

void SemBuilderFrame::Command(int id)
{
    // The handlers are tried in a fixed order: tools, the commands the frame deals with itself,
    // then the menu commands. Only an id that sem_menu_command does not take, shown by its false
    // answer, reaches the estimation commands.
    if (sem_tool_row_of(id)) {
        sem_tool_command(this, id);
    } else if (id == SEM_CMD_ESTMODE) {
        sem_estmode_command(this);
    } else if (id == SEM_CMD_ZOOM_IN) {
        SetZoom(-1);
    } else if (id == SEM_CMD_ZOOM_OUT) {
        SetZoom(-2);
    } else if (id == SEM_CMD_ZOOM_FIT) {
        SetZoom(0);
    } else if (id == SEM_CMD_SAVE || id == SEM_CMD_SAVE_AS) {
        // Without an active view ofView gives null, and nothing is saved.
        if (SemBuilderDoc *d = SemBuilderDoc::ofView(ActiveView())) d->Save(id == SEM_CMD_SAVE_AS);
    } else if (id == SEM_CMD_EXIT) {
        // The deletion that follows a close waits for the event loop, so the UpdateCommands at the
        // end still runs on an existing frame.
        close();
    } else if (!sem_menu_command(this, id)) {
        sem_estimation_command(this, id);
    }
    UpdateCommands();
}

void SemBuilderFrame::UpdateEstimatesPane()
{
    const gr_device *dev = ActiveCanvas();
    if (!dev) return;
    if (host_sem_state(dev).estimates == 0) {
        estimates_->hide();
        estimates_icon_->hide();
        return;
    }
    // The value 1 means the estimates are hidden, and that text wins over the stale mark: 1 with
    // the mark set shows the hidden text and no warning icon, while 2 with the mark set shows the
    // stale text with the icon. Any value above 1 without the mark reads as showing.
    const bool stale = host_sem_state(dev).estimates != 1 && host_sem_state(dev).estimates_stale;
    const char *key = host_sem_state(dev).estimates == 1 ? "SEM_STATUS_ESTIMATES_HIDDEN"
                      : stale                             ? "SEM_STATUS_ESTIMATES_STALE"
                                                          : "SEM_STATUS_ESTIMATES_SHOWING";
    estimates_->setText(Text("ui_core", key));
    estimates_icon_->setVisible(stale);
    estimates_->show();
}

void SemBuilderFrame::UpdateCommands()
{
    // Goes through each action made so far and asks the handler responsible for its state, in much
    // the same order in which Command looks for the one that runs it.
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        const int id = it.key();
        QAction *a = it.value();
        if (sem_tool_row_of(id)) sem_tool_update(this, id, a);
        else if (id == SEM_CMD_ESTMODE) sem_estmode_update(this, a);
        else if (id == SEM_CMD_SAVE) {
            SemBuilderDoc *d = SemBuilderDoc::ofView(ActiveView());
            const gr_device *dev = ActiveCanvas();
            // Save is open only while the active diagram has changes. The title is renewed along
            // with it, which is how the "*" appears and goes without the model having to report a
            // change of the flag.
            a->setEnabled(dev && host_sem_state(dev).dirty);
            if (d) d->UpdateTitle();
            sem_menu_update(this, id, a);
        } else if (id == SEM_CMD_SAVE_AS || id == SEM_CMD_EXIT || id == SEM_CMD_ZOOM_IN || id == SEM_CMD_ZOOM_OUT ||
                   id == SEM_CMD_ZOOM_FIT) {
            // Enabled first, then handed to sem_menu_update, which can still change the action.
            // Its answer is not needed here, since these commands are known to be handled.
            a->setEnabled(true);
            sem_menu_update(this, id, a);
        } else if (!sem_menu_update(this, id, a) && !sem_estimation_update(this, id, a)) {
            // A command nothing here handles.
            a->setEnabled(false);
        }
    }
    sem_group_box_update(this);
    UpdateEstimatesPane();
    // The Details pane moves and floats while dockable is on; with it off
    // it stays docked where it is.
    const bool dockable = host_pref_dockable() != 0;
    const QDockWidget::DockWidgetFeatures docking =
        dockable ? QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                 : QDockWidget::DockWidgetClosable;
    if (dock_ && dock_->features() != docking) dock_->setFeatures(docking);
    // (A layout saved while it floated brings it back floating.)
    if (dock_ && !dockable && dock_->isFloating()) dock_->setFloating(false);
    // Catches up with a zoom text that arrived while the box had the focus. An empty stored text
    // means none has been set yet, and the box is then left as it is.
    if (zoom_box_ && !zoom_box_->lineEdit()->hasFocus() && !zoom_text_.isEmpty()) zoom_box_->setEditText(zoom_text_);
}

// Files that are not diagrams are dropped silently, judged by their ending. Each one left queues a
// command of its own, in the order of the drop.
void SemBuilderFrame::DropFiles(const QStringList &paths)
{
    // Each path goes into the command through the path quoting, so that no
    // name can end the string or run a second command.
    for (const QString &p : sem_diagram_files(paths)) sem_queue_sembuilder(p.toStdString());
}

void SemBuilderFrame::dragEnterEvent(QDragEnterEvent *e)
{
    // Anything carrying URLs is let in at this point; which of them are local files, and which of
    // those are diagrams, is decided only at the drop.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void SemBuilderFrame::dropEvent(QDropEvent *e)
{
    QStringList paths;
    // URLs that do not name a local file are left out, since the command takes paths.
    for (const QUrl &u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    DropFiles(paths);
    e->acceptProposedAction();
}

bool SemBuilderFrame::event(QEvent *e)
{
    // Claimed before the frame's keys see it, the key goes to the field.
    if (e->type() == QEvent::ShortcutOverride && key_belongs_to_bar_field(this, static_cast<QKeyEvent *>(e))) {
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes
        // the key arrive as an ordinary key press at the widget with the focus, so the frame's
        // shortcut does not fire.
        e->accept();
        return true;
    }
    // The update handlers run when the interface idles, as menus open.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::UpdateRequest) UpdateCommands();
    return QMainWindow::event(e);
}

void SemBuilderFrame::closeEvent(QCloseEvent *e)
{
    // Once the documents have been closed, a further close event must not ask or send "Exit"
    // again; it goes straight to the base class.
    if (closing_) return QMainWindow::closeEvent(e);
    const std::vector<SemBuilderDoc *> docs = Documents();
    // First every diagram is asked; one Cancel keeps them all.
    for (SemBuilderDoc *d : docs) {
        // The diagram in question is brought to the front, so the user sees which one the question
        // is about.
        if (d->child()) area_->setActiveSubWindow(d->child());
        if (!d->ConfirmClose(this)) {
            // The loop returns before any document has been closed, so a refusal at the third of
            // three diagrams leaves all three open, along with the frame.
            e->ignore();
            return;
        }
    }
    closing_ = true;
    for (SemBuilderDoc *d : docs) {
        // As in CloseDocument, the signal goes out while the view still gives the device.
        // ClosePlain is used because the frame is already closing and needs no request to do so.
        if (gr_device *dev = d->device(); dev && !host_sem_certifying()) host_sem_signal(host_graph_name(dev), "Exit", "", "");
        d->ClosePlain();
    }
    // Reached only when no diagram refused, so a cancelled close writes no preferences.
    CSEM_BuilderPrefManager::Instance().Save();
    QMainWindow::closeEvent(e);
}
