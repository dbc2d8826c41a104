* compress: each numeric and str# variable to the smallest type that holds
* its values; the variables keep their place, characteristics and values.
compress
set obs 0
generate x = 1
compress
set obs 4
generate double d1 = _n - 2
replace d1 = .a in 2
generate double d2 = 0.5
generate double d3 = 40000
generate double d4 = 2147483620
generate double d5 = 2147483621
generate int i1 = 100
generate int i2 = 101
generate float f1 = 1000000
generate long l1 = -32767
generate m = .
replace m = .b in 1
generate str20 s1 = "abcdefg"
generate str20 s2 = ""
generate str20 s3 = 20*"x"
generate str1 s4 = "a"
char d1[kept] yes
compress
foreach v of varlist * {
    display "`v' `: type `v'' `: format `v''"
}
char list
display d1[1] " " d1[2] " " d1[4] " " m[1] " " d4[1] " " s1[1]
compress
compress, nocoal
* The total: one byte, and thousands separators by the dp setting.
drop _all
set obs 1
generate int one = 1
compress
set obs 1000
generate long big = 5
set dp comma
compress
set dp period
compress if 1
compress in 1
