* A dialog's PROGRAMs run from its start-up script: the command built from
* the controls, a required field left empty, a loop that never ends, an
* invalid korva modifier and a stop box. The interpreter is busy running
* the _dialog command, so the immediate korva form reports it.
_dialog show pgm
* With debug on the runner shows the command it was left with.
set debug on
capture noisily _dialog show pgm
set debug off
