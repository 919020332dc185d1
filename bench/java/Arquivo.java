/**
 * The class whose native method the t7sim library implements (Java_Arquivo_z7ari). It
 * lives in the default package, as the library's exported name requires.
 */
public class Arquivo {
    static {
        System.loadLibrary("t7sim");
    }

    /**
     * Assembles `source` with the instruction set `description`; `listSwitch` "-l" or "-L"
     * writes the listing, `debugSwitch` "-D" selects debug mode. Always returns 0: the
     * outcome is in debug.inf (debug mode) or on standard output.
     */
    public native int z7ari(String description, String source, String listSwitch, String debugSwitch);
}
