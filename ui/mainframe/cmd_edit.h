// The Command window: the edit control in which command lines are typed, a
// QScintilla editor (so the component's SCI_ messages apply). Enter hands
// the trimmed line to the kernel through the keyboard ring; the keys the
// kernel gives a meaning to (history, Tab completion, Escape, function keys,
// scrolling the Results) go on to cmdwin_keydown. The kernel reaches the
// control through command_window_editor while it exists.
#pragma once
#include <cstddef>
#include <string>

#include <Qsci/qsciscintilla.h>

// The paste limit: the bytes of the text after a paste must stay below it.
constexpr size_t CMDWIN_PASTE_LIMIT = 65536;

// The line Enter submits: trailing blanks, then tabs, then line feeds,
// then carriage returns are cut, each only when the text also holds another
// character; leading carriage returns are skipped unless the text is only
// carriage returns. Leading blanks, tabs and line feeds stay.
std::string cmdwin_trim_line(const std::string &text);

// Whether a paste of clip (UTF-8) over a text of text_bytes bytes with a
// selection of selected_bytes bytes stays under CMDWIN_PASTE_LIMIT bytes.
bool cmdwin_paste_fits(size_t text_bytes, const std::string &clip, size_t selected_bytes);

// Writes the Command window's font record (section "Command").
void cmdwin_font_save();

class CCmdEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit CCmdEdit(QWidget *parent = nullptr);
    ~CCmdEdit() override;

    // Applies the kept command-window font (the window layer's record).
    void ApplyFont();
    // The record again from the saved font ("Command"), or the default
    // when none is saved or saved is false; then applied.
    void ReloadFont(bool saved);
    // The fixed face at the given point size, then applied.
    void SetFontSize(int points);
    void ApplyColors();

    // Submits the text as Enter does: trimmed into the keyboard ring with a
    // carriage return, then the control is emptied. False when the line
    // could not be had or the ring has no room for it (nothing submitted),
    // and when it is longer than the kernel reads whole: it is refused
    // ("command too long", r(1004)) and stays in the control.
    bool SubmitLine();
    // The paste of the clipboard's text; false when refused.
    bool PasteClipboard();
    // The paste of a given text under the limit; false when refused.
    bool PasteText(const QString &text);
    // Context-menu and Edit-menu commands by id (199 undo, 768 cut, 769
    // copy, 770 paste, 771 delete, 177 select all, 147 the frame's copy,
    // 32881 the frame's select all, 61952 the font dialog); -1 for an id
    // that is not the control's.
    long OnCommand(int id);
    // The enabled state of a context-menu item by id.
    bool CommandEnabled(int id) const;

    bool swallow_pending() const { return swallow_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool event(QEvent *e) override;

private:
    void ChooseFont();
    // Names picked in the Variables pane come here from now on.
    void TakeInsertTarget();
    bool swallow_ = false;     // Enter took a completion entry
    std::string line_;         // the line buffer Enter copies into
};

// The Command window's text into buffer (at most size bytes with the NUL,
// cut on a character boundary); the bytes copied without the NUL, or -1
// with no Command window.
int gui_command_window_get_text(char *buffer, int size);
// Replaces the Command window's text (caret at the end); with keep_undo
// the undo collection goes on, without it the undo history is emptied.
// Nothing without a Command window.
void gui_command_window_set_text(const char *text, int keep_undo);

// The Command window of the main frame (null without one); the kernel's
// command_window_editor follows it.
CCmdEdit *gui_command_window();
void gui_command_window_attach(CCmdEdit *edit);
