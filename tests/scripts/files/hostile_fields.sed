s/to write, [0-9]* bytes free/to write, FREE bytes free/
