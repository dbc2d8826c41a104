// A batch run that succeeds: exit status 0, every line in the log.
local x = 3
display `x' * 2
display "done"
