        LDL R1, #FOO
