// The editing commands of the do-file editor's view: clipboard and undo,
// selecting and deleting lines, shifting and re-indenting lines, line
// comments of the command language, case changes, bookmarks and bracket
// navigation. They act on the view's editing component through its messages;
// positions are byte positions of its UTF-8 text. Block comments rely on the
// lexer's styles: 1 to 5 are /* */ comments by depth, 6 a // comment, 7 a
// comment line beginning with *.
#pragma once

class DoEditView;

// The editing command ids (the frame routes its Edit menu and keys here).
enum DoEditEditCommand : int {
    DOEDIT_CMD_SELECT_LINE = 32850,
    DOEDIT_CMD_DELETE_LINE = 32851,
    DOEDIT_CMD_SHIFT_RIGHT = 32837,
    DOEDIT_CMD_SHIFT_LEFT = 32836,
    DOEDIT_CMD_REINDENT = 32838,
    DOEDIT_CMD_TOGGLE_COMMENT = 32852,
    DOEDIT_CMD_ADD_BLOCK_COMMENT = 32853,
    DOEDIT_CMD_REMOVE_BLOCK_COMMENT = 32854,
    DOEDIT_CMD_UPPERCASE = 38796,
    DOEDIT_CMD_LOWERCASE = 38798,
    DOEDIT_CMD_MATCH_BRACE = 32769,
    DOEDIT_CMD_BALANCE_BRACES = 32770,
};

// Runs an editing command on the view; false when id is not one of them.
bool doedit_edit_command(DoEditView *view, int id);

// Selects the caret's line without its line end.
void doedit_select_line(DoEditView *view);
// Shifts the selected lines (or the caret's line) one tab stop right or
// left; a selection inside one line stays on the same text.
void doedit_shift_lines(DoEditView *view, bool right);
// Re-indents the selected lines from the folder's block levels, as one undo
// step.
void doedit_reindent(DoEditView *view);
// Line comments over the selected lines. test_only: true when the lines are
// all commented or all uncommented, false when mixed (nothing changes).
// Otherwise mode 0 toggles each line, mode 2 comments every line, as one
// undo step; answers true.
bool doedit_toggle_line_comments(DoEditView *view, int mode, bool test_only);
// Toggle comment: each line toggled when they agree, else all commented.
void doedit_toggle_comment(DoEditView *view);
// Encloses the selection in a block comment (widened over the comments it
// starts or ends in), the markers on lines of their own for whole lines;
// the new comment is selected. One undo step.
void doedit_add_block_comment(DoEditView *view);
// Removes the markers of the block comment at or in the selection; nothing
// for a range too short to hold both. One undo step.
void doedit_remove_block_comment(DoEditView *view);
// Deletes "/*" at *s and "*/" ending at *e (each with its blank, a marker
// left alone on its line with its line end); *e moves back by the bytes
// deleted. False when neither marker was there.
bool doedit_remove_block_comment_markers(DoEditView *view, long *s, long *e);
// Bookmarks (marker 0): toggled on the caret's line; next and previous move
// to the nearest bookmarked line below or above and beep (no wrap) when
// there is none.
void doedit_toggle_bookmark(DoEditView *view);
void doedit_next_bookmark(DoEditView *view, bool forward);
// Selects the partner of the bracket beside the caret; an unpaired bracket
// is shown as bad.
void doedit_match_brace(DoEditView *view);
// The bracket pair that encloses [*start, *end): true with the pair's range
// (opening bracket to the byte after the closing one) in *start, *end;
// false and nothing changed when no pair encloses it.
bool doedit_find_enclosing_braces(DoEditView *view, long *start, long *end);
// Selects the enclosing bracket pair of the selection.
void doedit_balance_braces(DoEditView *view);
