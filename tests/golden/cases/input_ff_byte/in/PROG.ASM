; cafÿ
        NOP
        HLT
Xÿ:     DB #5, #6
