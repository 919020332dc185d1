START:  NOP
        HLT