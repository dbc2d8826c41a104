// The log and cmdlog commands: they open, pause, resume, close and query
// the logs of log_records.h, attach them to the Results stream's log sets,
// print a status block at each change and leave the state in r(). Their
// handler log_cmd is declared in programs/commands.h.
#pragma once

// Stops the logs whose writes failed since the last call and reports each
// once, in the error style (paused and detached; log close still closes
// it); the batch log's failures go to the batch run. Reached through
// log_hook.report_failures, which programs_register sets.
void log_report_failed_writes();

// Closes every log and the command log without messages (shutdown).
void log_close_all_quiet();

// The format of a new log when neither text nor kmcl is asked: the
// logtype setting (true for text, false for KMCL).
bool log_type_is_text();
