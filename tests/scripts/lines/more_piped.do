* With commands coming from a pipe nobody can answer the --more-- pause:
* the output goes on and no later command is taken as the key.
set more on
forvalues i = 1/30 {
display `i'
}
display "after"
