        NOP
X:      DB #65536
