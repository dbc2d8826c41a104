* Calendar conversions of daily dates: the range ends (01jan0100, 31dec9999),
* dates before 1960, leap years and centuries, and the 52-week years.
* Columns: d, %td, day, month, year, dow, doy, week, quarter, halfyear,
* wofd, mofd, qofd, hofd. The values are checked by calendar_reference.py.
foreach d in -679350 -679349 -679351 -21915 -36525 -1 0 1 59 60 365 366 {
    display %9.0g `d' " " %td `d' " " day(`d') " " month(`d') " " year(`d') " " dow(`d') " " doy(`d') " " week(`d') " " quarter(`d') " " halfyear(`d') " " wofd(`d') " " mofd(`d') " " qofd(`d') " " hofd(`d')
}
foreach d in 14669 14670 14967 14966 14974 14975 2936549 2936550 3000000 -94 {
    display %9.0g `d' " " %td `d' " " day(`d') " " month(`d') " " year(`d') " " dow(`d') " " doy(`d') " " week(`d') " " quarter(`d') " " halfyear(`d') " " wofd(`d') " " mofd(`d') " " qofd(`d') " " hofd(`d')
}
* mdy(): valid and invalid days, flooring, missing arguments
display mdy(2, 29, 2000) " " mdy(2, 29, 1900) " " mdy(2, 29, 2400) " " mdy(2, 29, 2100) " " mdy(2, 29, 2004)
display mdy(12, 31, 1959) " " mdy(1, 1, 100) " " mdy(12, 31, 99) " " mdy(12, 31, 9999) " " mdy(1, 1, 10000)
display mdy(4, 31, 2001) " " mdy(13, 1, 2001) " " mdy(0, 1, 2001) " " mdy(1, 0, 2001) " " mdy(1, 32, 2001)
display mdy(2.9, 3.9, 2000.9) " " mdy(2, 3, 2000) " " mdy(., 1, 2000) " " mdy(1, .a, 2000) " " mdy(1, 1, 3e9)
display day(.a) " " month(.) " " year(2936550) " " day(-679351) " " dow(2936550) " " dow(2936551)
* Weeks: 52 per year, the last one 8 or 9 days long
display wofd(mdy(12, 23, 2000)) " " wofd(mdy(12, 22, 2000)) " " wofd(mdy(12, 31, 2000)) " " week(mdy(12, 31, 2000)) " " week(mdy(12, 31, 2001))
display wofd(mdy(12, 24, 2001)) " " wofd(mdy(12, 23, 2001)) " " wofd(3000000) " " week(3000000) " " wofd(-0.5)
* First days of periods (dofy dofh dofq dofm dofw), before and after 1960
foreach p in -1 0 1 81 163 490 2131 -13 -52 {
    display %6.0g `p' " " %td dofy(1960 + `p') " " %td dofh(`p') " " %td dofq(`p') " " %td dofm(`p') " " %td dofw(`p')
}
display dofw(2131) " " %td dofw(-1) " " dofw(-1) " " %td dofq(-1) " " %td dofm(-13) " " %td dofh(1)
display dofy(99) " " dofy(100) " " dofy(9999) " " dofy(10000) " " dofy(2000.7)
display dofm(-22321) " " dofm(-22320) " " dofm(96479) " " dofm(96480) " " dofw(.) " " dofh(3e9)
display hofd(mdy(7, 1, 2000)) " " qofd(mdy(11, 5, 2000)) " " mofd(mdy(1, 15, 1960)) " " mofd(mdy(12, 31, 1959))
display dofd(12.7) " " dofd(.b) " " dofd(-3)
* Periods from a year and a number: years 1000 to 9999, no flooring
display yw(2000, 52) " " yw(2000, 53) " " yw(999, 1) " " yw(1000, 1) " " yw(9999, 52) " " yw(10000, 1)
display ym(2000, 0.5) " " ym(2000, 1.5) " " ym(2000.5, 1) " " ym(2000, 12) " " ym(2000, 13) " " ym(., 1)
display yq(2000, 4) " " yq(2000, 5) " " yq(1999, 1) " " yh(2000, 2) " " yh(2000, 3) " " yh(999, 1)
