* Expressions chained or nested too deep end in "expression too long"
* (130) as the compiler goes down instead of taking the session with them;
* the data in memory stay as they were, and the session goes on.
set obs 4
generate x = _n
generate str3 s = "abc"
matrix B = (1,2)
_datasignature
local before "`r(datasignature)'"
* 50,000 terms, 60,000 logical nots, a string sum and a power chain.
local e = "1" + 49999*"+1"
capture noisily display `e'
display _rc
local e = 60000*"!" + "1"
capture noisily display `e'
display _rc
local e = char(34) + "a" + char(34) + 49999*("+" + char(34) + "a" + char(34))
capture noisily generate t = `e'
display _rc
local e = "2" + 49999*"^2"
capture noisily display `e'
display _rc
* 100,000 unary minus signs in display, generate, replace and matrix.
local e = 100000*"-" + "1"
capture noisily display `e'
display _rc
capture noisily generate y = `e'
display _rc
capture noisily replace x = `e'
display _rc
capture noisily matrix A = `e'
display _rc
* 100,000 nested calls.
local e = 100000*"abs(" + "1" + 100000*")"
capture noisily display `e'
display _rc
capture noisily matrix A = `e'
display _rc
* 50,000 nested subscripts of a variable and of a matrix.
local e = 50000*"x[" + "1" + 50000*"]"
capture noisily generate y = `e'
display _rc
local e = 50000*"B[1," + "1" + 50000*"]"
capture noisily display `e'
display _rc
* Nothing changed: no new variable or matrix, the same data.
capture confirm variable y
display _rc
capture confirm variable t
display _rc
capture display colsof(A)
display _rc
display el(B,1,1), el(B,1,2)
_datasignature
display ("`r(datasignature)'" == "`before'")
list
* Texts just inside the limits, and deep parentheses, still compile.
local e = 2398*"-" + "1"
display `e'
local e = 100000*"(" + "2" + 100000*")"
display `e'
matrix A = `e'
display rowsof(A), colsof(A), el(A,1,1)
generate z = `e' + x
list z
