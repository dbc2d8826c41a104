* k-means: an empty cluster whose repair cannot keep the member it was
* given (a nearer centre takes it back in the next pass) ends the step with
* the message of an empty cluster that no cluster can fill, instead of
* repeating the same repair for ever; the centres keep what the repair
* wrote and no variable is added
* Russell: a present value of 2 lies as near to the centre of ones as to
* its own copy of zeros and ones, and the lower centre wins the tie
clear
input double(x1 x2)
2 0
2 0
2 0
1 1
0 0
end
_cluster x1 x2 if _n <= 3, Russell kmeans(2) means generate(g)
list
display c(k)
* Jaccard with a starting centre outside 0 to 1: distinct observations
replace x1 = 1 in 1/3
replace x2 = 1 in 1
replace x1 = 0 in 4
replace x2 = 0 in 4
replace x1 = 9 in 5
replace x2 = 1 in 5
_cluster x1 x2 if _n <= 3, Jaccard kmeans(2) medians generate(g)
list
display c(k)
* the same on 4 threads
set debug on
set vx MIN_KMEANS 2
quietly set processors `=min(4, c(processors_max))'
clear
set obs 402
generate double x1 = 2
generate double x2 = 0
replace x1 = 1 in 401
replace x2 = 1 in 401
replace x1 = 0 in 402
_cluster x1 x2 if _n <= 400, Russell kmeans(2) means generate(g)
list in 399/402
display c(k)
quietly set processors 1
set vx MIN_KMEANS
