        HLT
        RET
