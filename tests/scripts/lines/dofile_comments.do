do comments.do
