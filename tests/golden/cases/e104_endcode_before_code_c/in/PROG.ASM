        NOP
        .ENDCODE
