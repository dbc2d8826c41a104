* string(x, fmt) with one and eight processors: the same texts for date,
* clock, period and numeric formats, missing values and values no format
* renders as a date, under generate, replace and if; the decimal-comma
* setting is off inside string() on every thread.
set obs 40000
generate double d = cond(mod(_n, 97) == 0, ., cond(mod(_n, 89) == 0, .b, (_n - 20000) * 37.25))
replace d = 3e7 + _n in 1/50
replace d = -3e7 - _n in 51/100
generate double c = d * 86400000 + mod(_n, 1000) * 61001
generate byte g = mod(_n, 7)
quietly set processors 1
generate str9 t1 = string(d, "%td")
generate str20 u1 = string(d, "%tdDayname_dd_Month_CCYY")
generate str24 k1 = string(c, "%tcDDmonCCYY_HH:MM:SS.sss")
generate str8 m1 = string(d / 30, "%tm")
generate str12 f1 = string(d, "%12.2fc")
generate str10 e1 = string(d, "%10.3e")
generate str9 n1 = string(d, "%9.0g") if g != 3
generate str21 x1 = string(d, "%21x")
generate str9 r1 = ""
replace r1 = string(d, "%-td") if g > 2
quietly set processors `=min(8, c(processors_max))'
generate str9 t8 = string(d, "%td")
generate str20 u8 = string(d, "%tdDayname_dd_Month_CCYY")
generate str24 k8 = string(c, "%tcDDmonCCYY_HH:MM:SS.sss")
generate str8 m8 = string(d / 30, "%tm")
generate str12 f8 = string(d, "%12.2fc")
generate str10 e8 = string(d, "%10.3e")
generate str9 n8 = string(d, "%9.0g") if g != 3
generate str21 x8 = string(d, "%21x")
generate str9 r8 = ""
replace r8 = string(d, "%-td") if g > 2
quietly set processors 1
generate long diff = sum((t1 != t8) + (u1 != u8) + (k1 != k8) + (m1 != m8) + (f1 != f8) + (e1 != e8) + (n1 != n8) + (x1 != x8) + (r1 != r8))
display diff[_N]
list d t8 f8 n8 in 96/97, noobs
list d t8 u8 in 19990/19991, noobs
list d k8 m8 in 19990/19991, noobs
list d f8 e8 n8 in 19990/19992, noobs
list d x8 r8 in 19993/19994, noobs
* With the decimal comma set, string() still writes points, on one thread
* and on eight; a count over the texts agrees.
set dp comma
quietly set processors 1
generate str12 p1 = string(d / 7, "%12.3f")
quietly count if string(d / 7, "%12.3f") == p1
display r(N)
quietly set processors `=min(8, c(processors_max))'
generate str12 p8 = string(d / 7, "%12.3f")
quietly count if string(d / 7, "%12.3f") == p8
display r(N)
set dp period
quietly set processors 1
generate long diff2 = sum(p1 != p8)
display diff2[_N] " " p8[20001]
