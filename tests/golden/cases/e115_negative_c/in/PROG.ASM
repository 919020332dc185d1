        LDL R1, #-129
