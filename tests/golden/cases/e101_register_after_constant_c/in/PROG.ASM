        .CODE
        LDL #5, R1
