        NOP
        ODD
