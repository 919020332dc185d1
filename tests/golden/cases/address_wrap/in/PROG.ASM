        .ORG #65535
TOP:    JMPD BOT
BOT:    JMPD TOP
        .ORG #131075
ONE:    NOP
