// What the programs area registers at start-up; for the output layer,
// the report of failed log writes and the names of temporary files.
#pragma once

// Its start-up pieces (the installation folder, the system values,
// updates) and shutdown pieces (class instances, the
// temporary files); the dispatcher's road for class member commands and
// for words that are not built in; the lines of the running program and
// their trace.
void programs_register();
