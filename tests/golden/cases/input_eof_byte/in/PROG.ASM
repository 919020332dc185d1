        NOP
        HLT        RET
        NOP NOP
