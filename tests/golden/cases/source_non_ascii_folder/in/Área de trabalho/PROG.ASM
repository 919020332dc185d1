        .CODE
START:  LDL  R1, #TABLE
        LDH  R1, #TABLE
        JMPD START
        .ENDCODE
TABLE:  DB   #0AH, #0BH
