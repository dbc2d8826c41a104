* Java code keeps named data frames beside the dataset: frames keep their
* storage types (no promotion) and widths, and leave the dataset alone
set obs 1
gen byte x = 1
javacall com.korva.test.FrameCalls fill, classpath(korva-test.jar)
local t : type x
di "x is `t', N = " _N ", K = " c(k)
* at most 100 frames; a freed entry is taken again
javacall com.korva.test.FrameCalls limit, classpath(korva-test.jar)
set debug on
javacall com.korva.test.FrameCalls limit, classpath(korva-test.jar)
