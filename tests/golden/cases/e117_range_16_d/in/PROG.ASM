        WORD #65536
