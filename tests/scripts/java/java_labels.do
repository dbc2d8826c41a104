* Java code defines, reads, attaches and drops value labels; the commands
* see the same sets
set obs 2
gen v = _n - 1
javacall com.korva.test.LabelCalls run, classpath(korva-test.jar)
list
local l : value label v
di "`l'"
local t : label yn 0
di "`t'"
local t : label (v) 1
di "`t'"
javacall com.korva.test.LabelCalls clear, classpath(korva-test.jar)
list
