        .CODE
        NOP
        .CODE
