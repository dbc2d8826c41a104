// Business calendars as the expression language and display formats name
// them: calendar names and the name inside a "%tb" format, finding and
// loading a calendar by name on first use, the conversions behind %tb
// rendering and the built-ins bofd() and dofb(), and the internal command
// _bcalendar.
//
// The lookups and conversions never print: a calendar that cannot be
// found or loaded gives "." (and a null calendar pointer for a %tb format);
// only _bcalendar reports.
#pragma once

// BCAL_NAME_BUF, the bytes of a calendar name.
#include "include/korva/host/format.h"

struct bcal;

// The calendar name of a calendar text (a plain name, or a "%tb" format
// whose name runs to the first ":") copied into out; null when the text
// begins with "%" but not "%tb", or the name breaks the rules (1 to 10
// characters, none of \ " ' ! @ . # $ % ^ & * ( ) - + = [ ] { } : ; , ~ < > ?
// / |, beginning with "_" or a letter).
char *bcal_format_name(char *out, const char *text);
// The loaded calendar that a calendar text names, loading its file from
// the ado-path on first use; null when there is none.
bcal *bcal_load_by_name(const char *text);
// The daily date of business date b (truncated) in a loaded calendar; "."
// unless -679350 < b < 2936549 and the calendar has the date.
double bcal_convert(const bcal *calendar, double b);
// dofb(b, text) and bofd(text, d).
double bcal_dofb_named(const char *text, double b);
double bcal_bofd_named(const char *text, double d);
