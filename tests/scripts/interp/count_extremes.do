* Counts and loop values at the ends of their range. macro shift with a
* count far past the numbered locals (up to 2^31 and beyond) shifts them
* all out at once and returns at once; a negative count is a syntax error.
* A forvalues step too small to change the value at its size (past 2^53,
* or 1 at 1e300) ends the loop after the last value it reaches; ranges at
* the ends of the 32-bit range run as written.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
foreach n in 0 1 2 3 4 2147483647 2147483648 4294967296 9999999999999999999 {
    tokenize "a b c"
    local 5 "e"
    macro shift `n'
    display "shift `n': [`1'][`2'][`3'][`4'][`5']"
}
foreach n in -1 -2147483648 1.5 x {
    tokenize "a b c"
    capture noisily macro shift `n'
    display "shift `n': " _rc " [`1'][`2'][`3']"
}
forvalues i = 9007199254740990/9007199254740994 {
    display "`i'"
}
forvalues i = -9007199254740990(-1)-9007199254740994 {
    display "`i'"
}
forvalues i = 1e300(1)2e300 {
    display "`i'"
}
forvalues i = 2147483646/2147483648 {
    display "`i'"
}
forvalues i = -2147483647(-1)-2147483649 {
    display "`i'"
}
forvalues i = 1(2147483647)4294967296 {
    display "`i'"
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
