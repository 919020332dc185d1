; Comments begun as other languages begin them, and a ; glued to a word.
        .CODE
        ADD  R1, R2 // zera    ; espera: erro [112] col 21 ajuda "; zera"
        ADD  R1, R2 // zera R1 ; espera: erro [101] col 21 ajuda "; zera R1"
        ADD  R1, R2 -- parte alta ; espera: erro [112] col 21 ajuda "; parte alta"
        ADD  R1, R2 # mais um  ; espera: erro [101] col 21 ajuda "; mais um"
// o laco principal            ; espera: erro [101] col 1 ajuda "; o laco principal"
        OUT  R2;porta          ; espera: erro [101] col 14 ajuda "R2 ;porta"
        OUT  R2, #1;porta
        HLT
        .ENDCODE
