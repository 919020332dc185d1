        NOP
X:      DB #FOO
