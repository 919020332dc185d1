; descricao: quebrada.isa
; Faults of the description reach the student as errors 119 and 105.
        .CODE
        NOP
        PUT  R1                ; espera: erro [119]
        ZER  R2                ; espera: erro [105]
        .ENDCODE
