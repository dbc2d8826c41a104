* list in display form: packing of cells into rows, headers, programs
set obs 3
generate double averyveryverylongname = _n * 1000.5
generate str30 s = "abcdefghijklmnopqrstuvwxyz" + char(64+_n)
generate int b = _n
generate float c = -_n
generate double d = _n/3
list in 1/2, linesize(40)
list b d, display
list b d in 1, display debug
list b d, display header(2)
list b d, header noobs display
list b d, noheader display
list b d, display sum mean N
capture noisily list b d, display alloc2(20)
