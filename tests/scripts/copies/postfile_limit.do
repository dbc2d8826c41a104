* A block that cannot be written (the file-size limit of this run is
* 64 KiB) fails with its message; the file keeps the blocks written before
* it and stays a dataset that use reads.
postfile h long n str2000 s using big, every(10) replace
local rc 0
local i 0
while `rc' == 0 & `i' < 100 {
    local ++i
    capture noisily post h (`i') ("`i'")
    local rc = _rc
}
display "post " `i' " failed with " `rc'
capture noisily post h (0) ("")
display _rc
use big, clear
display _N " " n[_N] " " s[_N]
