        WORD #-32769
