* Kavu date built-ins: conversions with the answers of the expression
* functions, clock compositions, business calendars (dates.krbcal) and the
* date-text readers.
kavu
/* daily dates and periods */
mdy(2, 29, 2020), mdy(2, 29, 2019), mdy(1, 1, 100), mdy(12, 31, 9999), mdy(1, 1, 99), mdy(1.9, 1.9, 2000.9), mdy(.a, 1, 2000)
month(-679351), year(2936550), year(14610.99), yofd(14610), dow(0), dow(-1), dofd(.b), dofd(3.7)
day(14610), doy(14669), week(14669), quarter(14669), halfyear(14669), wofd(2936550)
dofy(2000), dofh(80), dofq(160), dofm(480), dofw(2080), hofd(14610), qofd(14610), mofd(14610)
cofd(2936549) == 2936549 * 86400000, cofd(2936549.5), cofd(-679350) == -679350 * 86400000
yw(1960, 1), yw(1959, 52), yw(999, 1), yw(2000, 53), yq(2000, 3.5), yq(2000, 4.5), ym(2000, 3), yh(2000, 2)
/* clock values */
ss(1500), hh(3723000), mm(3723000), dofc(1262347200000), hours(7200000), minutes(120000), seconds(2000)
msofhours(2), msofminutes(2), msofseconds(2)
L = Cdhms(mdy(12, 31, 2016), 23, 59, 60)
L - Cdhms(mdy(12, 31, 2016), 23, 59, 59), ssC(L + 500), hhC(L), mmC(L), dofC(L) == mdy(12, 31, 2016)
Cofc(cofC(L + 1000)) == L + 1000, Cofd(0), cofC(0)
hms(1, 2, 3), hms(24, 0, 0), hms(0, 0, 59.9999), hms(-0.5, 0, 0)
dhms(14610, 12, 0, 0) == 1262347200000, dhms(14610.5, 0, 0, 0) == dhms(14610, 0, 0, 0), dhms(2936550, 0, 0, 0), dhms(2936549.5, 0, 0, 0)
mdyhms(2, 30, 2000, 0, 0, 0), mdyhms(1, 1, 2000, 0, 0, 0) == dhms(14610, 0, 0, 0), Cmdyhms(1, 1, 1960, 0, 0, 1)
Chms(23, 59, 60), Chms(1, 0, 0)
hms((1, 2, 3), (0 \ 1 \ 2), 0)
hms(J(2, 2, 1), (0 \ 1 \ 2), 0)
hms("a", 1, 1)
mdyhms(1, 1, 2000, 0, 0, "a")
mdy(1, 1)
ssC("x")
/* business calendars */
bofd("dates", (mdy(1, 4, 1960), mdy(1, 5, 1960), mdy(1, 9, 1960), mdy(1, 11, 1960)))
dofb((0, 1, 5), "dates") == (mdy(1, 4, 1960), mdy(1, 5, 1960), mdy(1, 11, 1960))
bofd("dates", -3.5) == bofd("dates", mdy(12, 28, 1959)), bofd("dates", -3.5) != bofd("dates", -3), bofd("dates", 100.9) == bofd("dates", 100)
bofd("dates", (-679350, 2936549, mdy(1, 1, 1990)))
bofd("nosuch", (1, 2, 3))
bofd(("a" \ "b"), 1)
bofd(1, 1)
/* date texts */
date(("01jan2000" \ "2feb2001" \ "x"), "DMY")
date(("01jan2000" \ "2feb2001" \ "1mar02"), ("DMY", "DMY"))
date("1mar02", "DMY", (2030, 1950, 999, .))
date(("1jan2000" \ "2jan2000" \ "3jan2000"), ("DMY" \ "DMY"))
date(1, "DMY")
date("1jan02", "DMY", "a")
date("", "DMY"), date("1jan2000x", "DMY")
clock("1jan2000 12:00:00", "DMYhms") == dhms(14610, 12, 0, 0), Clock("31dec2016 23:59:60", "DMYhms") == L
yearly("2001", "Y"), halfyearly("2000h2", "YH"), quarterly("2000q2", "YQ"), monthly("2000m3", "YM"), weekly("2000w10", "YW")
end
kavu
version 9
date("1/2/2000", "MDY"), date("1/2/00", "MDY", 2030)
end
