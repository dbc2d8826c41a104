* With set debug on, the writer and the reader of dataset files show the
* opening tag of each section once, as they reach it.
set obs 2
generate x = _n
generate strL t = "a"
char x[c] "v"
set debug on
save f118
use f118, clear
use x using f118, clear
save f115, dtaformat(115)
use f115, clear
