// The commands of the Context Bar's controls: the committed text of a
// field or box becomes a signal to the model (names and variables checked
// first, display labels of colours and levels turned into their values),
// and the buttons send theirs or open the level dialog or the text dialog.
// Every text the user typed goes through the signal sender, which refuses
// (with a message) one that could end the line or its quotes.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/graph.h"
#include "include/korva/host/language.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/sem_host.h"
#include "ui/shell/gui_ui_helpers.h"

#include "ui/sembuilder/sem_context_bar.h"

#include <QToolBar>

#include <string>

#include "ui/sembuilder/sem_frame.h"

namespace sem_bar {

namespace {

// The longest text a setting field sends.
constexpr size_t SETTING_TEXT_MAX = 5280;

// A setting of the selection: the word and the text in double quotes, then
// "Draw". A text over the limit sends nothing.
void send_setting(gr_device *dev, const char *verb, const char *word, const std::string &text, const char *label)
{
    if (text.size() > SETTING_TEXT_MAX) return;
    const std::string arg = std::string(word) + " \"" + text + "\"";
    host_sem_signal(host_graph_name(dev), verb, arg.c_str(), label, true);
    host_sem_signal(host_graph_name(dev), "Draw", "", "");
}

struct setting_row {
    int id;
    const char *verb, *word, *label;
};
const setting_row SETTINGS[] = {
    {SEM_BAR_CNS_CONS, "SetSelected", "cns_cons", "set constraint"},
    {SEM_BAR_CNS, "SetSelected", "cns", "set constraint"},
    {SEM_BAR_CNS_MEAN, "SetSelected", "cns_mean", "set constraint"},
    {SEM_BAR_CNS_VAR, "SetSelected", "cns_var", "set constraint"},
    {SEM_BAR_TEXT_SIZE, "SetStyleSelected", "textstyle.size", "set font size"},
    {SEM_BAR_LABEL, "SetSelected", "label", "set latent variable label"},
    {SEM_BAR_ERRLABEL, "SetSelected", "errlabel", "set error variable label"},
};

void colour_command(gr_device *dev, const std::string &typed)
{
    const std::string text = CutUtf8(typed, 199);
    std::string colour;
    if (!ValueOfLabel(text, "__SEM_STYLES_LABEL.color", "__SEM_STYLES.color", 199, &colour)) colour = text;
    if (!dev) return;
    const std::string arg = "\"" + colour + "\"";
    host_sem_signal(host_graph_name(dev), "SetStyleSelected", ("areastyle.fillcolor " + arg).c_str(), "", true);
    host_sem_signal(host_graph_name(dev), "SetStyleSelected", ("areastyle.line.color " + arg).c_str(), "", true);
    host_sem_signal(host_graph_name(dev), "Draw", "", "");
}

void level_command(QToolBar *bar, gr_device *dev, const std::string &typed)
{
    const std::string text = CutUtf8(typed, 5399);
    std::string prefix;
    bool arrays = false;
    if (!ValueOfLabel(text, "__SEM_STYLES_LABEL.cts__level", "__SEM_STYLES.cts__level", 128, &prefix, &arrays))
        prefix = text;
    if (!arrays || !dev) return;
    if (SemBarControl *var = Control(bar, SEM_BAR_RESPONSE))
        host_sem_variable_prefix_signal(dev, var->text().toStdString().c_str(), prefix.c_str());
}

}  // namespace

void Command(SemBuilderFrame *frame, int id)
{
    QToolBar *bar = ContextBar(frame);
    SemBarControl *c = Control(bar, id);
    if (!c) return;
    const std::string text = c->text().toStdString();
    gr_device *dev = frame->ActiveCanvas();
    // The colour's look-up needs no canvas; everything else does.
    if (id == SEM_BAR_COLOR) return colour_command(dev, text);
    if (!dev) return;
    for (const setting_row &r : SETTINGS)
        if (r.id == id) return send_setting(dev, r.verb, r.word, text, r.label);
    switch (id) {
    case SEM_BAR_VARIABLE: host_sem_variable_signal(dev, text.c_str()); break;
    case SEM_BAR_RESPONSE:
        host_sem_variable_signal(dev, text.c_str());
        // The level list follows the chosen variable.
        RefreshLevelList(bar, text);
        break;
    case SEM_BAR_PROPERTIES: host_sem_signal(host_graph_name(dev), "SelectionsDlg", "", ""); break;
    case SEM_BAR_NAME:
        // A name with a blank or one the language would refuse never
        // reaches the model; an empty one clears the name.
        if (!text.empty() && (text.find(' ') != std::string::npos || host_lang_name_check(text.c_str(), false) != 0)) {
            host_sem_error_box(dev, gui_text_ui_ex("SEM_MSGBOX_INVALID_NAME").toUtf8().constData());
            break;
        }
        host_sem_signal(host_graph_name(dev), "SetName", text.c_str(), "set latent variable name", true);
        break;
    case SEM_BAR_ROTATE_LEFT: host_sem_signal(host_graph_name(dev), "RotateError", "left", "rotate error"); break;
    case SEM_BAR_ROTATE_RIGHT: host_sem_signal(host_graph_name(dev), "RotateError", "right", "rotate error"); break;
    case SEM_BAR_MIRROR: host_sem_signal(host_graph_name(dev), "MirrorCov", "", "mirror covariance"); break;
    case SEM_BAR_LEVEL_VARS:
        host_sem_signal(host_graph_name(dev), "SetMultilevelLatent", text.c_str(), "set level variables", true);
        break;
    case SEM_BAR_LEVEL_VARS_DLG:
        if (host_sem_hooks().open_dialog) host_sem_hooks().open_dialog(dev, "sg__mllatvars", host_graph_name(dev));
        break;
    case SEM_BAR_MODIFY_TEXT:
        if (host_sem_hooks().text_dialog) host_sem_hooks().text_dialog(dev, 1, 0, 0);
        break;
    case SEM_BAR_FAMILYLINK:
        if (text.size() > SETTING_TEXT_MAX) break;
        host_sem_signal(host_graph_name(dev), "SetSelected", ("familylink \"" + text + "\"").c_str(), "set family and link", true);
        host_sem_signal(host_graph_name(dev), "Reselect", "", "");
        host_sem_signal(host_graph_name(dev), "Draw", "", "");
        break;
    case SEM_BAR_LEVEL: level_command(bar, dev, text); break;
    default: break;
    }
}

}  // namespace sem_bar
