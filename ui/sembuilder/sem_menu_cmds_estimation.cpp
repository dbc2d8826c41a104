// The SEM Builder's Estimation and Settings menus and the group box: fitting
// and clearing the estimates, the post-estimation dialogs by estimation
// mode, the model's settings dialogs, and the group whose estimates the
// diagram shows.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"

#include <QAction>
#include <QComboBox>

#include <string>

#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_view.h"

namespace {

// When an Estimation item is enabled: always (no update handler), for a
// standard linear model (estimation mode 0), or for a generalized one (1).
enum when : int { ALWAYS, LINEAR, GENERALIZED };

// What an Estimation item opens: a report or prediction dialog with its
// statistic word, or a test dialog by name.
struct estimation_row {
    int id;
    // The ending matters: a name ending in "_p" is opened as a prediction dialog, with the flag
    // set.
    const char *dialog;   // "sem_estat", "gsem_estat", "sem_p", "gsem_p", or a test dialog
    // Null also decides what the dialog receives: the canvas name instead of a statistic word.
    const char *word;     // the statistic word; null for a test dialog
    // Read only by the update handler. The command itself does not test the mode again.
    when enabled;
};

// The command and update handlers share this table, so a new row gives an item both its action and
// its enabling rule. A number may appear once, since the search stops at the first match.
const estimation_row ESTIMATION[] = {
    {SEM_CMD_TESTCIS_MODIFICATION_INDICES, "sem_estat", "mindices", LINEAR},
    {SEM_CMD_TESTCIS_SCORES_LINEAR_CONSTRAINTS, "sem_estat", "scoretests", LINEAR},
    {SEM_CMD_TESTCIS_EQUATION, "sem_estat", "eqtest", LINEAR},
    {SEM_CMD_TESTCIS_DIRECT_INDIRECT_EFFECTS, "sem_estat", "teffects", LINEAR},
    {SEM_CMD_TESTCIS_STANDARDIZED_PARAMETERS, "sem_estat", "stdize", LINEAR},
    {SEM_CMD_TESTCIS_LIKELIHOOD, "lrtest", nullptr, ALWAYS},
    {SEM_CMD_TESTCIS_WALD_LINEAR_HYPOTHESES, "test", nullptr, ALWAYS},
    {SEM_CMD_TESTCIS_LINEAR_COMBINATION_PARAMETERS, "lincom", nullptr, ALWAYS},
    {SEM_CMD_TESTCIS_WALD_NONLINEAR_HYPOTHESES, "testnl", nullptr, ALWAYS},
    {SEM_CMD_TESTCIS_NONLINEAR_COMBINATION_PARAMETERS, "nlcom", nullptr, ALWAYS},
    {SEM_CMD_GOODNESSFIT_OVERALL_GOODNESS_FIT, "sem_estat", "gof", LINEAR},
    {SEM_CMD_GOODNESSFIT_EQUATION, "sem_estat", "eqgof", LINEAR},
    {SEM_CMD_GOODNESSFIT_MATRICES_RESIDUALS, "sem_estat", "residuals", LINEAR},
    {SEM_CMD_GOODNESSFIT_INFORMATION_CRITERION, "sem_estat", "ic", LINEAR},
    {SEM_CMD_GROUPSTATISTICS_GROUP, "sem_estat", "ggof", LINEAR},
    {SEM_CMD_GROUPSTATISTICS_TEST_INVARIANCE_PARAMETERS, "sem_estat", "ginvariant", LINEAR},
    {SEM_CMD_PREDICTIONS_OBSERVED_ENDOGENOUS, "sem_p", "xb", LINEAR},
    {SEM_CMD_PREDICTIONS_LATENT_ENDOGENOUS, "sem_p", "xblatent", LINEAR},
    {SEM_CMD_PREDICTIONS_FACTOR_SCORES, "sem_p", "latent", LINEAR},
    {SEM_CMD_PREDICTIONS_EQUATION, "sem_p", "scores", LINEAR},
    {SEM_CMD_PREDICTIONS_GENERALIZEDRESPONSE_MEAN, "gsem_p", "mu", GENERALIZED},
    {SEM_CMD_PREDICTIONS_GENERALIZEDRESPONSE_LINEAR, "gsem_p", "eta", GENERALIZED},
    {SEM_CMD_PREDICTIONS_EMPIRICALBAYES, "gsem_p", "latent", ALWAYS},
    {SEM_CMD_OTHER_REPORT_MODEL_FRAMEWORK, "sem_estat", "framework", ALWAYS},
    {SEM_CMD_OTHER_ASSESSSTABILITY_NONRECURSIVE_SYSTEMS, "sem_estat", "stable", ALWAYS},
    {SEM_CMD_OTHER_ESTIMATION, "sem_estat", "summarize", ALWAYS},
    {SEM_CMD_OTHER_VARIANCE, "sem_estat", "vce", ALWAYS},
    {SEM_CMD_OTHER_REPORTEXPONENTIATEDCOEFFICIENTS, "gsem_estat", "eform", GENERALIZED},
};

// The Settings items: the argument of "LaunchDlg".
struct settings_row {
    int id;
    const char *arg;
};
// The whole string, including the part after the space, is sent as one argument of the signal.
const settings_row SETTINGS[] = {
    {SEM_CMD_SETTINGS_AUTOMATION, "automation"},
    {SEM_CMD_SETTINGS_VARIABLES, "variables_prop allnodes"},
    {SEM_CMD_SETTINGS_LATENT, "variables_prop latent"},
    {SEM_CMD_SETTINGS_LATENTSTANDARD, "variables_prop lstd"},
    {SEM_CMD_SETTINGS_LATENTMULTILEVEL, "variables_prop lml"},
    {SEM_CMD_SETTINGS_LATENTSTANDARDEXOGENOUS, "variables_prop lstdexog"},
    {SEM_CMD_SETTINGS_LATENTSTANDARDENDOGENOUS, "variables_prop lstdendog"},
    {SEM_CMD_SETTINGS_LATENTMULTILEVELEXOGENOUS, "variables_prop lmlexog"},
    {SEM_CMD_SETTINGS_LATENTMULTILEVELENDOGENOUS, "variables_prop lmlendog"},
    {SEM_CMD_SETTINGS_OBSERVED, "variables_prop observed"},
    {SEM_CMD_SETTINGS_OBSERVEDLINEAR, "variables_prop olin"},
    {SEM_CMD_SETTINGS_OBSERVEDGENERALIZED, "variables_prop oglm"},
    {SEM_CMD_SETTINGS_OBSERVEDLINEAREXOGENOUS, "variables_prop olinexog"},
    {SEM_CMD_SETTINGS_OBSERVEDLINEARENDOGENOUS, "variables_prop olinendog"},
    {SEM_CMD_SETTINGS_ERROR, "variables_prop error"},
    {SEM_CMD_SETTINGS_LATENT_ERROR, "variables_prop lerror"},
    {SEM_CMD_SETTINGS_OBSERVED_ERROR, "variables_prop oerror"},
    {SEM_CMD_SETTINGS_CONNECTIONS, "connections_prop alledges"},
    {SEM_CMD_SETTINGS_PATHS, "connections_prop path"},
    {SEM_CMD_SETTINGS_COVARIANCES, "connections_prop cov"},
    {SEM_CMD_SETTINGS_ERROR_PATHS, "connections_prop errpath"},
    {SEM_CMD_SETTINGS_TEXT, "text_prop text"},
    {SEM_CMD_SETTINGS_AREA, "area_prop area"},
};

constexpr int CMD_SETTINGS_DEFAULTS = SEM_CMD_SETTINGS_SETTINGSDEFAULTS;

// The pointer refers to the static table, so it stays valid and must not be freed. Null means that
// the number is not an item of that table, and both handlers rely on this to tell the commands
// apart.
const estimation_row *estimation_of(int id)
{
    for (const estimation_row &r : ESTIMATION)
        if (r.id == id) return &r;
    return nullptr;
}

const settings_row *settings_of(int id)
{
    for (const settings_row &r : SETTINGS)
        if (r.id == id) return &r;
    return nullptr;
}

void open_estimation_dialog(SemBuilderFrame *f, const gr_device *dev, const estimation_row &r)
{
    // The test dialogs work on a named diagram and have a single form, so they get the canvas name
    // and an empty instance.
    if (!r.word) {
        sem_menu_hooks.open_dialog(r.dialog, "", false, host_graph_name(dev), f->ActiveView());
        return;
    }
    // The instance name keeps the statistics of one dialog apart. "sem_estat" with "mindices"
    // gives the instance "sem_estat_mindices" and the argument "-mindices-".
    const std::string instance = std::string(r.dialog) + "_" + r.word;
    const std::string args = std::string("-") + r.word + "-";
    // The prediction dialogs are refused, in a message box, when the last
    // estimation came from another estimator.
    const bool prediction = std::string(r.dialog).ends_with("_p");
    // Both strings are locals, so the pointers handed over are valid only until this call returns.
    sem_menu_hooks.open_dialog(r.dialog, instance.c_str(), prediction, args.c_str(), f->ActiveView());
}

}  // namespace

bool sem_estimation_command(SemBuilderFrame *f, int id)
{
    // Both lookups come before the canvas is asked for, so a number from another menu returns
    // false even when no diagram is open.
    const estimation_row *est = estimation_of(id);
    const settings_row *set = settings_of(id);
    if (!est && !set && id != SEM_CMD_ESTIMATE && id != SEM_CMD_CLEAR_ESTIMATES && id != CMD_SETTINGS_DEFAULTS &&
        id != SEM_CMD_GROUP_BOX)
        return false;
    gr_device *dev = f->ActiveCanvas();
    // The number is one of ours, so it counts as handled although there is no diagram to act on.
    if (!dev) return true;
    // The branches run from the tables to the single commands, which leaves the group box number
    // for the last one. There a missing box, or an index of -1 for no choice, sends nothing;
    // otherwise the index is passed on as the group.
    if (est) open_estimation_dialog(f, dev, *est);
    else if (set) host_sem_signal(host_graph_name(dev), "LaunchDlg", set->arg, "");
    else if (id == SEM_CMD_ESTIMATE) host_sem_signal(host_graph_name(dev), "Estimate", "", "");
    else if (id == SEM_CMD_CLEAR_ESTIMATES) host_sem_signal(host_graph_name(dev), "ClearEst", "", "");
    else if (id == CMD_SETTINGS_DEFAULTS) host_sem_signal(host_graph_name(dev), "ClearPrefs", "", "");
    else if (QComboBox *box = f->groupBox(); box && box->currentIndex() >= 0) host_sem_group_signal(dev, box->currentIndex());
    return true;
}

// Knows the same numbers as the command handler except the group box, for which it returns false.
// The box gets its state from sem_group_box_update.
bool sem_estimation_update(SemBuilderFrame *f, int id, QAction *a)
{
    if (id == SEM_CMD_ESTIMATE) {
        const QString tip = SemBuilderFrame::Text("ui_core", "SEM_ESTIMATION_ESTIMATE");
        a->setToolTip(tip);
        a->setStatusTip(tip);
        a->setEnabled(true);
        return true;
    }
    // These stay enabled without a canvas, and the command handler then does nothing.
    if (settings_of(id) || id == SEM_CMD_CLEAR_ESTIMATES || id == CMD_SETTINGS_DEFAULTS) {
        a->setEnabled(true);
        return true;
    }
    const estimation_row *r = estimation_of(id);
    if (!r) return false;
    const gr_device *dev = f->ActiveCanvas();
    // An item that does not depend on the mode is enabled even with no canvas. The others need a
    // canvas whose estmode matches: 0 for LINEAR, 1 for GENERALIZED. With estmode 1, for example,
    // the "mu" prediction is enabled and "mindices" is disabled.
    if (r->enabled == ALWAYS) a->setEnabled(true);
    else a->setEnabled(dev && host_sem_state(dev).estmode == (r->enabled == GENERALIZED ? 1 : 0));
    return true;
}

void sem_group_box_update(SemBuilderFrame *f)
{
    // The frame may have no group box, and then there is nothing to update.
    if (QComboBox *box = f->groupBox()) {
        const gr_device *dev = f->ActiveCanvas();
        // A negative group number means the model has no groups. Group 0 is a valid one and
        // enables the box, while a missing canvas disables it.
        box->setEnabled(dev && host_sem_state(dev).group >= 0);
    }
}
