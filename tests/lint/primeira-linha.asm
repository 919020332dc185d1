        LDL  R1, NADA, OUTRO   ; espera: erro [101]
; One erro a line, on the first line too, where the passes report two.
        HLT
