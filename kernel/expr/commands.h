// The expression-layer commands the command table dispatches to. The
// handler takes its fixed argument only and reads the rest of the line from
// the global parse context; it returns a return code. The file defining it
// includes this header, so the definition is checked against its one
// declaration here.
#pragma once

// _bcalendar load name-or-%fmt [1...]: loads the calendar with messages,
// describes it in r(). 0, 198, 601 or the loader's code.
int cmd_bcalendar(int arg);
