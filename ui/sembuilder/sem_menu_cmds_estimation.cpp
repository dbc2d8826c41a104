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
    const char *dialog;   // "sem_estat", "gsem_estat", "sem_p", "gsem_p", or a test dialog
    const char *word;     // the statistic word; null for a test dialog
    when enabled;
};

const estimation_row ESTIMATION[] = {
    {33269, "sem_estat", "mindices", LINEAR},
    {33316, "sem_estat", "scoretests", LINEAR},
    {33317, "sem_estat", "eqtest", LINEAR},
    {33318, "sem_estat", "teffects", LINEAR},
    {33319, "sem_estat", "stdize", LINEAR},
    {33320, "lrtest", nullptr, ALWAYS},
    {33321, "test", nullptr, ALWAYS},
    {33322, "lincom", nullptr, ALWAYS},
    {33323, "testnl", nullptr, ALWAYS},
    {33324, "nlcom", nullptr, ALWAYS},
    {33326, "sem_estat", "gof", LINEAR},
    {33327, "sem_estat", "eqgof", LINEAR},
    {33328, "sem_estat", "residuals", LINEAR},
    {33329, "sem_estat", "ic", LINEAR},
    {33330, "sem_estat", "ggof", LINEAR},
    {33331, "sem_estat", "ginvariant", LINEAR},
    {33332, "sem_p", "xb", LINEAR},
    {33333, "sem_p", "xblatent", LINEAR},
    {33334, "sem_p", "latent", LINEAR},
    {33335, "sem_p", "scores", LINEAR},
    {33400, "gsem_p", "mu", GENERALIZED},
    {33401, "gsem_p", "eta", GENERALIZED},
    {33402, "gsem_p", "latent", ALWAYS},
    {33336, "sem_estat", "framework", ALWAYS},
    {33337, "sem_estat", "stable", ALWAYS},
    {33338, "sem_estat", "summarize", ALWAYS},
    {33339, "sem_estat", "vce", ALWAYS},
    {33403, "gsem_estat", "eform", GENERALIZED},
};

// The Settings items: the argument of "LaunchDlg".
struct settings_row {
    int id;
    const char *arg;
};
const settings_row SETTINGS[] = {
    {33270, "automation"},
    {33273, "variables_prop allnodes"},
    {33280, "variables_prop latent"},
    {33371, "variables_prop lstd"},
    {33372, "variables_prop lml"},
    {33375, "variables_prop lstdexog"},
    {33376, "variables_prop lstdendog"},
    {33377, "variables_prop lmlexog"},
    {33378, "variables_prop lmlendog"},
    {33281, "variables_prop observed"},
    {33369, "variables_prop olin"},
    {33370, "variables_prop oglm"},
    {33373, "variables_prop olinexog"},
    {33374, "variables_prop olinendog"},
    {33287, "variables_prop error"},
    {33288, "variables_prop lerror"},
    {33289, "variables_prop oerror"},
    {33298, "connections_prop alledges"},
    {33300, "connections_prop path"},
    {33301, "connections_prop cov"},
    {33302, "connections_prop errpath"},
    {33303, "text_prop text"},
    {33388, "area_prop area"},
};

constexpr int CMD_SETTINGS_DEFAULTS = 33351;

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
    if (!r.word) {
        sem_menu_hooks.open_dialog(r.dialog, "", false, host_graph_name(dev), f->ActiveView());
        return;
    }
    const std::string instance = std::string(r.dialog) + "_" + r.word;
    const std::string args = std::string("-") + r.word + "-";
    // The prediction dialogs are refused, in a message box, when the last
    // estimation came from another estimator.
    const bool prediction = std::string(r.dialog).ends_with("_p");
    sem_menu_hooks.open_dialog(r.dialog, instance.c_str(), prediction, args.c_str(), f->ActiveView());
}

}  // namespace

bool sem_estimation_command(SemBuilderFrame *f, int id)
{
    const estimation_row *est = estimation_of(id);
    const settings_row *set = settings_of(id);
    if (!est && !set && id != SEM_CMD_ESTIMATE && id != SEM_CMD_CLEAR_ESTIMATES && id != CMD_SETTINGS_DEFAULTS &&
        id != SEM_CMD_GROUP_BOX)
        return false;
    gr_device *dev = f->ActiveCanvas();
    if (!dev) return true;
    if (est) open_estimation_dialog(f, dev, *est);
    else if (set) host_sem_signal(host_graph_name(dev), "LaunchDlg", set->arg, "");
    else if (id == SEM_CMD_ESTIMATE) host_sem_signal(host_graph_name(dev), "Estimate", "", "");
    else if (id == SEM_CMD_CLEAR_ESTIMATES) host_sem_signal(host_graph_name(dev), "ClearEst", "", "");
    else if (id == CMD_SETTINGS_DEFAULTS) host_sem_signal(host_graph_name(dev), "ClearPrefs", "", "");
    else if (QComboBox *box = f->groupBox(); box && box->currentIndex() >= 0) host_sem_group_signal(dev, box->currentIndex());
    return true;
}

bool sem_estimation_update(SemBuilderFrame *f, int id, QAction *a)
{
    if (id == SEM_CMD_ESTIMATE) {
        const QString tip = SemBuilderFrame::Text("ui_core", "SEM_ESTIMATION_ESTIMATE");
        a->setToolTip(tip);
        a->setStatusTip(tip);
        a->setEnabled(true);
        return true;
    }
    if (settings_of(id) || id == SEM_CMD_CLEAR_ESTIMATES || id == CMD_SETTINGS_DEFAULTS) {
        a->setEnabled(true);
        return true;
    }
    const estimation_row *r = estimation_of(id);
    if (!r) return false;
    const gr_device *dev = f->ActiveCanvas();
    if (r->enabled == ALWAYS) a->setEnabled(true);
    else a->setEnabled(dev && host_sem_state(dev).estmode == (r->enabled == GENERALIZED ? 1 : 0));
    return true;
}

void sem_group_box_update(SemBuilderFrame *f)
{
    if (QComboBox *box = f->groupBox()) {
        const gr_device *dev = f->ActiveCanvas();
        box->setEnabled(dev && host_sem_state(dev).group >= 0);
    }
}
