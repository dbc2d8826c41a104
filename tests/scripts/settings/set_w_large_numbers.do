* A number kept in the settings file that is too large for its setting is
* truncated to the setting's width, as every kept number is: a flag is on
* when its low byte is not 0, a 32-bit setting keeps the low 32 bits.
* pinnable 99999999999 (low byte 255), dockingguides 2^32 (low byte 0),
* locksplitters 2^32 + 1 (low byte 1), maxiter 2^32 + 20, matsize 2^32 + 400.
display c(pinnable) " " c(dockingguides) " " c(locksplitters)
display c(maxiter) " " c(matsize)
