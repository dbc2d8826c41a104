* Business calendars from .krbcal files in the test's folder: the omit
* forms with windows, conditions and offsets, the stored results of
* _bcalendar load, conversions both ways over the whole range, %tb formats.
* The expected values come from bcal_reference.py.
_bcalendar load holidays
display r(fn)
display r(name) " | " r(purpose)
display r(min_date_td) " " r(max_date_td) " " r(ctr_date_td) " " r(min_date_tb) " " r(max_date_tb) " " r(n_omitted_dow) " " r(n_omitted_oth)
foreach t in 03jan2000 04jan2000 07jan2000 08jan2000 10jan2000 29feb2000 28feb2001 31mar2000 29may2000 14mar2000 14nov2000 {
    display "`t'" _col(12) bofd("holidays", d(`t')) _col(20) %tbholidays bofd("holidays", d(`t'))
}
foreach t in 24dec2001 25dec2001 26dec2001 27dec2001 14jul2003 16jul2003 08jan2004 06jan2005 01apr2005 02apr2007 02jan2008 31dec2009 {
    display "`t'" _col(12) bofd("holidays", d(`t')) _col(20) %tbholidays bofd("holidays", d(`t'))
}
* Every day of the range: business dates back to their days, consecutive
* business days one apart, omitted weekdays counted by year.
set obs 3651
generate double d = mdy(1, 2, 2000) + _n
format d %td
generate double b = bofd("holidays", d)
generate double back = dofb(b, "holidays")
generate double bad = sum(!missing(b) & back != d)
generate double nb = sum(!missing(b))
generate double gaps = sum(!missing(b) & b != nb - 1)
display bad[_N] " " nb[_N] " " gaps[_N]
forvalues y = 2000/2009 {
    generate double c`y' = sum(year(d) == `y' & missing(b) & dow(d) != 0 & dow(d) != 6)
    display `y' " " c`y'[_N]
}
* Business dates outside the calendar, its first and last, and truncation.
display dofb(-1, "holidays") " " dofb(2442, "holidays") " " %td dofb(2441, "holidays") " " %td dofb(0.9, "holidays") " " %td dofb(-0.9, "holidays")
display bofd("holidays", d(02jan2000)) " " bofd("holidays", d(01jan2010)) " " bofd("holidays", -679350) " " bofd("holidays", 2936549) " " dofb(-679350, "holidays")
display bofd("holidays", d(04jan2000) + 0.7) " " bofd("%tbholidays:DD", d(04jan2000)) " " bofd("nosuchcal", 0) " " dofb(0, "nosuchcal") " " bofd("%tdholidays", 0)
* %tb formats: the default details, own details, widths; a value outside
* the calendar and a calendar that cannot be found show the number.
display "[" %tbholidays 5 "] [" %tbholidays:DD/NN/CCYY 5 "] [" %tbholidays:Dayname_dd_Mon 5 "] [" %tbholidays:012 5 "]"
display "[" %tbholidays -1 "] [" %tbholidays . "] [" %tbnosuchcal 5 "] [" string(5, "%tbholidays:CCYY!-NN") "]"
display fmtwidth("%tbholidays") " " fmtwidth("%tbholidays:Dayname") " " fmtwidth("%-tbholidays") " " fmtwidth("%tbholidays:x") " " fmtwidth("%tbnull")
format b %tbholidays:DD.NN.CCYY
list d b in 1/6
* _bcalendar load reads the file again; its debug listing.
_bcalendar load %tbsundays:DD 1
display r(name) " " r(ctr_date_td) " " r(min_date_tb) " " r(max_date_tb) " " r(n_omitted_dow) " " r(n_omitted_oth) " [" r(purpose) "]"
display bofd("sundays", d(01jan1960)) " " bofd("sundays", d(02jan1960)) " " bofd("sundays", d(03jan1960)) " " bofd("sundays", d(04jan1960)) " " bofd("sundays", d(31dec1959)) " " %td dofb(-1, "sundays")
* A calendar whose range starts on an omitted day is stored but not ready:
* every conversion gives ".", and loading by name does not read it again.
_bcalendar load satstart
display bofd("satstart", d(03jan2000)) " " dofb(0, "satstart") " [" %tbsatstart 0 "]"
* Year-first dates, a partial date with the year first, continuation lines,
* a purpose of one word, version 15.10.
_bcalendar load ymd
display r(purpose) " " r(min_date_tb) " " r(max_date_tb) " " r(n_omitted_dow) " " r(n_omitted_oth) " " bofd("ymd", d(24dec2010)) " " bofd("ymd", d(25dec2010))
* A purpose of 63 characters; lines of 998 characters.
_bcalendar load purpose63
display length(r(purpose))
_bcalendar load long998
display r(n_omitted_oth)
