        NOP
X:      DB #1, #-32769
