BACK:   NOP
        .ORG #801H
        JMPD BACK
