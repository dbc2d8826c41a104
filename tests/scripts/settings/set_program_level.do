* a do-file's own changes of these settings last until it returns
set emptycells keep
set fvtrack term
display c(emptycells) " " c(fvtrack) " " c(coeftabresults)
do set_program_level_inner
display c(emptycells) " " c(fvtrack) " " c(coeftabresults)
* expr_revar only while a do-file or program runs
set expr_revar on
