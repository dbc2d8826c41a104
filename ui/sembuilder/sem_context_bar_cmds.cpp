// The commands of the Context Bar's controls: the committed text of a
// field or box becomes a signal to the model (names and variables checked
// first, display labels of colours and levels turned into their values),
// and the buttons send theirs or open the level dialog or the text dialog.
// Every text the user typed goes through the signal sender, which refuses
// (with a message) one that could end the line or its quotes.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "kernel/interp/settings/l10n_texts.h"

#include "ui/sembuilder/sem_context_bar.h"

#include <QToolBar>

#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/semcanvas/sem_signal.h"
#include "kernel/interp/core/names.h"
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
    semgui_signal(dev->name, verb, arg.c_str(), label, true);
    semgui_signal(dev->name, "Draw", "", "");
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
    semgui_signal(dev->name, "SetStyleSelected", ("areastyle.fillcolor " + arg).c_str(), "", true);
    semgui_signal(dev->name, "SetStyleSelected", ("areastyle.line.color " + arg).c_str(), "", true);
    semgui_signal(dev->name, "Draw", "", "");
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
        semgui_signal_var(dev, var->text().toStdString().c_str(), prefix.c_str());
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
    case SEM_BAR_VARIABLE: semgui_set_variable(dev, text.c_str()); break;
    case SEM_BAR_RESPONSE:
        semgui_set_variable(dev, text.c_str());
        // The level list follows the chosen variable.
        RefreshLevelList(bar, text);
        break;
    case SEM_BAR_PROPERTIES: semgui_signal(dev->name, "SelectionsDlg", "", ""); break;
    case SEM_BAR_NAME:
        // A name with a blank or one the language would refuse never
        // reaches the model; an empty one clears the name.
        if (!text.empty() && (text.find(' ') != std::string::npos || name_check(text.c_str(), false) != 0)) {
            sem_host_error_box(dev, l10n_ui_ex(0, "SEM_MSGBOX_INVALID_NAME"));
            break;
        }
        semgui_signal(dev->name, "SetName", text.c_str(), "set latent variable name", true);
        break;
    case SEM_BAR_ROTATE_LEFT: semgui_signal(dev->name, "RotateError", "left", "rotate error"); break;
    case SEM_BAR_ROTATE_RIGHT: semgui_signal(dev->name, "RotateError", "right", "rotate error"); break;
    case SEM_BAR_MIRROR: semgui_signal(dev->name, "MirrorCov", "", "mirror covariance"); break;
    case SEM_BAR_LEVEL_VARS:
        semgui_signal(dev->name, "SetMultilevelLatent", text.c_str(), "set level variables", true);
        break;
    case SEM_BAR_LEVEL_VARS_DLG:
        if (sem_host.open_dialog) sem_host.open_dialog(dev, "sg__mllatvars", dev->name);
        break;
    case SEM_BAR_MODIFY_TEXT:
        if (sem_host.text_dialog) sem_host.text_dialog(dev, 1, 0, 0);
        break;
    case SEM_BAR_FAMILYLINK:
        if (text.size() > SETTING_TEXT_MAX) break;
        semgui_signal(dev->name, "SetSelected", ("familylink \"" + text + "\"").c_str(), "set family and link", true);
        semgui_signal(dev->name, "Reselect", "", "");
        semgui_signal(dev->name, "Draw", "", "");
        break;
    case SEM_BAR_LEVEL: level_command(bar, dev, text); break;
    default: break;
    }
}

}  // namespace sem_bar
