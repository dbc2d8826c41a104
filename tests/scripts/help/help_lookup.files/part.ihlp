{p 4 4 2}An included paragraph with {bf:bold} text.{p_end}
