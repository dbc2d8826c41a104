global letter "from the letter folder"
