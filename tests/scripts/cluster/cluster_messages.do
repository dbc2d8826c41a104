* _cluster and _clustermat: the messages of the front ends, the measure
* computation and k-means, each with its return code; after a failure no
* new variable
set obs 10
generate x = _n
generate y = mod(_n, 3)
generate b = mod(_n, 2)
display c(k)
* the method and the measure
_cluster x y, L2
_cluster x y, kmeans(0) means generate(g)
_cluster x y, kmeans(2) means generate(g)
_cluster x y, L2 nosuch
_cluster x, Gower computemeasures compare(1) generate(d)
_cluster x y, L1 Canberra computemeasures compare(1) generate(d)
_cluster x y, L1 absolute computemeasures compare(1) generate(d)
_cluster x y, L(0) computemeasures compare(1) generate(d)
_cluster x y, L(x) computemeasures compare(1) generate(d)
* compare() and generate()
_cluster x y, L2 computemeasures generate(d)
_cluster x y, L2 computemeasures compare(0) generate(d)
_cluster x y, L2 computemeasures compare(1.5) generate(d)
_cluster x y, L2 computemeasures compare(1,2) generate(d)
_cluster x y, L2 computemeasures compare(-2) generate(d)
_cluster x y, L2 computemeasures compare(11) generate(d)
_cluster x y, L2 computemeasures compare(99) generate(d)
_cluster x y, L2 computemeasures compare(1)
_cluster x y, L2 computemeasures compare(1) generate()
_cluster x y, L2 computemeasures compare(1) generate(x)
_cluster x y, L2 computemeasures compare(1) generate(d) nosuch
_cluster x y, L2 kmeans(2.5) computemeasures compare(1) generate(d)
_cluster x y, L2 kmeans(-2) computemeasures compare(1) generate(d)
* the data checks of the measure computation
_cluster x y, L(0.5) computemeasures compare(1) generate(d)
_cluster x y, Lpower(0.9) computemeasures compare(1) generate(d)
_cluster x b, Jaccard computemeasures compare(2) generate(d) propcompares
generate double q = mod(_n, 2) * 0.5
_cluster b q, Jaccard computemeasures compare(2) generate(d) propvars propcompares
drop d
replace q = 1.0000001 in 7
_cluster b q, Jaccard computemeasures compare(2) generate(d) propvars
_cluster b q if _n != 7, Jaccard computemeasures compare(2) generate(d) propvars
drop d
replace q = . in 7
_cluster b q, Jaccard computemeasures compare(2) generate(d) propvars
* propcompares looks at the comparison observation even outside the sample
_cluster b q if _n != 7, Jaccard computemeasures compare(7) generate(d) propcompares
drop q
display c(k)
* k-means: options
_cluster x y if _n <= 8, L2 kmeans(2)
_cluster x y if _n <= 8, L2 kmeans(2) generate()
_cluster x y if _n <= 8, L2 kmeans(2) generate(g)
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means medians
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means iterate(0)
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means iterate(-3)
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means iterate(2.5)
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means nosuch
* k-means: the centre observations and the sample
_cluster x y, L2 kmeans(2) generate(g) means
_cluster x y in 1/8, L2 kmeans(2) generate(g) means
_cluster x y if _n != 3, L2 kmeans(2) generate(g) means
_cluster x y if _n <= 8, L2 kmeans(11) generate(g) means
_cluster x y if _n > 99, L2 kmeans(11) generate(g) means
_cluster x y if _n == 1, L2 kmeans(2) generate(g) means
_cluster x y if _n <= 8, L2 kmeans(2) generate(1g) means
replace y = . in 10
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means
replace y = 0 in 10
* identical observations and two clusters
generate z = 4
replace z = 0 in 9
replace z = 1 in 10
_cluster z if _n <= 8, L2 kmeans(2) generate(g) means
list z in 9/10
* a missing dissimilarity to every centre
replace x = . in 5
_cluster x y if _n <= 8, L2 kmeans(2) generate(g) means
_cluster x y if _n <= 8, L1 kmeans(2) generate(g) medians
display c(k)
* single linkage and the pairwise engines ask for their variables
_cluster x y, L2 single
_cluster x y, L2 wards
_clustermat, single
_clustermat x, dmatrix(D) single
_clustermat, dmatrix(D)
_clustermat, dmatrix(D) average
display c(k)
