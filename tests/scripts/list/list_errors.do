* option errors of list
set obs 3
generate int b = _n
generate double d = _n/3
generate str3 s = "abc"
capture noisily list b, constant(b)
capture noisily flist b d, compress
capture noisily list b d, fast compress
capture noisily list b d, table display
capture noisily list b d, clean display
capture noisily list b, sep(2) sepby(b)
capture noisily list b, labvar(d) sum
capture noisily list b s, sum(s)
capture noisily list b, mean(d)
capture noisily list b, linesize(20)
capture noisily list b, abbreviate(0)
capture noisily list b, separator(1.5)
capture noisily list b, bogus
list b d, clean table
