* haver use: data in memory, missing names, mixed and weekly frequencies,
* fill, not-available values, tin and twithin, substitute names, the time
* variable's name and settings, a series longer than the old value area
set haverdll "./libhaverstub.so"
set obs 1
haver use ANN using haverdb
haver use ANN XX using haverdb, clear
display _N " " ANN[1] " " time[_N] " `: format time' `: variable label time'"
display "`_dta[_TStvar]' `_dta[tis]' `_dta[_TSitrvl]'"
display "`: char ANN[DateTimeMod]' `: char ANN[AggType]' `: char ANN[DataType]' `: char ANN[Source]' `: variable label ANN'"
haver use ANN XX YY ZZ using haverdb, clear
haver use NOSUCH using haverdb, clear
haver use emptydb, clear
haver use nodb, clear
display _N c(k)
haver use GDPQ CPIM using haverdb, clear
display _N c(k)
* weekly codes 51 and 55 load together; without fill only days with a value
haver use WKMON WKFRI using haverdb, clear
display _N " " %td time[1] " " %td time[2] " " WKMON[2] " " WKFRI[1] " `: char WKMON[DateTimeMod]'"
haver use WKMON WKFRI using haverdb, clear fill
display _N
* daily: Friday followed by Monday, weekends dropped without fill
haver use DLY using haverdb, clear
display _N " " %td time[3] " " %td time[4] " " DLY[3] " " DLY[4]
haver use DLY using haverdb, clear fill
display _N " " DLY[4] " " DLY[6]
* the vendor's not-available value: "." or the hmissing() value, and its
* observation stays
haver use BIG using haverdb, clear
display _N " " BIG[1] " " BIG[2] " " BIG[3]
haver use BIG using haverdb, clear hmissing(.a)
display _N " " BIG[1] " " BIG[3] " `: char BIG[DateTimeMod]'"
haver use BIG using haverdb, clear hmissing(-1)
display BIG[1]
haver use BIG using haverdb, clear hmissing(abc)
* ranges on quarterly series
haver use GDPQ using haverdb, clear tin(2000q1, 2004q4)
display _N " " %tq time[1] " " %tq time[_N] " " GDPQ[1]
haver use GDPQ using haverdb, clear twithin(2000q1, 2004q4)
display _N " " %tq time[1] " " %tq time[_N]
haver use GDPQ using haverdb, clear tin(2001q1, 2001q4)
display _N " " GDPQ[1] " " GDPQ[2]
haver use GDPQ using haverdb, clear tin(2001q1,)
display _N " " %tq time[1] " " %tq time[_N]
haver use GDPQ using haverdb, clear tin(,1999q2)
display _N " " %tq time[1] " " %tq time[_N]
haver use GDPQ using haverdb, clear tin(,)
display _N
haver use GDPQ using haverdb, clear tin(2000q1)
haver use GDPQ using haverdb, clear tin(2004q4, 2000q1)
haver use GDPQ using haverdb, clear tin(2030q1, 2031q1)
haver use GDPQ using haverdb, clear tin(2000q1, 2001q1) twithin(2000q1, 2001q1)
haver use GDPQ using haverdb, clear tin(2000q1, abc)
* a series wholly outside the range, and one touching its upper bound
haver use GDP.X time using haverdb, clear tin(2020q1, 2020q2)
display _N " " var0[1] " " t[1] " " %tq t[1]
haver use GDP.X time using haverdb, clear tin(1999q1, 2000q1)
display _N " " var0[1] " " %tq t[1]
* substitute names and the time variable's name
haver use GDP.X time using haverdb, clear
display _N " `: char _dta[_TStvar]' " var0[1] " " time[_N] " `: char var0[DataType]'"
generate var1 = 1
haver use GDP.X using haverdb
haver use GDPQ using haverdb, clear tvar(date)
display "`_dta[_TStvar]' " %tq date[1]
haver use time using haverdb, clear tvar(time)
haver use time using haverdb, clear tvar(1x)
* a daily series longer than the old 2,100-value area loads whole
haver use LONGD using haverdb, clear
display _N " " LONGD[1] " " LONGD[_N] " " %td time[_N]
haver use LONGD using haverdb, clear tin(01jan2000, 31dec2000)
display _N " " %td time[1] " " %td time[_N] " " LONGD[1]
