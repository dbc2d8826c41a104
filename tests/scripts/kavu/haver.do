* The vendor database built-ins over the stand-in library: without it every
* call but the loader gives -1; with it, descriptions, walking a database,
* aggregation and single series loaded beside a prepared time variable
kavu
_check_for_haver_dll()
_haver_open_db("haverdb"), _haver_close_db(), _haver_set_aggregation(1)
a = 0; b = 0; c = 0; d = 0
_haver_get_info_fast("haverdb", "GDPQ", a, b, c, d), a
_haver_load_data("haverdb", "GDPQ", "q", 0, 100, 30, 1e9, 1, 2)
end
set haverdll "./libhaverstub_nogetdate.so"
kavu
_check_for_haver_dll()
end
set haverdll "./libhaverstub.so"
kavu
_check_for_haver_dll(), _check_for_haver_dll()
_haver_open_db(""), _haver_open_db("nodb"), _haver_open_db("haverdb"), _haver_close_db()
_haver_set_aggregation(7), _haver_set_aggregation(2.9), _haver_set_aggregation(0)
db = "haverdb"
nm = ""; f = ""; l = ""; fr = ""; mt = ""; dt = ""; g = ""; sc = ""; g1 = ""; g2 = ""; de = ""; so = ""; sd = ""
n = .; m = .; dp = .; di = .; ag = .
_haver_get_info(db, "time", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd)
printf("%s|%s|%s|%g|%s|%s|%g %g %g %g\n", nm, f, l, n, fr, mt, m, dp, di, ag)
printf("%s|%s|%s|%s|%s|%s|%s|%s\n", dt, g, sc, g1, g2, de, so, sd)
_haver_get_info(db, "ANN", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd)
printf("%s|%s|%s|%s|%s\n", nm, f, l, fr, mt)
_haver_get_info(db, "BIG", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd)
_haver_get_info(db, "NOSUCH", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd)
nm
_haver_get_info_fast(db, "time", a, b, c, d)
printf("%tq %tq %g %g\n", a, b, c, d)
a == yq(2020, 1), b == yq(2020, 4)
name = ""; k = 0
while (_haver_get_next_var_fast(db, name, name, a, b, c, d) == 0) {
    printf("%s %g;", name, c)
    k++
}
printf("\n%g\n", k)
_haver_get_next_var(db, "TENCHARNAM", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd), n
nm
_haver_get_info(db, "TENCHARNAMX", nm, f, l, n, fr, mt, m, dp, di, ag, dt, g, sc, g1, g2, de, so, sd)
_haver_open_db(1)
_haver_open_db(("a", "b"))
_haver_set_aggregation("a")
_haver_set_aggregation((1, 2))
_haver_get_info_fast(db, "time", a, b, "c", d)
_haver_load_data(db, "CPIM", 34 * "v", 0, 1, 30, 1e9, 1, 2)
_haver_load_data(db, "CPIMXXXXXXX", "v", 0, 1, 30, 1e9, 1, 2)
end
* _haver_load_data: no observations, then a quarterly time variable
kavu
_haver_load_data("haverdb", "GDPQ", "q", 0, 1e6, 30, 1e9, 1, 2)
end
set obs 12
generate t = yq(2018, 4) + _n
format t %tq
generate byte got = 0
* monthly as quarterly (the library's means of three months); a lower date
* before the series' start leaves the series' own first period, one inside
* it moves the first period to it; monthly as weekly is below the target;
* a time variable without the first date gives 5 after the variable is made
kavu
_haver_load_data("haverdb", "CPIM", "cpiq", yq(2018, 1), yq(2030, 1), 30, 1e9, 1, 2)
_haver_load_data("haverdb", "CPIM", "late", yq(2019, 3), yq(2020, 2), 30, 1e9, 1, 2)
_haver_load_data("haverdb", "CPIM", "cpiw", 0, 1e6, 55, 1e9, 1, 2)
_haver_load_data("haverdb", "ANN", "ann", 0, 9999, 10, 1e9, 1, 2)
_haver_load_data("haverdb", "NOSUCH", "x", 0, 9999, 10, 1e9, 1, 2)
_haver_load_data("haverdb", "ANN", "y", 0, 9999, 0, 1e9, 1, 2)
end
forvalues i = 1/12 {
    display %tq t[`i'] "  " cpiq[`i'] "  " late[`i'] "  " got[`i'] "  " ann[`i']
}
display "`: char cpiq[Frequency]' `: char cpiq[StartDate]' `: char cpiq[EndDate]' `: char cpiq[Source]' `: char cpiq[AggType]'"
display "`: char cpiq[DateTimeMod]' `: char cpiq[HaverDB]' `: char cpiq[Series]' `: char cpiq[cdow]'"
* a daily series as weekly: every 7th day from the Friday of its first week
drop _all
set obs 21
generate t = mdy(12, 31, 2019) + _n
format t %td
generate got = 0
kavu
_haver_load_data("haverdb", "DLY", "w", 0, 1e6, 55, 1e9, 1, 2)
end
forvalues i = 1/21 {
    if got[`i'] == 1 display %td t[`i'] "  " %tdDay t[`i'] "  " w[`i']
}
display "`: char w[cdow]' `: char w[Frequency]' `: char w[Source]'"
* the not-available value and the marker
drop _all
set obs 4
generate t = 1999 + _n
generate got = 0
kavu
_haver_load_data("haverdb", "BIG", "big", 0, 1e6, 10, .a, 1, 2)
end
forvalues i = 1/4 {
    display t[`i'] "  " big[`i'] "  " got[`i']
}
display "`: char big[DateTimeMod]'"
