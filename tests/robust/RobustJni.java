import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.stream.Stream;

/**
 * The JNI library under load in one JVM, whose working directory is where the library
 * writes debug.inf. The native standard output is the JVM's, which the caller sends to a
 * file; this program writes nothing there itself and reads that file to see what each
 * call printed.
 *
 *   java RobustJni table CASES_DIR PROJECT_ROOT STDOUT_FILE
 *       every golden case with four UTF-8 arguments, one after another in the working directory
 *   java RobustJni long PROJECT_ROOT STDOUT_FILE
 *       long sources, lines, labels and argument strings on the main thread
 *   java RobustJni soak PROJECT_ROOT CALLS MAX_GROWTH_KIB
 *       CALLS calls in a row; the resident size after them against the size after the first
 *       tenth (MAX_GROWTH_KIB 0: measured and printed only)
 *   java RobustJni threads PROJECT_ROOT
 *       8 threads x 100 calls on distinct sources against the same calls on one thread
 *
 * Exit status 0 when every check held, 1 otherwise.
 */
public final class RobustJni {
    private RobustJni() {}

    private static final Path WORK = Paths.get("").toAbsolutePath();
    private static final Arquivo ARQUIVO = new Arquivo();
    private static int failures = 0;
    private static RandomAccessFile stdout;

    private static void fail(String what) {
        System.err.println("FAIL " + what);
        failures++;
    }

    private static byte[] read(Path p) throws IOException {
        return Files.readAllBytes(p);
    }

    private static byte[] readOrNull(Path p) throws IOException {
        return Files.isRegularFile(p) ? Files.readAllBytes(p) : null;
    }

    private static List<String> lines(Path p) throws IOException {
        if (!Files.exists(p)) {
            return new ArrayList<>();
        }
        String s = new String(read(p), StandardCharsets.UTF_8);
        List<String> out = new ArrayList<>(Arrays.asList(s.split("\n", -1)));
        out.remove(out.size() - 1);
        return out;
    }

    private static void clearWork() throws IOException {
        try (Stream<Path> s = Files.list(WORK)) {
            for (Path p : (Iterable<Path>) s::iterator) {
                deleteTree(p);
            }
        }
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> s = Files.walk(root)) {
            for (Path p : (Iterable<Path>) s.sorted(Comparator.reverseOrder())::iterator) {
                Files.delete(p);
            }
        }
    }

    private static Map<String, byte[]> files(Path root) throws IOException {
        Map<String, byte[]> out = new TreeMap<>();
        try (Stream<Path> s = Files.walk(root)) {
            for (Path p : (Iterable<Path>) s::iterator) {
                if (Files.isRegularFile(p)) {
                    out.put(root.relativize(p).toString(), read(p));
                }
            }
        }
        return out;
    }

    /** What the calls since the last look printed on the native standard output. */
    private static byte[] newStdout() throws IOException {
        long from = stdout.getFilePointer();
        byte[] b = new byte[(int) (stdout.length() - from)];
        stdout.readFully(b);
        return b;
    }

    private static String firstDifference(byte[] expected, byte[] actual) {
        if (expected == null || actual == null) {
            return expected == null ? "not expected but present" : "missing";
        }
        int n = Math.min(expected.length, actual.length);
        for (int i = 0; i < n; i++) {
            if (expected[i] != actual[i]) {
                return "first difference at byte " + i;
            }
        }
        return expected.length == actual.length ? null
                : "lengths " + expected.length + " expected, " + actual.length + " got";
    }

    // ---- table: the golden cases through the library, one after another ----

    /** The arguments of a case as UTF-8 text (what GetStringUTFChars gives back), or null when they are not. */
    private static List<String> utf8Args(Path dir) throws IOException {
        byte[] raw = read(dir.resolve("args"));
        String text;
        try {
            text = StandardCharsets.UTF_8.newDecoder().decode(ByteBuffer.wrap(raw)).toString();
        } catch (CharacterCodingException e) {
            return null;
        }
        List<String> out = new ArrayList<>(Arrays.asList(text.split("\n", -1)));
        out.remove(out.size() - 1);
        return out;
    }

    private static boolean tableCase(Path dir, Path root) throws IOException {
        List<String> args = utf8Args(dir);
        if (args == null || args.size() != 4) {
            return false;
        }
        clearWork();
        if (Files.isDirectory(dir.resolve("in"))) {
            for (Map.Entry<String, byte[]> f : files(dir.resolve("in")).entrySet()) {
                Path to = WORK.resolve(f.getKey());
                Files.createDirectories(to.getParent());
                Files.write(to, f.getValue());
            }
        }
        for (String line : lines(dir.resolve("copy"))) {
            int space = line.indexOf(' ');
            Files.write(WORK.resolve(line.substring(0, space)), read(root.resolve(line.substring(space + 1))));
        }
        for (String d : lines(dir.resolve("dirs"))) {
            Files.createDirectories(WORK.resolve(d));
        }
        Map<String, byte[]> before = files(WORK);
        newStdout();
        int result = ARQUIVO.z7ari(args.get(3), args.get(0), args.get(1), args.get(2));
        String name = dir.getFileName().toString();
        if (result != 0) {
            fail(name + ": returned " + result);
        }
        String d = firstDifference(read(dir.resolve("expected/stdout")), newStdout());
        if (d != null) {
            fail(name + ": standard output: " + d);
        }
        Map<String, byte[]> expected = files(dir.resolve("expected"));
        expected.remove("stdout");
        Map<String, byte[]> after = files(WORK);
        for (Map.Entry<String, byte[]> e : expected.entrySet()) {
            d = firstDifference(e.getValue(), after.get(e.getKey()));
            if (d != null) {
                fail(name + ": " + e.getKey() + ": " + d);
            }
        }
        for (Map.Entry<String, byte[]> a : after.entrySet()) {
            if (!expected.containsKey(a.getKey()) && !Arrays.equals(a.getValue(), before.get(a.getKey()))) {
                fail(name + ": " + a.getKey() + " was created or changed");
            }
        }
        for (String gone : before.keySet()) {
            if (!after.containsKey(gone)) {
                fail(name + ": input " + gone + " was removed");
            }
        }
        for (String absent : lines(dir.resolve("absent"))) {
            if (Files.exists(WORK.resolve(absent))) {
                fail(name + ": " + absent + " exists");
            }
        }
        return true;
    }

    private static void table(Path cases, Path root) throws IOException {
        int run = 0;
        try (Stream<Path> s = Files.list(cases)) {
            for (Path dir : (Iterable<Path>) s.sorted()::iterator) {
                if (tableCase(dir, root)) {
                    run++;
                }
            }
        }
        clearWork();
        System.err.println(run + " cases through the library in one JVM");
    }

    // ---- long inputs ----

    private static String repeat(String s, int n) {
        StringBuilder b = new StringBuilder(s.length() * n);
        for (int i = 0; i < n; i++) {
            b.append(s);
        }
        return b.toString();
    }

    /** Assembles `source` in debug mode with the listing; expects debug.inf "0" and a HEX image. */
    private static void longSource(String what, String source, String isa) throws IOException {
        clearWork();
        Files.write(WORK.resolve("LONG.ASM"), source.getBytes(StandardCharsets.ISO_8859_1));
        Files.copy(Paths.get(isa), WORK.resolve("z7.isa"));
        ARQUIVO.z7ari("z7.isa", "LONG.ASM", "-l", "-D");
        byte[] status = readOrNull(WORK.resolve("debug.inf"));
        if (status == null || !new String(status, StandardCharsets.ISO_8859_1).equals("0")) {
            fail(what + ": debug.inf is " + (status == null ? "missing"
                    : "\"" + new String(status, 0, Math.min(status.length, 200), StandardCharsets.ISO_8859_1) + "\""));
        }
        if (!Files.isRegularFile(WORK.resolve("LONG.hex")) || !Files.isRegularFile(WORK.resolve("LONG.txt"))
                || !Files.isRegularFile(WORK.resolve("LONG.sym"))) {
            fail(what + ": an output file is missing");
        }
    }

    private static void longInputs(Path root) throws IOException {
        String isa = root.resolve("examples/z7.isa").toString();
        // 100,000 lines, 1 MiB: two instructions in turn, and a data word.
        StringBuilder big = new StringBuilder();
        big.append("        .CODE\n");
        for (int i = 0; i < 99_995; i++) {
            big.append(i % 2 == 0 ? "ADD R1, R2\n" : "LDL R3,#9\n");
        }
        big.append("        .ENDCODE\n        .DATA\nW: DB #1\n        .ENDDATA\n");
        int lineCount = big.toString().split("\n", -1).length - 1;
        if (lineCount != 100_000) {
            fail("the long source has " + lineCount + " lines");
        }
        longSource("1 MiB source of 100,000 lines (" + big.length() + " bytes)", big.toString(), isa);

        // One line of 100,000 characters: a DB with many operands.
        StringBuilder line = new StringBuilder("T: DB #1");
        while (line.length() < 100_000 - 4) {
            line.append(", #7");
        }
        while (line.length() < 100_000) {
            line.append(' ');
        }
        longSource("one line of " + line.length() + " characters", "        NOP\n" + line + "\n", isa);

        // A label of 64 KiB, defined and jumped to.
        String label = repeat("L", 65_536);
        longSource("a 64 KiB label", label + ": NOP\n        JMPD " + label + "\n", isa);

        // Argument strings of 5,000 characters: no such files, and switches that are neither.
        String longName = repeat("N", 4_996) + ".ASM";
        String longIsa = repeat("d/", 2_500);
        clearWork();
        Files.copy(Paths.get(isa), WORK.resolve("z7.isa"));
        newStdout();
        ARQUIVO.z7ari(longIsa, longName, repeat("-l", 2_500), repeat("-D", 2_500));
        String status = new String(read(WORK.resolve("debug.inf")), StandardCharsets.ISO_8859_1);
        if (!status.equals("ERRO NA ABERTURA DO ARQUIVO " + longIsa + "\r\n")) {
            fail("5,000-character description name: debug.inf is not its open failure");
        }
        newStdout();
        ARQUIVO.z7ari("z7.isa", longName, repeat("-l", 2_500), repeat("-D", 2_500));
        String out = new String(newStdout(), StandardCharsets.ISO_8859_1);
        if (!out.endsWith("ERRO NA ABERTURA DO ARQUIVO " + longName + "\r\n\r\n")) {
            fail("5,000-character source name: the console does not end with its open failure");
        }
        Files.write(WORK.resolve("P.ASM"), "        NOP\n".getBytes(StandardCharsets.ISO_8859_1));
        ARQUIVO.z7ari("z7.isa", "P.ASM", repeat("-L", 2_500), repeat("-D", 2_500));
        out = new String(newStdout(), StandardCharsets.ISO_8859_1);
        if (!out.endsWith("\tSUCESSO.\r\n\r\n") || Files.exists(WORK.resolve("P.txt"))
                || !Files.exists(WORK.resolve("P.hex"))) {
            fail("5,000-character switches: not a plain run without listing");
        }
        clearWork();
    }

    // ---- soak ----

    private static long residentKib() throws IOException {
        for (String l : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (l.startsWith("VmRSS:")) {
                return Long.parseLong(l.replaceAll("[^0-9]", ""));
            }
        }
        return -1;
    }

    private static void soak(Path root, int calls, long maxGrowthKib) throws IOException {
        clearWork();
        Files.copy(root.resolve("examples/z7.isa"), WORK.resolve("z7.isa"));
        Files.copy(root.resolve("examples/tabela.asm"), WORK.resolve("TABELA.ASM"));
        ARQUIVO.z7ari("z7.isa", "TABELA.ASM", "-l", "-D");
        byte[] hex = read(WORK.resolve("TABELA.hex"));
        long warm = 0;
        for (int i = 1; i <= calls; i++) {
            ARQUIVO.z7ari("z7.isa", "TABELA.ASM", "-l", "-D");
            if (i == calls / 10) {
                System.gc();
                warm = residentKib();
            }
        }
        System.gc();
        long end = residentKib();
        if (!Arrays.equals(hex, read(WORK.resolve("TABELA.hex")))) {
            fail("soak: the HEX image changed");
        }
        System.err.println("soak: " + calls + " calls; resident " + warm + " KiB after " + (calls / 10)
                + " calls, " + end + " KiB after " + calls + ": growth " + (end - warm) + " KiB");
        if (maxGrowthKib > 0 && end - warm > maxGrowthKib) {
            fail("soak: resident size grew by " + (end - warm) + " KiB (limit " + maxGrowthKib + ")");
        }
        clearWork();
    }

    // ---- threads ----

    private static final int THREADS = 8;
    private static final int CALLS = 100;
    private static final String[] KINDS = {"hex", "txt", "sym"};

    /** A program for the bundled set that differs with (a, b); every seventh b has an undeclared label. */
    private static String program(int a, int b) {
        return "; program " + a + "/" + b + "\n"
                + "        .CODE\n"
                + "START:  LDL  R1, #TABLE\n"
                + "        LDH  R1, #TABLE\n"
                + "        LDL  R3, COUNT\n"
                + "LOOP:   LD   R4, R1\n"
                + "        ADD  R2, R4\n"
                + "        ADDI R1, #" + (1 + b % 7) + "\n"
                + "        SUBI R3, #1\n"
                + "        JZD  DONE\n"
                + "        JMPD " + (b % 7 == 6 ? "NOWHERE" : "LOOP") + "\n"
                + "DONE:   OUT  R2, #" + (a % 8) + "\n"
                + "        HLT\n"
                + "        .ENDCODE\n"
                + "        .DATA\n"
                + "COUNT:  DB   #" + (b % 100) + "\n"
                + "TABLE:  DB   #" + a + ", #" + b + "H, #-" + (a + b + 1) + "\n"
                + "        .ENDDATA\n";
    }

    private static void layOut(String top) throws IOException {
        for (int t = 0; t < THREADS; t++) {
            Files.createDirectories(WORK.resolve(top + "/t" + t));
            for (int i = 0; i < CALLS; i++) {
                Files.write(WORK.resolve(top + "/t" + t + "/p" + i + ".ASM"),
                        program(t, i).getBytes(StandardCharsets.ISO_8859_1));
            }
        }
    }

    private static void callAll(String top, int t, String debug) {
        for (int i = 0; i < CALLS; i++) {
            ARQUIVO.z7ari("z7.isa", top + "/t" + t + "/p" + i + ".ASM", "-l", debug);
        }
    }

    private static void threads(Path root) throws IOException, InterruptedException {
        clearWork();
        Files.copy(root.resolve("examples/z7.isa"), WORK.resolve("z7.isa"));
        for (String debug : new String[] {"", "-D"}) {
            String round = debug.isEmpty() ? "plain" : "debug";
            layOut(round + "-serial");
            layOut(round + "-threads");
            for (int t = 0; t < THREADS; t++) {
                callAll(round + "-serial", t, debug);
            }
            Thread[] workers = new Thread[THREADS];
            for (int t = 0; t < THREADS; t++) {
                final int tt = t;
                workers[t] = new Thread(() -> callAll(round + "-threads", tt, debug));
                workers[t].start();
            }
            for (Thread w : workers) {
                w.join();
            }
            int images = 0;
            for (int t = 0; t < THREADS; t++) {
                for (int i = 0; i < CALLS; i++) {
                    for (String kind : KINDS) {
                        String rel = "/t" + t + "/p" + i + "." + kind;
                        byte[] e = readOrNull(WORK.resolve(round + "-serial" + rel));
                        byte[] g = readOrNull(WORK.resolve(round + "-threads" + rel));
                        if (kind.equals("hex") && e != null) {
                            images++;
                        }
                        if (!Arrays.equals(e, g)) {
                            fail(round + rel + ": threads and one thread differ");
                        }
                    }
                }
            }
            int wanted = THREADS * (CALLS - CALLS / 7);
            if (images != wanted) {
                fail(round + ": " + images + " HEX images from the serial runs, " + wanted + " expected");
            }
        }
        newStdout();
        clearWork();
        System.err.println(THREADS + " threads x " + CALLS + " calls match the serial calls, debug off and on");
    }

    public static void main(String[] argv) throws Exception {
        String mode = argv.length > 0 ? argv[0] : "";
        switch (mode) {
            case "table":
                stdout = new RandomAccessFile(argv[3], "r");
                table(Paths.get(argv[1]), Paths.get(argv[2]));
                break;
            case "long":
                stdout = new RandomAccessFile(argv[2], "r");
                longInputs(Paths.get(argv[1]));
                break;
            case "soak":
                soak(Paths.get(argv[1]), Integer.parseInt(argv[2]), Long.parseLong(argv[3]));
                break;
            case "threads":
                stdout = new RandomAccessFile("/dev/null", "r");
                threads(Paths.get(argv[1]));
                break;
            default:
                System.err.println("usage: RobustJni table|long|soak|threads ...");
                System.exit(2);
        }
        System.exit(failures == 0 ? 0 : 1);
    }
}
