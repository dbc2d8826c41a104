// The view of one do-file editor tab: the editing component set up from the
// do-file editor's settings with the command-language lexer. It answers the
// component's notifications (automatic indentation, the unsaved-changes
// marker "*" in the title, brace highlighting, the line-number margin,
// folding) and owns the commands that act on the text: encodings and line
// ends, display switches, zoom, the context menu, the status-bar line and
// column, and Show in Viewer. Every view is in the process-wide list of open
// views (construction order) that the settings-apply routines walk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QMargins>
#include <Qsci/qsciscintilla.h>

class DoEditDocument;
class DoEditLexer;

// The commands of the view (the frame routes its menus and keys to them).
enum DoEditViewCommand : int {
    DOEDIT_CMD_INSERT_FILE = 33149,
    DOEDIT_CMD_CONVERT_UTF8 = 33416,
    DOEDIT_CMD_EOL_UNIX = 33396,
    DOEDIT_CMD_EOL_WIN = 33397,
    DOEDIT_CMD_SHOW_WHITESPACE = 38791,
    DOEDIT_CMD_SHOW_EOL = 38806,
    DOEDIT_CMD_INDENT_GUIDE = 38799,
    DOEDIT_CMD_WRAP_LINES = 38800,
    DOEDIT_CMD_ZOOM_IN = 33393,
    DOEDIT_CMD_ZOOM_OUT = 33394,
    DOEDIT_CMD_ZOOM_RESET = 33395,
    DOEDIT_CMD_SHOW_IN_VIEWER = 38811,
    DOEDIT_CMD_GOTO_LINE = 38771,
    DOEDIT_CMD_UNDO = 57643,
    DOEDIT_CMD_REDO = 57644,
    DOEDIT_CMD_CUT = 57635,
    DOEDIT_CMD_COPY = 57634,
    DOEDIT_CMD_PASTE = 57637,
    DOEDIT_CMD_DELETE = 32834,
    DOEDIT_CMD_SELECT_ALL = 57642,
    DOEDIT_CMD_FIND = 57636,
    DOEDIT_CMD_FIND_NEXT = 57640,
    DOEDIT_CMD_REPLACE = 57641,
    DOEDIT_CMD_CLEAR = 57632,
    DOEDIT_CMD_PRINT = 57607,
    DOEDIT_CMD_PAGE_SETUP = 57605,
    DOEDIT_CMD_EXECUTE = 32846,
    DOEDIT_CMD_EXECUTE_QUIETLY = 32847,
    DOEDIT_CMD_INCLUDE = 32855,
    DOEDIT_CMD_EXECUTE_TO_BOTTOM = 32849,
    DOEDIT_CMD_BOOKMARK = 38773,
    DOEDIT_CMD_NEXT_BOOKMARK = 38777,
    DOEDIT_CMD_PREV_BOOKMARK = 38784,
};

// What the view asks of its neighbours: the go-to-line dialog, the two
// encoding dialogs and the state of the kernel's windows. An unset
// go-to-line hook answers as if the dialog were cancelled (nothing
// changes), an unset busy hook as if the windows were idle; the encoding
// and file hooks stand in for their dialogs in tests.
struct doedit_view_hooks_t {
    // The go-to-line dialog over the view.
    void (*goto_line)(class DoEditView *view) = nullptr;
    // The open-encoding dialog with its message (empty: its own) and with
    // its do-not-ask-again box hidden when hide_check; true on OK with the
    // chosen encoding. Null: the dialog itself (doedit_encoding_dialogs).
    bool (*open_encoding)(QsciScintilla *view, const std::string &message, bool hide_check,
                          std::string *encoding) = nullptr;
    // The encodings dialog with preselect chosen; true on OK. Null: the
    // dialog itself.
    bool (*encodings)(QsciScintilla *view, const std::string &preselect, std::string *choice) = nullptr;
    // The files chosen in the Insert File dialog, in the dialog's order;
    // false when cancelled. Null: the file dialog.
    bool (*insert_file_names)(DoEditView *view, std::vector<std::string> *paths) = nullptr;
    // The print dialog over printer, with its Selection choice offered and
    // ticked when selection; true on OK. Null: the print dialog.
    bool (*print_dialog)(DoEditView *view, class QPrinter *printer, bool selection) = nullptr;
    // A graph editor in edit mode, or a programmed dialog of the kernel on
    // screen (the run commands are then disabled).
    bool (*kernel_dialog_busy)() = nullptr;
};
extern doedit_view_hooks_t doedit_view_hooks;

// Set by the frame while it opens a file: the line-number margin is then
// sized once after the load rather than at every added line.
extern bool doedit_frame_loading;

// The settings applied again to every open view after the options pages
// changed them: apply_settings re-applies what differs from each view's
// copies, reapply_all everything. Installed as the window services' hooks
// (gui_doedit_apply_settings, gui_doedit_reapply_all) by the first view.
void doedit_views_apply_settings();
void doedit_views_reapply_all();

class DoEditView : public QsciScintilla {
    Q_OBJECT
public:
    explicit DoEditView(QWidget *parent = nullptr);
    ~DoEditView() override;

    // The open views in construction order.
    static const std::vector<DoEditView *> &OpenViews();

    DoEditDocument *Document() const { return doc_; }
    void SetDocument(DoEditDocument *doc) { doc_ = doc; }
    DoEditLexer *Lexer() const { return lexer_; }

    // A message to the component through its direct function.
    long Send(unsigned int msg, unsigned long wparam = 0, long lparam = 0) const;
    long SendText(unsigned int msg, unsigned long wparam, const char *lparam) const;

    // The set-up after the view is placed: lexer, word lists, classifiers,
    // then the settings.
    void OnInitialUpdate();
    // Selects the lexer module of that name ("do" or "donocase") with the
    // word lists; false for another name (the lexer stays).
    bool SetLexerByName(const char *name);
    void SetupEditor();
    void ApplyFont();
    void ApplyColors();
    void ApplySyntaxColoring(bool force);
    void DefineStyle(int style, uint32_t fore, uint32_t back, int size, const char *font);
    void UpdateLineNumberMargin();
    void SetWrap(bool on);
    // SCI_SETEOLMODE and SCI_CONVERTEOLS with mode 0, 1 or 2; else nothing.
    void ApplyEolMode(int mode);
    // After an open: offers a conversion when the text is not UTF-8 (unless
    // "DoNotPromptNoUTF8" says not to ask); true when the text was converted.
    bool CheckUtf8AfterOpen();
    bool HasSelection() const;
    void SetDocumentPath(const QString &path);
    bool LastLineIsBlank() const;
    // The whole text as the component holds it.
    std::string AllText() const;
    void ConvertToUtf8();
    void InsertFile();
    // The brace beside the caret (the one before it wins) and its partner;
    // -1 for none.
    void FindBraceAtCaret(long *brace, long *match) const;
    void OnFoldChanged(int line, int level_now, int level_prev);
    // The system colours changed: the settings' colours are read again and
    // applied.
    void OnThemeChanged();
    // The settings that differ from the view's copies applied again; with
    // all, every setting (font and colours included).
    void ApplyChangedSettings(bool all);

    // Prints the text (or, when chosen in the dialog, the selected lines)
    // with the page margins; true when it was printed, false when the dialog
    // was cancelled or printing failed.
    bool Print();
    // The print preview of the whole document (Qt's preview window).
    void PrintPreview();
    // The page-setup dialog; its margins are kept in "PageSetup".
    void PageSetup();

    // Runs a command of this view; false when it is not one.
    bool OnCommand(int id);
    // Enabled state, check state and tool-tip text of a command.
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    QString CommandText(int id) const;
    // The status-bar pane: line and column of the caret, 1-based.
    QString StatusLineText() const;
    // The context menu's entries and their enabled states, as built.
    struct MenuEntry {
        int id;   // 0: separator
        QString text;
        bool enabled;
    };
    std::vector<MenuEntry> ContextMenuEntries() const;
    // Sends the component the command a context-menu entry stands for.
    void RunContextCommand(int id);

    // The settings as taken at construction (some refreshed when applied).
    struct SettingsCopies {
        int TabWidth = 4, AutoIndent = 1, SyntaxColor = 1, ShowLineNo = 1, FoldCode = 1, Margin = 1, AutoSave = 0,
            CaretStyle = 0, VGuild = 1, VGuildCols = 80;
    } copies;
    bool show_white_space = false;
    bool show_line_ends = false;
    // Print margins from "PageSetup", in millimetres.
    QMargins page_margins;

    // The encoding Convert to UTF-8 offers first (process-wide).

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void onCharAdded(int ch);
    void onSavePointLeft();
    void onSavePointReached();
    void onUpdateUi(int updated);
    void onModified(int pos, int type, const char *text, int len, int added, int line, int now, int prev, int,
                    int);
    void onMarginClick(int position, int modifiers, int margin);
    void onNeedShown(int position, int length);
    void expandChildren(int line, int level);
    void cancelCallTip();
    std::string readFile(const std::string &path, bool *ok) const;

    DoEditDocument *doc_ = nullptr;
    DoEditLexer *lexer_ = nullptr;
};
