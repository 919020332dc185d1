; A loop that never ends and writes a word to port 1 on each turn: t7tool run keeps every
; output it makes, so that a run to a high step limit takes memory without bound.
LACO:   ADDI R1, #1
        OUT  R1, #1
        JMPD LACO
