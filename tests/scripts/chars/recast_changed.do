* A type change counts as a change of the data: after a save, _recast and
* compress leave the dataset marked changed, so use refuses to drop it.
* Each row: the command run on the saved data; changed then use's code.
set obs 3
generate double x = 3.7
generate int i = 1
generate str10 s = "ab"
tempfile f
quietly save "`f'"
foreach cmd in "_recast byte x" "_recast long i" "_recast strL s" "compress" "compress i" {
    quietly use "`f'", clear
    quietly `cmd'
    capture use "`f'"
    display "`cmd': " c(changed) " " _rc
}
* A recast to the type a variable already has changes nothing.
quietly use "`f'", clear
_recast double x
display c(changed)
