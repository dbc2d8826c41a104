* Selecting, renumbering, dropping, listing, sorting and summarizing
* sersets.
drop _all
input x y
3 1
1 5
2 2
1 7
end
serset create x y
serset create y
serset create x
serset dir
display r(id)
serset 1
display r(id) " " r(N) " " r(k)
capture noisily serset reset_id 2
display _rc
capture noisily serset reset_id 2000
display _rc
capture noisily serset reset_id x
display _rc
serset reset_id 9
serset
display r(id)
serset drop 0 7
capture noisily serset 0
display _rc
serset 9
display "`: serset varnames'"
serset discard
capture noisily serset N
serset
display r(id)
serset dir
serset 2
serset drop
serset
display r(id)
capture noisily serset drop
display _rc
capture noisily serset drop 1/
display _rc
capture noisily serset clear now
display _rc
* Sort keeps every observation once; ties stay together.
serset create x y
serset sort x
forvalues i = 1/4 {
    display serset(1, `i') " " serset(2, `i')
}
capture noisily serset sort nosuch
display _rc
* Summarize equals summarize on the data.
summarize y, detail
local m = r(mean)
local p50 = r(p50)
serset summarize y, detail
display r(N) " " (r(mean) == `m') " " (r(p50) == `p50')
serset summarize 1
display r(N) " " r(min) " " r(max)
display _N " " c(k)
serset dump
serset drop _all
serset
display r(id)
