* tin() and twithin() on a business-calendar time variable. The calendar
* wk numbers the weekdays of 4 to 29 January 2021 from 0 to 18, without
* Monday 18 January (so 15jan is 9 and 19jan is 10). A bound that is no
* business day stands half a day before the next business day; before the
* calendar it is the first business day, after it the last (half a day
* later for twithin).
set obs 19
generate b = _n - 1
format b %tbwk
char _dta[_TStvar] b
count if tin(05jan2021, 08jan2021)
count if twithin(05jan2021, 08jan2021)
count if tin(09jan2021, 12jan2021)
count if tin(, 18jan2021)
count if twithin(18jan2021, )
count if tin(18jan2021, 19jan2021)
count if tin(01jan2021, 05jan2021)
count if twithin(01jan2021, 06jan2021)
count if tin(27jan2021, 05feb2021)
count if twithin(27jan2021, 05feb2021)
count if tin(, )
generate byte w = twithin(07jan2021, 19jan2021)
list b if w, noobs
capture noisily count if tin(nodate, 05jan2021)
format b %tbnocal
capture noisily count if tin(05jan2021, )
