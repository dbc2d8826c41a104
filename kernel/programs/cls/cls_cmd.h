// The commands of the class system: class (its subcommands; the
// definition form is cls_define), _cls (one subcommand line or a braced
// block of them), and the dot command, every command line that begins
// with "." and a name, which runs as a class statement. Also the summary
// listing of every item for the debug command.
#pragma once

// A class statement: a declaration, an assignment, or a reference to
// evaluate (typically a member-program call). 0 or a code.
int cls_statement(const char *text);
// The dispatcher's entry for a line that begins with "." and a name.
int cls_dot_command();
// One subcommand line of class or _cls.
int cls_subcommand(const char *line);
// The summary listing; kind 0 lists every kind.
void cls_summary_dump(bool skip_unnamed, bool totals_only, int kind);
