        .DATA
        .ENDDATA
        .ENDDATA
