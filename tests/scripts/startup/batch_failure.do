* A batch run stops at the first failing line of its do-file.
display "first"
shell echo never
nosuchcommand
display "not reached"
