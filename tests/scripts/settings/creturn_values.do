* c() values: settings, limits and system values, matched exactly
display c(linesize)
set linesize 100
display c(linesize)
set linesize 79
display c(pagesize) " " c(more) " " c(rmsg) " " c(dp)
set dp comma
display c(dp)
set dp period
display c(maxvar) " " c(max_k_theory) " " c(matsize)
display c(macrolen) " " c(cmdlen) " " c(charlen)
set maxvar 2048
display c(maxvar) " " c(macrolen) " " c(cmdlen) " " c(charlen)
set maxvar 5000
display c(max_macrolen) " " c(max_cmdlen) " " c(max_matsize) " " c(min_matsize)
display "`c(max_N_theory)' " c(flavor_real) " " c(VX) " " c(VY)
display c(max_memory) " " c(segmentsize) " " c(niceness)
display c(os) " " c(osclass) " " c(dirsep) " " c(byteorder) " " c(bit)
display "`c(pi)' `c(maxlong)' `c(minlong)' " c(maxint) " " c(maxbyte)
display c(namelen) " " c(namelenbyte) " " c(eqlen) " " c(filenamelen) " " c(maxstrvarlen)
display c(born_date) " | " c(compile_number) " | " c(korva_version)
display c(version) " " c(userversion) " " c(flavor)
display c(type) " " c(rng) " " c(rng_current) " " c(varabbrev)
display "[" c(filename) "][" c(filedate) "][" c(httpproxypw) "][" c(staticlink) "]"
* the dataset
display c(N) " " c(k) " " c(obs_t) " " c(changed)
set obs 100
display c(N) " " c(obs_t)
set obs 101
display c(N) " " c(obs_t)
* capture and quietly
display c(rc)
capture error 459
display c(rc)
display c(noisily)
quietly local q = c(noisily)
display "`q'"
capture local q = c(noisily)
display "`q'"
capture noisily display c(noisily)
* inside macro quotes
display "`c(ALPHA)'"
display "`c(alpha)'"
display "`c( Weekdays )'"
display "[`c(nosuch)'][`c(Linesize)']"
* exact names only
display c(Linesize)
display c(line)
display c(n)
display c(ALPHa)
