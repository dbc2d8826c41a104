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
* the title's link, as a KMCL log keeps it
log using links.kmcl
haver describe ANN TENCHARNAM using haverdb
haver describe using "haverdb"
haver describe haverdb
* a $ in the path reaches the command behind the link as itself
haver describe using "d\$S_TIME/haverdb"
* a path the command quoting cannot carry gets no link
haver describe using `"a"b/haverdb"'
log close
kavu
fh = fopen("links.kmcl", "r")
while ((l = fget(fh)) != J(0, 0, "")) {
    if (strpos(l, "Dataset:")) display(l, 1)
}
fclose(fh)
end
