A:      NOP
        NOP A:
