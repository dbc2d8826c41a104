* format: assigning display formats, and listing them
set obs 1
generate x = 1.5
generate y = 2.25
generate str5 s = "abc"
format x y %8.3f
format x y
format %9.2f x y
format x y
format s %9.2f
format %-12s s
format s
format x s %9.2f
format x %12s
format x
format x %
format x %9.2q
format %9.2f
format %9.2f nosuch
* no varlist: only formats longer than 11 characters are listed
format
format y %-1000.100gc
format
format %-20.10fc y
format
* rule lines before the 5th and the 10th rows and after the last
drop _all
set obs 1
forvalues i = 1/12 {
    generate v`i' = `i'
}
format v1-v12 %10.3f
format v*
* a 20-character name widens the name column
generate abcdefghijklmnopqrst = 1
generate abcdefghijklm = 1
format abcdefghijklmnopqrst abcdefghijklm
format abcdefghijklm
