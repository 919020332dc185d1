        nop
        ldl r1 ; load r1
