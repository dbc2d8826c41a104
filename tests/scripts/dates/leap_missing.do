* Without leapseconds.maint on the ado-path every leap-aware call prints
* its message and gives "."; the plain-timescale built-ins work.
global S_ADO "nosuchfolder"
display Cofc(0)
display cofC(0)
display Cofd(0)
display hhC(0)
display Chms(1, 2, 3)
display %tC 0
display Clock("1jan2000 10:00", "DMYhm")
display Cofc(.a) " " cofC(.b) " " hhC(.) " " Cdhms(1e9, 0, 0, 0)
display hh(0) " " mm(90000) " " ss(1500) " " dofc(-1) " " hh(-1) " " cofd(1) " " hms(1, 2, 3)
display %tc 0 " " %21.0f clock("1jan2000 10:00", "DMYhm")
display hours(5400000) " " hours(.a) " " minutes(90000) " " seconds(1500) " " msofminutes(1.5) " " msofhours(.) " " msofseconds(2)
display hms(0, 0, 30.7) " " hms(0, 0, 60) " " dhms(1, 23, 59, 59.999) " " mdyhms(1, 1, 1960, 0, 0, 1) " " mdyhms(2, 30, 2000, 0, 0, 0)
display %21.0f cofd(-679350) " " cofd(-679351) " " cofd(2936550) " " hh(cofd(2936549) + 86399999) " " hh(cofd(2936549) + 86400000)
* A list of more than 200 dates: one message per extra date, the first 200
* are kept.
global S_ADO "toolong"
display %21.0f Cofc(0) - 0
display %21.0f Cofc(clock("1jul2000 00:00:00", "DMYhms")) - clock("1jul2000 00:00:00", "DMYhms")
display %21.0f Cofc(clock("1jul2001 00:00:00", "DMYhms")) - clock("1jul2001 00:00:00", "DMYhms")
