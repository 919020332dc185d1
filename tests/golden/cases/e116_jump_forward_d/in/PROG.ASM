        JMPD FAR
        .ORG #801H
FAR:    HLT
