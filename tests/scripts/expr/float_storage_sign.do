* A float cell is missing from 2^127 in magnitude, on both sides of zero:
* a value that rounds to -2^127 is stored as ".", like its positive twin.
clear
set obs 4
gen double x = -1.7014118e38 in 1
replace x = 1.7014118e38 in 2
replace x = -1.70141173e38 in 3
replace x = -3.5 in 4
gen float f = x
count if missing(f)
display f[1]
display %21x f[1]
display %21x f[3]
display float(-1.7014118e38)
summarize f
