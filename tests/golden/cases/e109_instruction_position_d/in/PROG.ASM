        NOP NOP
