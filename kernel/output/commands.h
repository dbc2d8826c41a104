// The output commands the command table dispatches to. Every handler takes
// its fixed argument only and reads the rest of the line from the global
// parse context; it returns a return code. The file defining a handler
// includes this header, so each definition is checked against its one
// declaration here.
#pragma once

// log (0) and cmdlog (1).
int log_cmd(int cmdlog_flag);
