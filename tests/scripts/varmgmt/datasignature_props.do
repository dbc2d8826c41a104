* _datasignature: the same data in the same storage types give the same
* signature in every run and after save and use; types, order and names
* show in it as documented.
set obs 3
generate byte b = _n
_datasignature
display r(datasignature)
_datasignature, fast
_datasignature, nonames
_datasignature, nodefault
_datasignature, nodefault nonames
* int and long holding the same values differ; the order of the variables
* matters, while the observations are summed, so sorting keeps the checksums
generate int i = _n
generate long l = _n
_datasignature i
_datasignature l
_datasignature b i
_datasignature i b
generate neg = -b
sort neg
_datasignature b i
sort b
drop neg
* renaming changes only the names checksum
_datasignature b
_rename b bb
_datasignature bb
_rename bb b
* if and in restrict the observations; a missing if counts as true
_datasignature b if b > 1
_datasignature b in 2/3
_datasignature b if (b != 2)/(b != 1)
_datasignature b if b != 2
* str# values that differ only after their end give the same signature
generate str8 s = "ab"
_datasignature s
replace s = "abcdefgh" in 1
replace s = "ab" in 1
_datasignature s
* strL values, before and after save and use
generate strL t = 20*"x"
_datasignature
save sig, replace
use sig, clear
_datasignature
* the estimation sample
_datasignature, esample
_datasignature if b, esample
* refusals
_datasignature, foo
_datasignature L.b
