// The automatic update check after start-up with its prompt, the notice
// and session end after an installation, and the message boxes of the
// update on the terminal: a box is its text on a line of the Results; a
// question is asked when standard input is a terminal and otherwise takes
// its silent answer.
#pragma once
#include <string>

// Icons of an update box.
enum update_icon : int { UPDATE_INFO = 0, UPDATE_QUESTION = 1, UPDATE_WARNING = 2, UPDATE_ERROR = 3 };

// Shows a box: text and detail (localisation keys are looked up first and
// fall back to the text given). A question returns 0 for yes, 1 for no;
// without a terminal its answer is yes. Every other box returns 0. In the
// desktop the box is the window layer's message box.
int update_box(int icon, const std::string &text, const std::string &detail);

// The desktop's message box, set by the window layer: the icon, the text
// and the detail (empty: none); the button chosen (0 Yes and 1 No for a
// question), or -1 when no box can be shown, and the box is then written
// into the Results as on a terminal.
struct update_box_hooks {
    int (*show)(int icon, const char *text, const char *detail) = nullptr;
};
extern update_box_hooks update_box_host;
// A localised "ui_ex" text of key, or fallback when the texts have none.
std::string update_ui_text(const char *key, const char *fallback);

// The answer of the prompt: 0 check now, 1 next launch, 2 in
// update_interval days, 3 disable; always_prompt is its check box.
struct update_prompt_answer {
    int choice = 0;
    bool always_prompt = true;
    bool cancelled = false;   // left with Break: nothing is stored or checked
};
// The prompt on the terminal: the four choices numbered, then the check
// box as a yes/no question; without a terminal the defaults (check now,
// the stored update_prompt); Break at either question cancels it. Tests
// put their own answerer here.
using update_prompt_fn = update_prompt_answer (*)(int interval);
extern update_prompt_fn update_prompt_dialog;
update_prompt_answer update_prompt_terminal(int interval);

// The start-up check, once after the profile do-files; *shown is set when
// the prompt was shown. 0 or the check's code.
int update_check_prompt(int *shown);

// After an installation: unless silent the installed box, a wait of 2 s,
// the relaunch flag, and the hidden command "exit" queued.
void update_installed_exit(bool silent);
