
   
.
* a comment
   * indented comment
