// The name rule of the toolkit's writers of macros, scalars, matrices and
// value labels.
#pragma once

// At most 32 characters (an invalid byte counts as one), none of the
// characters \ ! @ # $ % ^ & * ( ) - + = [ ] { } : ; , ' " ~ < > ? / | and
// the full stop, and an underscore or a letter first.
bool jglobal_name_ok(const char *name);
