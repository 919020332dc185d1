; A RET that no call reaches, and a jump through a register: lint cannot know where either
; goes, and says nothing of them.
        .CODE
        PUSH R1
        JZD  FIM
        JMP  R1
FIM:    RET
        .ENDCODE
