// Finding the extent of an expression inside a command line.
#pragma once

struct parse_ctx;

// Scans the expression that starts at ctx's position, copies it into dst
// with every blank outside quotes removed (dst holds at least the rest of
// the line plus its NUL) and moves the position to the first character
// after it; the current-token fields of ctx are cleared.  stop_at_bracket:
// an unmatched top-level `]` ends the expression.  wide: `\` and `,` are
// operators (the matrix commands' set).  0, or 132 (unbalanced brackets or
// quotes) or 198 (the text ends in an operator) after the message.
int expr_scan(parse_ctx *ctx, char *dst, int stop_at_bracket, int wide);
