* strL values shared between cells, and files of every release the writer
* knows read back the same.
set obs 5
generate id = _n
generate strL t = "value " + string(id - 2*floor(id/2))
replace t = "" in 5
generate double d = id / 4
generate str2 s = string(id)
char t[source] "made"
save all
use all in 2/4, clear
list
use t id using all in 4/5, clear
list
use all if id != 3, clear
list
foreach r in 116 117 118 119 {
    use all, clear
    capture noisily save r`r', dtaformat(`r')
    if _rc == 0 {
        use r`r', clear
        display "release `r': " _N " " c(k) " " t[1] "|" t[4] "|" t[5] "|" d[3]
    }
}
use all, clear
drop t
save r115, dtaformat(115)
use r115, clear
list
char list
