        NOP
        .ENDDATA
