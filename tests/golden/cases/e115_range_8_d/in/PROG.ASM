        LDL R1, #256
