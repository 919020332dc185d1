START:  NOP
        HLT
