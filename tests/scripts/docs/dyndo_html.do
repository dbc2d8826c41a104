* Dynamic documents made into HTML by _dyndo: each command's output in a
* <pre><code> block (none of its own inside a block's html code element);
* in a block with the commands attribute each command's echo in bold (with
* its continuation lines and directives; tag lines and empty lines plain,
* no prompt under noprompt); results hidden by nooutput also with
* commands; nocommands, quietly and html; results and echoes with <, > and
* & written as entities; the dd_showresult
* setting hiding results across blocks until it is set on again, a block
* with output showing them for itself; an error under nostop inside its
* block; a document ending inside a block without results leaves the
* setting as it was before the run. After a command that drew graphs, an
* img line for each graph window it drew, in the order first drawn, once
* each, "Graph" for the unnamed window, and one for a SEM diagram too (the
* export command itself fails in this build and is passed over).
program rundoc
    quietly log using `2', text replace nomsg
    _dyndo `1' `3'
    quietly log close
end
rundoc blocks.txt blocks.html
type blocks.html
rundoc results.txt results.html ", nostop"
type results.html
rundoc after.txt after.html
type after.html
display "shown at the prompt"
rundoc graphs.txt graphs.html
type graphs.html
