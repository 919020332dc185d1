        HLT
