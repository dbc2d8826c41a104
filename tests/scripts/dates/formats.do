* Date display formats. Each detail code in the first syntax renders
* 14610 (01jan2000) and -1 (31dec1959) as daily dates and 1500 (00:00:01.500)
* and 46800000 (13:00) as clock values, in the code's own width.
foreach c in CC cc YY yy Mon Month mon month NN nn DD dd JJJ jjj h q WW ww {
    display "%td`c'" _col(14) "[" %td`c' 14610 "] [" %td`c' -1 "] [" %tc`c' 1500 "] [" %tc`c' 46800000 "]"
}
foreach c in HH Hh hH hh MM mm SS ss .s .ss .sss DAYNAME Dayname dayname Day day Da da am a.m. AM A.M. {
    display "%td`c'" _col(14) "[" %td`c' 14610 "] [" %td`c' -1 "] [" %tc`c' 1500 "] [" %tc`c' 46800000 "]"
}
* The second, one-letter syntax.
foreach c in C c Y y m M l L N n D d J j h q W w {
    display "%td`c'/" _col(14) "[" %td`c'/ 14610 "] [" %td`c'/ -1 "] [" %tc`c'/ 1500 "] [" %tc`c'/ 46800000 "]"
}
* Literal characters of each syntax, "_" for a blank, "!" before any
* character, "+" between codes.
display "[" %tdDD,NN-YY/CC:MM\SS.Mon 14610 "] [" %tdDD!x 14610 "] [" %tdCCYY!mNN 14610 "] [" %tdDD+mon 14610 "] [" %tdDD_mon 14610 "]"
display "[" %tdD,N-Y.C/m:d 14610 "] [" %tdD!x 14610 "] [" %tdCY!mN 14610 "] [" %tdD_l 14610 "] [" %tdYYl 14610 "]"
display "[" %tchh:MM_am 0 "] [" %tcHH:MM:SS.sss 1500 "] [" %tcHh:MM_A.M. 0 "] [" %tcHH:MM:SS.s 1999 "]"
display "[" %tdDayname_dd_Month_CCYY 14610 "] [" %tdDa 14610 "] [" %tdjjj 14610 "] [" %tdDD_q 14610 "]"
display "[" %tchh:MM_am 46800000 "]"
* Default formats of every type letter, and values that are no date of
* their kind (the numeric form, in the format's width).
display "[" %td 14610 "] [" %tc 0 "] [" %tC 0 "] [" %tw 2131 "] [" %tm 490 "] [" %tq 163 "] [" %th 81 "] [" %ty 2000 "] [" %tg 14610 "]"
display "[" %td . "] [" %td .a "] [" %ty 99 "] [" %td 2936550 "] [" %tc -1 "] [" %tm -22321 "] [" %tw 1.5 "] [" %d 14610 "]"
display "[" %dm/d/y 14610 "] [" %dDD.NN.CCYY 14610 "] [" %-d 14610 "]"
* Widths and justification: explicit widths (0 and one or two digits,
* at least 9, at most 79), left and centred formats.
display "[" %td012 14610 "] [" %-td012 14610 "] [" %~td012 14610 "] [" %~td011 14610 "] [" %td05 14610 "]"
display "[" %tc09 0 "] [" %tc024 0 "] [" %-tc020 0 "] [" %~tdDD 14610 "] [" %-tdDD 14610 "]"
display "[" %td099 14610 "]"
display "[" string(14610, "%tdDD/NN/CCYY") "] [" string(14610, "%-td012") "] [" string(-1, "%td") "] [" string(., "%td") "]"
display "[" string(14610, "%tdx") "] [" string(14610, "%tb") "] [" string(1500, "%tcss.sss") "]"
display fmtwidth("%td") " " fmtwidth("%tc") " " fmtwidth("%tdDayname_dd_Month_CCYY") " " fmtwidth("%td012") " " fmtwidth("%tdx") " " fmtwidth("%tg")
display fmtwidth("%tdDD/NN/CCYY") " " fmtwidth("%tdD/N/CY") " " fmtwidth("%tdYYl") " " fmtwidth("%tdDa") " " fmtwidth("%th") " " fmtwidth("%tq")
* Invalid date formats: unknown codes, bad widths, %tg with details, too
* many code bytes (79 are accepted, 80 refused), %tb without a name.
display fmtwidth("%tdx") " " fmtwidth("%td0123") " " fmtwidth("%td0") " " fmtwidth("%tgCCYY") " " fmtwidth("%tb") " " fmtwidth("%-tbcal") " " fmtwidth("%tbnull")
display fmtwidth("%tdDD!") " " fmtwidth("%tz") " " fmtwidth("%tdD/N/CY_HH") " " fmtwidth("%tb:DD") " " fmtwidth("%tbtoolongname1")
display fmtwidth("%tc" + 39 * "," + "DD") " " fmtwidth("%tc" + 39 * ",") " " fmtwidth("%td" + 40 * ",")
* format and list with a date format.
set obs 3
generate double d = mdy(1, 1, 2000) + (_n - 2) * 400
generate double t = d * 86400000 + 13 * 3600000 + _n
format d %tdDD/NN/CCYY
format t %tcDay_hh:MM:SS.sss_am
list
format d %tdx
format d %-tdDayname_dd_Month_CCYY
list d
format d
