* _s57: the index sort, the strL store and the buffered dataset-file
* stream, reached directly.
set obs 5
gen x = mod(7 * _n, 5)
gen strL t = "shared"
replace t = "own" in 2
replace t = "" in 5
_s57 sortvar0 1
list
display c(k)
* strL: reference counts, the memory report, a cell's record.
_s57 strL linkcnt t 1
display " " r(linkcnt)
_s57 strL linkcnt t 5
display " " r(linkcnt) " [" r(addr) "]"
_s57 strL memreport
display r(Kstrl)
_s57 strL memholdcnt0 2
_s57 strL trace 2 2
_s57 strL head
foreach bad in "linkcnt x 1" "linkcnt nosuch 1" "trace 9 1" "trace 2 6" "memholdcnt0 1" "bogus" "" {
    capture noisily _s57 strL `bad'
    display "strL `bad': " _rc
}
* ufile: one stream kept between calls.
capture noisily _s57 ufile tell
display _rc
_s57 ufile open "f.bin" w 4096 1
display r(result) " " r(rc)
_s57 ufile write "hello, world"
display r(result) " " r(input_len)
_s57 ufile bufsize 0
display r(result)
_s57 ufile bufsize 3000
display r(result)
_s57 ufile bufsize 0
display r(result)
_s57 ufile tell
display r(result)
_s57 ufile flush
display r(result)
_s57 ufile truncate 5
display r(result)
_s57 ufile noisy 0
display r(result)
_s57 ufile close
display r(result)
_s57 ufile open "f.bin" r 1024 1
_s57 ufile read 3
display r(result) " [" r(dest) "]"
_s57 ufile seek 1 b
_s57 ufile read 10
display r(result) " [" r(dest) "]"
_s57 ufile seek -2 e
display r(result)
_s57 ufile readfl 4
display r(result)
_s57 ufile seek 0 b
_s57 ufile readfl 4
display r(result) " [" r(dest) "]"
_s57 ufile reset
_s57 ufile close
* After a seek back inside unwritten bytes, a flush, read or big write goes on from there.
foreach step in "flush" "none" "big" {
    _s57 ufile open "g.bin" rwR 1024 0
    _s57 ufile write "hello world"
    _s57 ufile seek 2 b
    if "`step'" == "flush" _s57 ufile flush
    if "`step'" == "big" {
        _s57 ufile write "`=1100*"x"'"
        _s57 ufile seek 2 b
    }
    _s57 ufile read 5
    display "`step': " r(result) " [`r(dest)']"
    _s57 ufile tell
    display "tell " r(result)
    _s57 ufile close
}
_s57 ufile open "f.bin" w 1024 1
display r(result) " " r(rc)
_s57 ufile open "f.bin" wR 1024 0
display r(result) " " r(rc)
_s57 ufile close
foreach bad in "open" "open f.bin x 1 1" "open f.bin w 1024" {
    capture noisily _s57 ufile `bad'
    display "ufile `bad': " _rc
}
_s57 ufile open "f.bin" r 1024 1
foreach bad in "seek 1" "seek 1 q" "seek x b" "truncate" "write" "read x" "readfl" "tell 1" "bogus" {
    capture noisily _s57 ufile `bad'
    display "ufile `bad': " _rc
}
_s57 ufile close
* The argument readers.
foreach bad in "sortvar0" "sortvar0 x" "sortvar0 3e10" "sortvar0 1 2" "strL linkcnt t 2e12" "bogus" {
    capture noisily _s57 `bad'
    display "`bad': " _rc
}
drop sv0index
_s57 sortvar0 1d0
display sv0index[1] " " c(k)
