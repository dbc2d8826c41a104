
   
.
* a comment
   * indented comment
. * a comment pasted with its prompt
.   *another, indented
. display "a pasted command runs"
