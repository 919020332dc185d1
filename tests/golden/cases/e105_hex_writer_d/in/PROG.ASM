        NOP
        BAD
