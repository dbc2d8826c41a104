* String results of generate and replace: cells read in place and written
* whole, texts that fill their cell, results that are a variable or a
* literal itself, the kept format of string() when the format changes from
* observation to observation, and the same cells with one and eight
* processors.
set obs 6
generate str4 s = cond(_n == 1, "ab", cond(_n == 2, "wxyz", cond(_n == 3, "", cond(_n == 4, "a", cond(_n == 5, "bcd", "wx")))))
generate str4 t = s
generate str6 u = "" + s + "" + s
generate str2 v = s
generate str8 w = cond(_n < 4, s, "lit")
generate str12 c = s + s + s + s + s + s + s + s + s + s + s + s + s + s + s + s + s + s
list s t u v w c, noobs
* A new variable where a dropped wider one was: its texts end where they
* should.
drop t u v w c
generate str20 junk = "xxxxxxxxxxxxxxxxxxxx"
drop junk
generate str20 z = s
generate long zlen = length(z)
generate str20 z2 = z + "|"
list s z zlen z2, noobs
* string() with a format that changes from one observation to the next:
* dates, numbers, an invalid format, the same text again.
generate double d = 14610 + _n * 40
generate str20 f = cond(mod(_n, 3) == 1, "%td", cond(mod(_n, 3) == 2, "%9.2f", "%bad"))
replace f = "%tdDD/NN/CCYY" in 5
replace f = "%-td" in 6
generate str20 r = string(d, f)
generate str20 r2 = string(d, "%td")
generate str20 r3 = string(cond(_n == 2, ., d), "%td")
list d f r r2 r3, noobs
* replace compares each cell with its new text: unchanged cells are not
* changes, a longer text is truncated under nopromote and widens otherwise.
replace s = s
replace s = "ab" in 1/2
replace s = "abcdefg" in 3, nopromote
replace s = "abcdefg" in 4
local ty : type s
display "`ty'"
list s, noobs
* One and eight processors: the same cells and the same notes.
drop _all
set obs 30000
generate str12 a = string(_n * 7, "%12.0f")
generate byte g = mod(_n, 5)
quietly set processors 1
generate str5 s1 = substr(a, 3, 4)
generate str8 i1 = substr(a, -3, 3) if g != 2
generate str6 n1 = a in 100/29000
generate long p1 = strpos(a, "7")
quietly set processors `=min(8, c(processors_max))'
generate str5 s8 = substr(a, 3, 4)
generate str8 i8 = substr(a, -3, 3) if g != 2
generate str6 n8 = a in 100/29000
generate long p8 = strpos(a, "7")
quietly set processors 1
generate long diff = sum((s1 != s8) + (i1 != i8) + (n1 != n8) + (p1 != p8))
display diff[_N] " " s8[1000] "|" i8[101] "|" i8[102] "|" n8[99] "|" n8[100] "|" p8[101] "|" p8[1000]
* Texts of every length around sixteen and thirty-two bytes in wide cells,
* the longest filling the cell: each is read back to its end.
drop _all
set obs 34
generate str33 w33 = substr("abcdefghijklmnopqrstuvwxyz0123456", 1, _n - 1)
generate str20 w20 = w33
generate long l33 = length(w33)
generate long l20 = length(w20)
generate str40 e33 = w33 + "|"
generate str24 e20 = w20 + "|"
generate long bad = sum((l33 != min(_n - 1, 33)) + (l20 != min(_n - 1, 20)) + (e33 != substr("abcdefghijklmnopqrstuvwxyz0123456", 1, _n - 1) + "|"))
display bad[_N]
list l33 l20 e20 e33 if inlist(_n, 1, 2, 16, 17, 18, 20, 21, 22, 32, 33, 34), noobs
