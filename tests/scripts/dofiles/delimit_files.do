* Every file read starts with commands ended by line ends, whatever the
* file that runs it uses: a do-file, a run file, an included file and an
* ado-file loaded from a file in ";" mode; the caller keeps its own mode.
do semi_caller
display "the prompt reads lines as before"
