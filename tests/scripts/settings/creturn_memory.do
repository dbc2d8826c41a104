* memory: the report and its r() values; the rows that count the global
* macros (whose values differ by machine) are masked by creturn_memory.sed
memory
display r(data_data_u) " " r(data_data_a) " " r(data_strl_u) " " r(data_strl_a)
display r(data_etc_u) " " r(data_etc_a) " " r(data_oh_u) " " r(data_oh_a)
display r(korva_matrices_a) " " r(korva_ado_a) " " r(korva_sr_a) " " r(kavu_matrices_a) " " r(kavu_functions_a)
display r(maxvar_a)
display (r(other_a) > 0)
* the old results exist only under old versions
display "[" r(N_cur) "][" r(M_dm) "]"
* a ceiling on memory shows as its own line
set max_memory 64m
memory
display r(data_data_a) " " c(max_memory)
set max_memory .
set obs 1000
display r(data_data_a)
* separators follow set dp
set dp comma
memory
set dp period
* under version 11 the old results come first, beside the current ones
version 11
quietly memory
display r(size_ptr) " " r(M_data) " " r(adosize) " " r(matsize) " " r(k) " " r(width)
display r(M_oh) " " r(M_matsize) " " r(k_cur) " " r(w_cur) " " r(data_data_a) " " r(maxvar_a)
display (r(N_cur) == r(N_curmax)) " " (r(M_dm) > 0)
version 15
quietly memory
display "[" r(size_ptr) "][" r(N_cur) "]"
