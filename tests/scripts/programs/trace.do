* Program tracing: line marks, expansion, branches not taken, numbers and
* indents, begin and end rules, highlights, depth, quietly and scope.
program define sub2
    display "in sub2"
end
program define myprog
    local a 5
    if `a' > 10 {
        display "big"
    }
    display "a is `a'"
    sub2
end
* At the prompt a program is level 1: its rules have no indent.
set trace on
myprog
set trace off
* From a do-file: two blanks before rules of 61 characters at linesize 80.
set linesize 80
do traced
set tracenumber on
set traceindent off
do traced
set tracenumber off
set traceindent on
set tracesep off
do traced
set tracesep on
set traceexpand off
do traced
set traceexpand on
* tracedepth 1 from the do-file's level: sub2 (level 3) is not traced.
set tracedepth 1
do traced
set tracedepth 32000
* Shown under quietly, while the program's own output is not.
set trace on
quietly myprog
set trace off
* A program that sets trace on is traced until it returns.
program define tracer
    set trace on
    display "traced"
end
tracer
display "not traced"
* tracecode off shows nothing.
set tracecode off
set trace on
sub2
set trace off
set tracecode on
* The program times of tracetime.
set tracetime on
do traced
set tracetime off
* Highlights, written as {cmd:...} into a KMCL log.
program define hl
    local x = max(1, 2)
    display `x'
end
log using hl.kmcl, kmcl
set tracehilite "x"
do hilite
set tracehilite "x", word
do hilite
set tracehilite ""
log close
type hl.kmcl, asis
