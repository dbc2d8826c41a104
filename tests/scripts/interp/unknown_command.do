foo
Summarize
