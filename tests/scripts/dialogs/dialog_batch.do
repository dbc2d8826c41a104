* In batch mode a stop box is not shown: the request is refused and the
* PROGRAM fails.
set debug on
_dialog show halt
set debug off
