* The leapseconds.maint shipped in the installation's ado/base: 27 leap
* days from 30jun1972 to 31dec2016.
display %21.0f Clock("31dec2016 23:59:60", "DMYhms")
display %tC Clock("31dec2016 23:59:60", "DMYhms")
display %tC Clock("31dec2016 23:59:60.999", "DMYhms") " " %tC Clock("1jan2017 00:00:00", "DMYhms")
display (Cofc(clock("1jan2017", "DMY")) - clock("1jan2017", "DMY")) / 1000
display (Cofc(clock("1jan1972", "DMY")) - clock("1jan1972", "DMY")) / 1000
display Clock("31dec2015 23:59:60", "DMYhms") " " %tC Clock("30jun2015 23:59:60", "DMYhms")
display %tCDD_Mon_CCYY_HH:MM:SS.sss Cmdyhms(6, 30, 2012, 23, 59, 60.5)
