// What the programs area registers at start-up.
#pragma once

// Its start-up pieces (the installation folder, the system values,
// updates) and shutdown pieces (class instances, the
// temporary files); the dispatcher's road for class member commands and
// for words that are not built in; the lines of the running program and
// their trace; the report of failed log writes; the names of the output
// layer's temporary files.
void programs_register();
