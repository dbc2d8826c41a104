* Leap seconds from a fixture leapseconds.maint in the test's folder: the
* leap days 30jun1972 (4564) and 31dec1972 (4748), an invalid token between
* them, comment lines with dates that are no leap days.
global S_ADO "."
display %21.0f Cofc(394416000000)
display %21.0f Cofc(394415999000) " " %21.0f Cofc(410313600000) " " %21.0f Cofc(410313599999)
display %21.0f cofC(394416000500) " " %21.0f cofC(394416001000) " " %21.0f cofC(410313602000)
display ssC(394416000500) " " hhC(394416000500) " " mmC(394416000500) " " dofC(394416000500)
display ssC(394416001500) " " hhC(394416001500) " " dofC(394416001500) " " ss(394416000500) " " dofc(394416000500)
display Chms(23, 59, 60) " " %21.0f Cdhms(4564, 23, 59, 60) " " %21.0f Cdhms(4564, 23, 59, 60.25)
display Cdhms(4565, 23, 59, 60) " " Cdhms(4564, 23, 58, 60) " " Cdhms(4564, 22, 59, 60) " " Cdhms(4564, 23, 59, 61)
display %21.0f Chms(0, 0, 30.7) " " %21.0f hms(0, 0, 30.7) " " hms(0, 0, 60) " " Chms(0, 0, 60.5)
display %21.0f Cmdyhms(12, 31, 1972, 23, 59, 60) " " %21.0f Cofd(4749) " " Cofd(2936550)
display %21.0f Clock("30jun1972 23:59:60", "DMYhms") " " clock("30jun1972 23:59:60", "DMYhms")
display Clock("30jun1973 23:59:60", "DMYhms") " " Clock("30jun1972 23:58:60", "DMYhms")
display %tC Cdhms(4564, 23, 59, 60) " " %tC Cdhms(4564, 23, 59, 59) " " %tC Cofd(4565)
display %tCDDmonCCYY_HH:MM:SS.sss 394416000500 " " %tc 394416000500
display %tC Cofd(4749) " " %tc cofC(Cofd(4749))
* Each leap-aware operation of an expression evaluated over the data.
set obs 3
generate double c = Cdhms(4748, 23, 59, 59) + _n * 1000
format c %tC
list
