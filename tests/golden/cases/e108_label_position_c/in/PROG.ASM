A:  B:  NOP
