import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * What a student waits for after pressing the button in the IDE: Arquivo.z7ari called on one
 * source many times in one warm JVM, in debug mode (the switches "-l" "-D": listing, symbol
 * file and debug.inf) and in console mode ("-l" and no debug switch: the banner and the
 * progress lines go to standard output).
 *
 *   java InProcessBench DESCRIPTION SOURCE CALLS
 *
 * Per mode: CALLS untimed calls, then 7 rounds of CALLS calls; the median, lowest and
 * highest microseconds per call of the rounds go to standard error (standard output is the
 * library's). Exit status 1 when a debug-mode call leaves anything but "0" in debug.inf.
 */
public final class InProcessBench {
    private static final int ROUNDS = 7;

    private InProcessBench() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: InProcessBench DESCRIPTION SOURCE CALLS");
            System.exit(2);
        }
        String description = args[0];
        String source = args[1];
        int calls = Integer.parseInt(args[2]);
        Arquivo arquivo = new Arquivo();
        String[][] modes = {{"-l", "-D"}, {"-l", ""}};
        for (String[] mode : modes) {
            for (int i = 0; i < calls; i++) {
                arquivo.z7ari(description, source, mode[0], mode[1]);
            }
            double[] micros = new double[ROUNDS];
            for (int r = 0; r < ROUNDS; r++) {
                long start = System.nanoTime();
                for (int i = 0; i < calls; i++) {
                    arquivo.z7ari(description, source, mode[0], mode[1]);
                }
                micros[r] = (System.nanoTime() - start) / 1e3 / calls;
            }
            if (mode[1].equals("-D")) {
                String status = new String(Files.readAllBytes(Path.of("debug.inf")), StandardCharsets.ISO_8859_1);
                if (!status.equals("0")) {
                    System.err.println("debug.inf holds \"" + status + "\" instead of \"0\"");
                    System.exit(1);
                }
            }
            Arrays.sort(micros);
            System.err.printf("%-12s %8.1f us per call (median of %d rounds of %d calls; lowest %.1f, highest %.1f)%n",
                    mode[1].isEmpty() ? "console mode" : "debug mode", micros[ROUNDS / 2], ROUNDS, calls,
                    micros[0], micros[ROUNDS - 1]);
        }
    }
}
