// The Data Editor's modes, its status panes and its busy state.
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

#include "include/korva/host/dataset.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/panes/var_pane_model.h"
#include "ui/services/modal_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"

int de_filter_error_highlight = 0;

namespace {

// How long the message pane says that the browse mode's cells cannot be
// changed.
constexpr int READ_ONLY_NOTICE_MS = 5000;

// Leaving edit mode closes the in-cell editor; coming to it, the word that
// the browse mode's cells cannot be changed goes.
void follow_mode(CDataEditor *f, DataGrid *g, int mode)
{
    g->edit_mode = mode ? 1 : 0;
    if (!mode) dataed_set_editing(g, 0);
    else if (f->statusBar()->currentMessage() == gui_text_ui_core("DATA_EDITOR_STATUS_BROWSE_READ_ONLY"))
        f->statusBar()->clearMessage();
}

// The flag holds the colour last applied. The idle update comes here again and again, and the
// early return keeps it from setting the same style sheet on each pass.
void set_highlight(QLabel *pane, int on)
{
    if (de_filter_error_highlight == on) return;
    de_filter_error_highlight = on;
    pane->setStyleSheet(on ? QStringLiteral("color: rgb(255, 0, 0);") : QStringLiteral("color: rgb(0, 0, 0);"));
}

// One frame of the busy spinner: eight spokes, one of them dark.
QPixmap spinner_frame(int step)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(8, 8);
    // The origin is already at the centre and each rotate adds 45 degrees to the last, so eight
    // turns close the circle. With step 10, spoke 10 % 8 = 2 is the dark one.
    for (int i = 0; i < 8; ++i) {
        p.setPen(QPen(i == step % 8 ? QColor(40, 40, 40) : QColor(180, 180, 180), 2));
        p.drawLine(0, -3, 0, -7);
        p.rotate(45);
    }
    return pm;
}

}  // namespace

// Changes to a given mode, asking first in both directions; ToggleMode asks only on the way into
// edit mode. Nothing happens without a ready grid or when the mode is already in force.
void CDataEditor::ChangeMode(int mode)
{
    DataGrid *g = gui_data_editor_grid(this);
    // Any nonzero value counts as edit mode. Without this, ChangeMode(5) in edit mode would differ
    // from the stored 1 and ask for a change that is none.
    mode = mode ? 1 : 0;
    if (!g || mode == mode_) return;
    const QByteArray t1 = gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_REQUEST_1").toUtf8();
    const QByteArray t2 = gui_text_ui_ex(mode_ == 1 ? "DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_REQUEST_BROWSE_2"
                                                    : "DATA_EDITOR_MSGBOX_CONFIRM_CHANGE_MODE_REQUEST_EDIT_2")
                              .toUtf8();
    const QByteArray yes = gui_text_ui_ex("BTN_YES").toUtf8(), no = gui_text_ui_ex("BTN_NO").toUtf8();
    const int answer = gui_msgbox_plain(GUI_MB_WARNING, this, t1.constData(), t2.constData(), yes.constData(),
                                        no.constData(), nullptr);
    // The answer is the position of the button, and 0 is the first one, Yes. Any other result
    // leaves the mode, the grid and the title as they were.
    if (answer != 0) return;
    mode_ = mode;
    follow_mode(this, g, mode_);
    if (props_) props_->Reload(mode_ == 0);
    UpdateTitle();
}

void CDataEditor::ToggleMode()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g) return;
    // This question goes through the preference manager and answers with a button id, not with a
    // position as in ChangeMode. Going back to browse mode asks nothing.
    if (mode_ == 0 && gui_data_editor_confirm_edit_mode(CDePrefManager::Instance(), this) != GUI_MB_ID_YES) return;
    mode_ = mode_ ? 0 : 1;
    follow_mode(this, g, mode_);
    if (vars_) vars_->RefreshKeepSelection();
    if (props_) props_->Reload(mode_ == 0);
    UpdateTitle();
}

void CDataEditor::UpdateTitle()
{
    const QString t = gui_text_ui_core(mode_ ? "DATA_EDITOR_LBL_WINDOW_EDIT" : "DATA_EDITOR_LBL_WINDOW_BROWSE");
    // The document's name follows, as on any frame that shows its title.
    const QString name = QString::fromStdString(doc_.title);
    setWindowTitle(name.isEmpty() ? t : t + QStringLiteral(" - ") + name);
}

void CDataEditor::UpdateModePane()
{
    mode_pane_->setEnabled(true);
    mode_pane_->setText(gui_text_ui_core(mode_ ? "DATA_EDITOR_STATUS_MODE_EDIT" : "DATA_EDITOR_STATUS_MODE_BROWSE"));
}

void CDataEditor::UpdateLengthPane()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g || !length_) return;
    // A negative capacity means there is no length to show, so the pane is hidden; 0 is still
    // shown as a length.
    if (g->cur_capacity < 0) {
        if (!length_->isHidden()) length_->hide();
        return;
    }
    QString text;
    // The binary text wins over the not-editable one when both flags are set, and it is the only
    // one without the length.
    if (value_binary_) text = gui_text_ui_core("DATA_EDITOR_STATUS_BINARY_NOEDIT");
    else if (value_noedit_) text = gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_NOEDIT_FMT", "%d", g->cur_capacity);
    else text = gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_FMT", "%d", g->cur_capacity);
    length_->setText(text);
    if (length_->isHidden()) length_->show();
}

void CDataEditor::UpdateVarsPane()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g) return;
    // Without a pane model behind the column map the total counts as 0, which selects the
    // unfiltered text. With 3 of 10 variables shown the text gets both numbers; with 10 of 10 it
    // gets the total alone.
    const int total = g->colmap->pane ? (int)vpm_row_count(g->colmap->pane) : 0;
    const int shown = (int)gcm_count(g->colmap);
    const QString first = shown < total ? gui_format_ui_core("DATA_EDITOR_STATUS_FILTERED_VARS_FMT", "%d %d", shown, total)
                                        : gui_format_ui_core("STATUS_VARS_FMT", "%d", total);
    const QString second =
        gui_text_ui_core(gcm_in_order(g->colmap) ? "DATA_EDITOR_STATUS_ORDER_DATASET" : "DATA_EDITOR_STATUS_ORDER_MODIFIED");
    vars_pane_->setText(first + QStringLiteral("  ") + second);
    vars_pane_->setEnabled(true);
}

void CDataEditor::UpdateObsPane()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g) return;
    const unsigned long long n = host_data_shown_nobs();
    // Under a filter the grid's own row count comes first and the dataset's count second;
    // otherwise only the dataset's count is shown.
    obs_pane_->setText(g->obs_filtered
                           ? gui_format_ui_core("DATA_EDITOR_STATUS_FILTERED_OBS_FMT", "%llu %llu",
                                                (unsigned long long)g->n_rows, n)
                           : gui_format_ui_core("DATA_EDITOR_STATUS_OBS_FMT", "%llu", n));
    obs_pane_->setEnabled(true);
}

// The states are tested in a fixed order: a filter being built, no filter, then a filter whose
// syntax has to be checked. Each of them sets both the text and the colour, so red from an earlier
// error does not linger.
void CDataEditor::UpdateFilterPane()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g) return;
    if (g->filtering) {
        filter_pane_->setText(gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_BUILDING"));
        set_highlight(filter_pane_, 0);
        return;
    }
    if (g->filter_text[0] == '\0') {
        filter_pane_->setText(gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_OFF"));
        set_highlight(filter_pane_, 0);
        return;
    }
    // The syntax check is not run while the session is busy. The pane keeps its last text and
    // colour until a later idle update.
    if (host_session_busy()) return;
    if (gui_syntax_check(QString::fromUtf8(g->filter_text), true, true)) {
        QString t = gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_ON");
        // The star marks a filter that is on but whose result is out of date, which is shown only
        // when the filter is not applied live.
        if (!g->live_filter && g->filter_stale) t += QLatin1Char('*');
        filter_pane_->setText(t);
        set_highlight(filter_pane_, 0);
    } else {
        filter_pane_->setText(gui_text_ui_core("DATA_EDITOR_STATUS_FILTER_ERROR"));
        set_highlight(filter_pane_, 1);
    }
}

// The length, variables, observations and filter panes keep their last contents while no grid is
// ready; the mode pane is updated regardless.
void CDataEditor::UpdateStatusPanes()
{
    UpdateLengthPane();
    UpdateVarsPane();
    UpdateObsPane();
    UpdateFilterPane();
    UpdateModePane();
    UpdateToolbarCommands();
}

void CDataEditor::StartBusyAnimation()
{
    if (busy_running_) return;
    // The label and its timer are made once and reused by later busy periods. The timer is a child
    // of the label and goes with it.
    if (!busy_label_) {
        busy_label_ = new QLabel(statusBar());
        busy_label_->setObjectName(QStringLiteral("pane%1").arg(DE_STATUS_BUSY));
        busy_label_->setFixedWidth(16);
        busy_label_->setAlignment(Qt::AlignCenter);
        auto *t = new QTimer(busy_label_);
        t->setInterval(80);
        connect(t, &QTimer::timeout, busy_label_, [l = busy_label_] {
            // The step is kept as a property of the label; unset it reads as 0, so the first tick
            // draws step 1 after the frame 0 set below. At 80 ms a step, a full turn takes 640 ms.
            const int step = l->property("step").toInt() + 1;
            l->setProperty("step", step);
            l->setPixmap(spinner_frame(step));
        });
        t->start();
    }
    busy_label_->setPixmap(spinner_frame(0));
    // SetBusy(0) takes the label out of the status bar without deleting it, so it has to be
    // inserted and shown again each time.
    statusBar()->insertWidget(1, busy_label_);
    busy_label_->show();
    busy_running_ = 1;
}

void CDataEditor::ReadOnlyNotice()
{
    statusBar()->showMessage(gui_text_ui_core("DATA_EDITOR_STATUS_BROWSE_READ_ONLY"), READ_ONLY_NOTICE_MS);
}

// Calls are not counted: one SetBusy(0) ends the busy state however many SetBusy(1) came before. A
// repeated SetBusy(1) leaves the running spinner alone.
void CDataEditor::SetBusy(int busy)
{
    if (busy) {
        message_->setText(gui_text_ui_core("DATA_EDITOR_STATUS_BUSY_NOT_ACCESSIBLE"));
        StartBusyAnimation();
        setEnabled(false);
        // The wait cursor while the kernel works.
        setCursor(Qt::WaitCursor);
        return;
    }
    message_->setText(gui_text_ui_core("STATUS_READY"));
    busy_running_ = 0;
    if (busy_label_) {
        statusBar()->removeWidget(busy_label_);
        busy_label_->hide();
    }
    unsetCursor();
    // A modal dialog of the main window keeps every other window disabled.
    if (!main_modal.modal_dialog) setEnabled(true);
}
