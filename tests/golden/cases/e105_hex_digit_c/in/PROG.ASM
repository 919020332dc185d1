X:      DB #1GH
