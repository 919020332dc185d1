        NOP
X:      DB #102B
