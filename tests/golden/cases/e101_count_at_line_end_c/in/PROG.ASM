        ADD R1
