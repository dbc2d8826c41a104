"""The 20 observations the Cox reference scripts fit, as R code that loads
survival and defines t, d, x1, x2, s, w and t0: tied failures, censoring at
failure times, two strata, frequency weights and entry times."""

COX_DATA_R = r'''
suppressMessages(library(survival))
t  <- c(5, 8, 8, 3, 12, 8, 5, 15, 3, 10, 12, 7, 5, 9, 14, 8, 11, 6, 12, 4)
d  <- c(1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0)
x1 <- c(0.5, -1.2, 0.3, 1.8, -0.4, 0.9, 0.1, -1.5, 1.1, 0.0,
        -0.7, 0.6, 1.4, -0.2, -1.0, 0.8, 0.2, 1.3, -0.9, 0.4)
x2 <- c(1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0)
s  <- c(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1)
w  <- c(1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2)
t0 <- c(0, 2, 1, 0, 4, 3, 0, 5, 0, 2, 6, 1, 0, 3, 2, 4, 0, 1, 5, 0)
'''
