import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * Fault injection at every allocation through the JVM: with the test-only build of the
 * JNI library (whose operator new counts, and fails the N-th allocation of a call), the
 * bundled example is assembled in debug mode ("-l", "-D") and in console mode ("-l",
 * "-"), once for each N up to the call's count. Each call must return 0 with no exception,
 * end with "ERRO: MEMORIA INSUFICIENTE" in the mode's form or with the exact outputs of a
 * call that had all its memory, and the next call, with nothing failing, must leave those
 * exact outputs.
 *
 *   java -Xcheck:jni -Djava.library.path=ALLOC_LIB_DIR AllocSweepJni PROJECT_ROOT STDOUT_FILE
 *
 * The library writes to the process's standard output, which the caller sends to
 * STDOUT_FILE, read here after each call.
 */
public final class AllocSweepJni {
    private AllocSweepJni() {}

    static native void arm(long failAt);

    static native void disarm();

    static native long counted();

    static native boolean fired();

    private static final String CONSOLE_REPORT = "ERRO: MEMORIA INSUFICIENTE\r\n\r\n";
    private static final String STATUS_REPORT = "ERRO: MEMORIA INSUFICIENTE\r\n";
    private static final String STALE = "stale";
    private static final String[] OUTPUTS = {"tabela.hex", "tabela.txt", "tabela.sym", "debug.inf"};

    private static Path stdout;
    private static long stdoutSeen;

    /** What a call left: the console text it wrote and the four outputs (null where missing). */
    private static final class Leftover {
        String console;
        String[] files = new String[OUTPUTS.length];

        boolean sameAs(Leftover other) {
            return console.equals(other.console) && Arrays.equals(files, other.files);
        }
    }

    private static String read(Path p) throws IOException {
        return Files.exists(p) ? new String(Files.readAllBytes(p), StandardCharsets.ISO_8859_1) : null;
    }

    private static Leftover call(Arquivo arquivo, String debugSwitch, long failAt) throws IOException {
        for (String name : OUTPUTS) {
            Files.deleteIfExists(Paths.get(name));
        }
        Files.write(Paths.get("debug.inf"), STALE.getBytes(StandardCharsets.ISO_8859_1));
        if (failAt >= 0) {
            arm(failAt);
        }
        int result = arquivo.z7ari("z7.isa", "tabela.asm", "-l", debugSwitch);
        disarm();
        if (result != 0) {
            throw new IllegalStateException("z7ari returned " + result);
        }
        Leftover left = new Leftover();
        String all = read(stdout);
        left.console = all.substring((int) stdoutSeen);
        stdoutSeen = all.length();
        for (int i = 0; i < OUTPUTS.length; i++) {
            left.files[i] = read(Paths.get(OUTPUTS[i]));
        }
        return left;
    }

    /** A call that reported the exhausted memory in the form of its mode (the status form while the description loads). */
    private static boolean reported(Leftover left, Leftover full, boolean debug) {
        String status = left.files[3];
        if (debug) {
            return left.console.isEmpty() && STATUS_REPORT.equals(status);
        }
        if (left.console.endsWith(CONSOLE_REPORT)) {
            String before = left.console.substring(0, left.console.length() - CONSOLE_REPORT.length());
            return full.console.startsWith(before) && STALE.equals(status);
        }
        return full.console.startsWith(left.console) && STATUS_REPORT.equals(status);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: AllocSweepJni PROJECT_ROOT STDOUT_FILE");
            System.exit(2);
        }
        Path root = Paths.get(args[0]);
        stdout = Paths.get(args[1]);
        Files.copy(root.resolve("examples/tabela.asm"), Paths.get("tabela.asm"));
        Files.copy(root.resolve("examples/z7.isa"), Paths.get("z7.isa"));
        byte[] source = Files.readAllBytes(Paths.get("tabela.asm"));
        byte[] isa = Files.readAllBytes(Paths.get("z7.isa"));
        Arquivo arquivo = new Arquivo();
        int failures = 0;
        long reports = 0;
        for (String debugSwitch : new String[] {"-D", "-"}) {
            boolean debug = debugSwitch.equals("-D");
            Leftover full = call(arquivo, debugSwitch, 0);
            long total = counted();
            if (total == 0 || full.files[0] == null || !full.files[3].equals(debug ? "0" : STALE)) {
                System.err.println(debugSwitch + ": the call without a fault did not succeed");
                System.exit(1);
            }
            long modeReports = 0;
            for (long n = 1; n <= total; n++) {
                Leftover left = call(arquivo, debugSwitch, n);
                String problem = null;
                if (!fired()) {
                    problem = "the fault did not fire";
                } else if (reported(left, full, debug)) {
                    modeReports++;
                } else if (!left.sameAs(full)) {
                    problem = "neither the report nor the outputs of a successful call";
                }
                Leftover next = call(arquivo, debugSwitch, -1);
                if (problem == null && !next.sameAs(full)) {
                    problem = "the next call did not leave the outputs of a successful call";
                }
                if (!Arrays.equals(source, Files.readAllBytes(Paths.get("tabela.asm")))
                        || !Arrays.equals(isa, Files.readAllBytes(Paths.get("z7.isa")))) {
                    problem = "an input changed";
                }
                if (problem != null) {
                    failures++;
                    System.err.println(debugSwitch + ": allocation " + n + " of " + total + ": " + problem
                            + "\n--- console:\n" + left.console + "\n--- debug.inf: " + left.files[3]);
                }
            }
            System.err.println("-l " + debugSwitch + ": " + total + " allocations, each failed once in its own call: "
                    + modeReports + " calls reported the exhausted memory, and every next call succeeded");
            reports += modeReports;
        }
        if (reports == 0) {
            System.err.println("no call reported the exhausted memory");
            failures++;
        }
        System.exit(failures == 0 ? 0 : 1);
    }
}
