        JMPD #4096
