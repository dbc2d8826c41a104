// The drawing tools and the estimation-mode switch of the builder frame.
#include "ui/sembuilder/sem_tools.h"

#include <QAction>
#include <QKeySequence>

#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

// Connects the builder's tool buttons with the state of the active canvas. This table is the one
// place that ties a command to its tool code, key, tooltip and picture, and the icon, command and
// update functions look their row up in it through sem_tool_row_of. A command handler writes the
// code into the canvas state and signals the model; the update handlers later read that state back
// to set the check marks. No tool or mode is remembered here, so switching to another canvas shows
// that canvas's own choice.
const sem_tool_row SEM_TOOL_ROWS[15] = {
    {SEM_CMD_TOOL_POINTER, 100, "Pointer", "S", "SEM_SELECT", "pointer.svg"},
    {SEM_CMD_TOOL_OBSERVED_VARIABLE, 103, "ObservedVariable", "O", "SEM_ADD_OBSERVED_VARIABLE", "observed.svg"},
    {SEM_CMD_TOOL_GENERALIZED_RESPONSE_VARIABLE, 104, "GeneralizedResponseVariable", "G", "SEM_ADD_GENERALIZED_RESPONSE_VARIABLE", "generalized.svg"},
    {SEM_CMD_TOOL_LATENT_VARIABLE, 105, "LatentVariable", "L", "SEM_ADD_LATENT_VARIABLE", "latent.svg"},
    {SEM_CMD_TOOL_MULTILEVEL_LATENT_VARIABLE, 106, "MultilevelLatentVariable", "U", "SEM_ADD_MULTILEVEL_LATENT_VARIABLE", "multilevel.svg"},
    {SEM_CMD_TOOL_PATH, 107, "Path", "P", "SEM_ADD_PATH", "path.svg"},
    {SEM_CMD_TOOL_COVARIANCE, 108, "Covariance", "C", "SEM_ADD_COVARIANCE", "covariance.svg"},
    {SEM_CMD_TOOL_MEASUREMENT_MODEL, 109, "MeasurementModel", "M", "SEM_ADD_MEASUREMENT_MODEL", "measurement.svg"},
    {SEM_CMD_TOOL_OBSERVED_VARIABLES_SET, 110, "ObservedVariablesSet", "Shift+O", "SEM_ADD_OBSERVED_VARIABLES_SET", "observed_set.svg"},
    {SEM_CMD_TOOL_LATENT_VARIABLES_SET, 111, "LatentVariablesSet", "Shift+L", "SEM_ADD_LATENT_VARIABLES_SET", "latent_set.svg"},
    {SEM_CMD_TOOL_REGRESSION_MODEL, 112, "RegressionModel", "R", "SEM_ADD_REGRESSION_MODEL", "regression.svg"},
    {SEM_CMD_TOOL_MULTIVARIATE_REGRESSION, 113, "MultivariateRegression", "", "", "multivariate.svg"},
    {SEM_CMD_TOOL_SIMULTANEOUS_SYSTEM, 114, "SimultaneousSystem", "", "", "simultaneous.svg"},
    {SEM_CMD_TOOL_TEXT, 115, "mSemAddText", "T", "SEM_ADD_TEXT", "text.svg"},
    {SEM_CMD_TOOL_AREA, 116, "Area", "A", "SEM_ADD_AREA", "area.svg"},
};

// The pointer leads into the constant table, so it stays valid and needs no freeing.
const sem_tool_row *sem_tool_row_of(int command)
{
    for (const sem_tool_row &r : SEM_TOOL_ROWS)
        if (r.command == command) return &r;
    return nullptr;
}

// The pictures are compiled into the program's library: their table is
// registered before the first one is read.
static void register_tool_pictures() { Q_INIT_RESOURCE(sem_tools); }

QIcon sem_tool_icon(int command)
{
    // A static initialiser runs once, on the first call, so the registration happens before any
    // picture path is opened.
    static const bool registered = (register_tool_pictures(), true);
    (void)registered;
    const sem_tool_row *row = sem_tool_row_of(command);
    return row ? QIcon(QStringLiteral(":/sembuilder/tools/") + QString::fromLatin1(row->icon)) : QIcon();
}

void sem_tool_command(SemBuilderFrame *frame, int command)
{
    const sem_tool_row *row = sem_tool_row_of(command);
    gr_device *dev = frame ? frame->ActiveCanvas() : nullptr;
    if (!row || !dev) return;
    // The signal receives only the device, so the new code must be in its state beforehand.
    host_sem_state(dev).tool = row->code;
    host_sem_tool_signal(dev);
    SemBuilderView *v = frame->ActiveView();
    if (row->code == 100) {
        // The pointer keeps the selection; the diagram is drawn afresh.
        host_graph_set_must_rerender(dev, 1);
        if (v) {
            v->SetRerender();
            v->update();
        }
        return;
    }
    // Any tool but the pointer starts with nothing selected.
    host_sem_clear_selection(dev, true);
    if (v) v->update();
}

// Brings one button in line with the active canvas; a command without a row is left untouched.
void sem_tool_update(SemBuilderFrame *frame, int command, QAction *action)
{
    const sem_tool_row *row = sem_tool_row_of(command);
    if (!row || !action) return;
    gr_device *dev = frame ? frame->ActiveCanvas() : nullptr;
    // Must be set before the check mark, which an action shows only while it is checkable.
    action->setCheckable(true);
    if (!dev) {
        action->setEnabled(false);
        action->setChecked(false);
        return;
    }
    action->setEnabled(true);
    // Compared with the canvas and not toggled by the click: with code 107 stored, the Path button
    // is checked and the buttons of the other rows are not.
    action->setChecked(host_sem_state(dev).tool == row->code);
    // Rows without a tooltip key, codes 113 and 114, keep the text their action already has.
    if (row->tip_key[0]) {
        // The button shows the tool's picture; its text names the tool in
        // the tooltip and the status bar.
        const QString text = SemBuilderFrame::Text("ui_core", row->tip_key);
        // For the row with key "Shift+O" the tip ends in "(Shift+O)".
        const QString tip = text + " (" + row->key + ")";
        action->setText(text);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
}

void sem_estmode_command(SemBuilderFrame *frame)
{
    // The mode changes when the model answers, not here.
    if (gr_device *dev = frame ? frame->ActiveCanvas() : nullptr) host_sem_estmode_signal(dev);
}

void sem_estmode_update(SemBuilderFrame *frame, QAction *action)
{
    if (!action) return;
    gr_device *dev = frame ? frame->ActiveCanvas() : nullptr;
    action->setCheckable(true);
    // Without a canvas there is no mode to show, so the button is only disabled and its check mark
    // stays as it was.
    if (!dev) {
        action->setEnabled(false);
        return;
    }
    action->setEnabled(true);
    // Estimation mode 1 is the generalized one; any other value shows the button unchecked.
    const bool generalized = host_sem_state(dev).estmode == 1;
    action->setChecked(generalized);
    // The text names what a click does.
    const QString tip =
        SemBuilderFrame::Text("ui_core", generalized ? "SEM_CHANGE_STANDARD_LINEAR_SEM" : "SEM_CHANGE_GENERALIZED_SEM");
    action->setText(SemBuilderFrame::Text("ui_core", "SEM_TB_GENERALIZED"));
    action->setToolTip(tip);
    action->setStatusTip(tip);
}
