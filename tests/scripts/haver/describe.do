* haver describe: subcommand words, a missing database, the listing (names
* cut to 7 + "..", the title link), a name filter, the detail blocks
* (descriptions of 67 and 68 bytes, stamps as dates or integers)
set haverdll "./libhaverstub.so"
haver
haver de haverdb
haver DESCRIBE haverdb
haver describe
haver describe nodb
haver describe "nodb"
haver des haverdb
haver desc haverdb, nodetail
haver describe haverdb, other
haver describe ANN TENCHARNAM NOSUCH using haverdb
haver describe using haverdb
haver describe NOSUCH using haverdb
haver describe GDPQ CPIM BIG using "haverdb", detail
haver describe emptydb
