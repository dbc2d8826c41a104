* The build date as a daily date (query born) and programs born later than
* it (version's born() option).
query born
display "$S_1" " " %td $S_1
version 12, born(03 Feb 2020)
display c(version)
version 12, born(29 Feb 2020)
version 12, born(31 Feb 2020)
version 12, born(3feb2020)
version 15
