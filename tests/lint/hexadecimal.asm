; Hexadecimal numbers written as in other languages.
        .CODE
        LDL  R1, #0x1F         ; espera: erro [112] col 18 ajuda "#1FH"
        LDL  R2, 0x20          ; espera: erro [112] ajuda "#20H"
        LDH  R3, $20           ; espera: erro [112] ajuda "#20H"
        ADDI R4, 0x3           ; espera: erro [101] col 18 ajuda "#3H"
        HLT
        .ENDCODE
