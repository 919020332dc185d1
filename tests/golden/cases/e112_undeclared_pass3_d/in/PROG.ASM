        NOP
        JMPD FOO
