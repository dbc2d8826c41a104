* maxvar: its range, then a change without data, then the refusals
set maxvar 1000
set maxvar abc
set maxvar 6000
display c(maxvar)
set maxvar 5000
display c(maxvar)
set maxvar 6000
set obs 2
set maxvar 6000
set maxvar junk
* processors
set processors 0
set processors 1
set processors x
* graph renderer
set graph_renderer direct2d
display c(graph_renderer)
set graph_renderer gdi
display c(graph_renderer)
set graph_renderer default
display c(graph_renderer)
set graph_renderer opengl
* locales
set locale_functions EN_us
display c(locale_functions)
set locale_functions ,
set locale_ui xx_YY
set locale_ui DEFAULT
set locale_ui de, nopermanently
