import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Stream;

/**
 * The JNI library driven from Java: the worked example, calls with null strings, and
 * every golden case with four arguments, each compared byte for byte with the bytes the
 * console program is expected to leave (tests/golden/README.md gives the case format).
 *
 *   java -Xcheck:jni -Djava.library.path=DIR JniGolden CASES_DIR PROJECT_ROOT
 *
 * debug.inf is written to the working directory of the process, and a JVM cannot change
 * its own, so every call runs in a child JVM (JniCall) started in a fresh temporary
 * directory, with the same library path and flags. The library's standard output is the
 * child's, so it is compared too.
 */
public final class JniGolden {
    private JniGolden() {}

    private static final String DEMO_ISA = "$INST\n"
            + "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
            + "$ENDFLAGS\n"
            + "JMPD - 0 1 1 1 4 3 -12 0 0 OP A B C OP A B C\n"
            + "$ENDFLAGS\n"
            + "$ENDINST\n";
    private static final String DEMO_ASM = "; demo\n"
            + "        .CODE\n"
            + "START:  LDL R1, BUF\n"
            + "        JMPD START\n"
            + "        .ENDCODE\n"
            + "BUF:    DB #12H, #34H\n";
    private static final String OPEN_FAILURE_EMPTY_NAME = "ERRO NA ABERTURA DO ARQUIVO \r\n";

    /** What one child JVM left: its exit status, its standard output and error, its working directory. */
    private static final class Run {
        int status;
        byte[] stdout;
        String stderr;
        Path root;
        Path work;
    }

    private static Path classPathRoot;
    private static Path projectRoot;

    // ---------------------------------------------------------------- bytes and files

    private static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.ISO_8859_1);
    }

    private static byte[] read(Path p) {
        try {
            return Files.readAllBytes(p);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static void write(Path p, byte[] b) {
        try {
            Files.createDirectories(p.getParent());
            Files.write(p, b);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /**
     * The lines of a case file (each ended by a line feed; a last one without it counts).
     * They hold names, in UTF-8: decoded so, an argument reaches the library through
     * GetStringUTFChars as the very bytes of the file (modified UTF-8 differs from UTF-8
     * only in NUL and in characters beyond U+FFFF, which no case name holds).
     */
    private static List<String> lines(Path p) {
        List<String> out = new ArrayList<>();
        if (!Files.isRegularFile(p)) {
            return out;
        }
        String s = new String(read(p), StandardCharsets.UTF_8);
        int start = 0;
        while (start < s.length()) {
            int end = s.indexOf('\n', start);
            if (end < 0) {
                end = s.length();
            }
            out.add(s.substring(start, end));
            start = end + 1;
        }
        return out;
    }

    private static List<String> list(Path p) {
        List<String> out = new ArrayList<>();
        for (String line : lines(p)) {
            if (!line.isEmpty()) {
                out.add(line);
            }
        }
        return out;
    }

    /** Every regular file below root, by its path relative to root with "/" separators. */
    private static Map<String, byte[]> files(Path root) {
        Map<String, byte[]> out = new TreeMap<>();
        if (!Files.isDirectory(root)) {
            return out;
        }
        try (Stream<Path> walk = Files.walk(root)) {
            walk.filter(Files::isRegularFile).forEach(p -> {
                String rel = root.relativize(p).toString().replace(File.separatorChar, '/');
                out.put(rel, read(p));
            });
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        return out;
    }

    private static void deleteTree(Path root) {
        try (Stream<Path> walk = Files.walk(root)) {
            walk.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static String excerpt(byte[] b, int offset) {
        StringBuilder out = new StringBuilder("\"");
        int from = Math.max(0, offset - 16);
        int to = Math.min(b.length, offset + 16);
        for (int i = from; i < to; i++) {
            if (i == offset) {
                out.append("[>]");
            }
            int c = b[i] & 0xFF;
            if (c == '\r') {
                out.append("\\r");
            } else if (c == '\n') {
                out.append("\\n");
            } else if (c == '\t') {
                out.append("\\t");
            } else if (c == '"' || c == '\\') {
                out.append('\\').append((char) c);
            } else if (c < 0x20 || c >= 0x7F) {
                out.append(String.format("\\x%02X", c));
            } else {
                out.append((char) c);
            }
        }
        if (offset >= to) {
            out.append("[>]");
        }
        return out.append('"').toString();
    }

    /** Null when equal; else the first differing offset with a few bytes around it. */
    private static String compare(byte[] expected, byte[] actual) {
        int offset = Arrays.mismatch(expected, actual);
        if (offset < 0) {
            return null;
        }
        return "first difference at offset " + offset + " (expected " + expected.length + " bytes, got "
                + actual.length + ")\n      expected: " + excerpt(expected, offset) + "\n      actual:   "
                + excerpt(actual, offset);
    }

    // ---------------------------------------------------------------- child JVMs

    private static String encode(String s) {
        return s == null ? "null" : "=" + s;
    }

    /** Runs JniCall in `work` (inside `root`, which also receives its standard output and error). */
    private static Run call(Path root, Path work, int repeat, String description, String source,
                            String listSwitch, String debugSwitch) throws IOException, InterruptedException {
        return callWith(root, work, Integer.toString(repeat), encode(description), encode(source),
                encode(listSwitch), encode(debugSwitch));
    }

    /** One call with the four arguments already in JniCall's form ("=TEXT", "u=TEXT" or "null"). */
    private static Run callEncoded(Path root, Path work, String description, String source, String listSwitch,
                                   String debugSwitch) throws IOException, InterruptedException {
        return callWith(root, work, "1", description, source, listSwitch, debugSwitch);
    }

    private static Run callWith(Path root, Path work, String repeat, String description, String source,
                                String listSwitch, String debugSwitch) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Xcheck:jni");
        command.add("-XX:-UsePerfData");
        command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
        command.add("-cp");
        command.add(classPathRoot.toString());
        command.add("JniCall");
        command.add(repeat);
        command.add(description);
        command.add(source);
        command.add(listSwitch);
        command.add(debugSwitch);
        Path out = root.resolve("stdout");
        Path err = root.resolve("stderr");
        ProcessBuilder pb = new ProcessBuilder(command).directory(work.toFile());
        pb.redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")));
        pb.redirectOutput(out.toFile());
        pb.redirectError(err.toFile());
        Process p = pb.start();
        Run run = new Run();
        run.status = p.waitFor();
        run.stdout = read(out);
        run.stderr = new String(read(err), StandardCharsets.UTF_8);
        run.root = root;
        run.work = work;
        return run;
    }

    private static Path[] freshDirs(String name) throws IOException {
        Path root = Files.createTempDirectory("z7java-" + name + "-");
        Path work = root.resolve("work");
        Files.createDirectories(work);
        return new Path[] {root, work};
    }

    // ---------------------------------------------------------------- fixed checks

    /** Collects the failures of one check; passes when it collected none. */
    private static final class Check {
        final String name;
        final List<String> failures = new ArrayList<>();

        Check(String name) {
            this.name = name;
        }

        void bytesEqual(String what, byte[] expected, byte[] actual) {
            String diff = compare(expected, actual);
            if (diff != null) {
                failures.add(what + ": " + diff);
            }
        }

        void fileEquals(Path work, String rel, String expected) {
            Path p = work.resolve(rel);
            if (!Files.isRegularFile(p)) {
                failures.add(rel + ": missing");
            } else {
                bytesEqual(rel, bytes(expected), read(p));
            }
        }

        void onlyFiles(Path work, String... names) {
            List<String> want = Arrays.asList(names);
            for (String rel : files(work).keySet()) {
                if (!want.contains(rel)) {
                    failures.add(rel + ": written but not expected");
                }
            }
        }

        void isTrue(boolean condition, String what) {
            if (!condition) {
                failures.add(what);
            }
        }

        void childOk(Run run) {
            if (run.status != 0) {
                failures.add("child JVM exit status " + run.status + " (0 means every call returned 0); stderr:\n"
                        + run.stderr);
            }
        }
    }

    private static Run demoRun(String name, int repeat, String description, String source, String listSwitch,
                               String debugSwitch) throws IOException, InterruptedException {
        Path[] dirs = freshDirs(name);
        write(dirs[1].resolve("DEMO.ASM"), bytes(DEMO_ASM));
        write(dirs[1].resolve("demo.isa"), bytes(DEMO_ISA));
        return call(dirs[0], dirs[1], repeat, description, source, listSwitch, debugSwitch);
    }

    /** (a) The worked example with "-l" and "-D", called three times in one JVM: no state survives a call. */
    private static Check workedExample() throws IOException, InterruptedException {
        Check c = new Check("worked example, -l -D, three calls in one JVM");
        Run run = demoRun("worked", 3, "demo.isa", "DEMO.ASM", "-l", "-D");
        c.childOk(run);
        c.bytesEqual("stdout", new byte[0], run.stdout);
        c.fileEquals(run.work, "debug.inf", "0");
        c.fileEquals(run.work, "DEMO.txt",
                "0000\t2112\tLDL R1,#12H\r\n0001\t3FFE\tJMPD #FFEH\r\n0002\t0012\tBUF\r\n0003\t0034\t\r\n");
        c.fileEquals(run.work, "DEMO.sym", "0000\r\n2112\r\nLDL R1,#12H\r\n0001\r\n3FFE\r\nJMPD #FFEH\r\nFIMINST\r\n"
                + "0000\r\n0000\r\nSTART\r\n0002\r\n0012\r\nBUF\r\n0003\r\n0034\r\n\r\nFIMMEM");
        StringBuilder hex = new StringBuilder(":1000000021123FFE00000000000000000000000080\r\n");
        for (int r = 1; r < 16; r++) {
            hex.append(String.format(":1000%02X00%s%02X\r\n", 16 * r, "0".repeat(32), (0xF0 - 16 * r) & 0xFF));
        }
        hex.append(":00000001FF\r\n");
        c.fileEquals(run.work, "DEMO.hex", hex.toString());
        c.onlyFiles(run.work, "DEMO.ASM", "demo.isa", "debug.inf", "DEMO.txt", "DEMO.sym", "DEMO.hex");
        finish(c, run);
        return c;
    }

    /** (b) Null strings are taken as empty texts; nothing crashes. */
    private static List<Check> nullStrings() throws IOException, InterruptedException {
        List<Check> checks = new ArrayList<>();

        Check all = new Check("all four strings null");
        Run run = demoRun("null-all", 1, null, null, null, null);
        all.childOk(run);
        // A console run: the banner, then the empty description name fails to open.
        String out = new String(run.stdout, StandardCharsets.ISO_8859_1);
        String[] banner = out.split("\r\n", -1);
        all.isTrue(banner.length == 13 && banner[12].isEmpty(), "stdout is not the twelve banner lines: " + out);
        for (int i = 0; i < Math.min(12, banner.length); i++) {
            all.isTrue(banner[i].length() == 43, "banner line " + (i + 1) + " is not 43 characters: " + banner[i]);
        }
        all.isTrue(out.startsWith("#".repeat(43) + "\r\n"), "stdout does not start with the banner");
        all.fileEquals(run.work, "debug.inf", OPEN_FAILURE_EMPTY_NAME);
        all.onlyFiles(run.work, "DEMO.ASM", "demo.isa", "debug.inf");
        finish(all, run);
        checks.add(all);

        Check switches = new Check("null listing and debug switches");
        run = demoRun("null-switches", 1, "demo.isa", "DEMO.ASM", null, null);
        switches.childOk(run);
        switches.isTrue(new String(run.stdout, StandardCharsets.ISO_8859_1).endsWith("\tSUCESSO.\r\n\r\n"),
                "stdout does not end with the success line");
        switches.isTrue(Files.isRegularFile(run.work.resolve("DEMO.hex")), "DEMO.hex missing");
        switches.onlyFiles(run.work, "DEMO.ASM", "demo.isa", "DEMO.hex");
        finish(switches, run);
        checks.add(switches);

        Check description = new Check("null description in debug mode");
        run = demoRun("null-description", 1, null, "DEMO.ASM", "-l", "-D");
        description.childOk(run);
        description.bytesEqual("stdout", new byte[0], run.stdout);
        description.fileEquals(run.work, "debug.inf", OPEN_FAILURE_EMPTY_NAME);
        description.onlyFiles(run.work, "DEMO.ASM", "demo.isa", "debug.inf");
        finish(description, run);
        checks.add(description);
        return checks;
    }

    /** Bytes of the ISO-8859-1 texts and raw byte arrays, one after the other. */
    private static byte[] concat(Object... parts) {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        for (Object part : parts) {
            byte[] b = part instanceof byte[] ? (byte[]) part : bytes((String) part);
            out.write(b, 0, b.length);
        }
        return out.toByteArray();
    }

    /**
     * (d) Names as the JVM hands them over in modified UTF-8: a character beyond U+FFFF
     * (two three-byte surrogates there) reaches the file system and the reports as its
     * four-byte UTF-8 form; an unpaired surrogate and U+0000 keep their bytes, so such a
     * name opens nothing and its open failure is reported.
     */
    private static List<Check> javaNames() throws IOException, InterruptedException {
        List<Check> checks = new ArrayList<>();
        final String folder = "Pasta \uD83D\uDE00";
        final byte[] folderBytes = concat("Pasta ", new byte[] {(byte) 0xF0, (byte) 0x9F, (byte) 0x98, (byte) 0x80});

        Check beside = new Check("source in a folder named beyond U+FFFF, -l -D");
        Path[] dirs = freshDirs("beyond-bmp");
        Path in = dirs[1].resolve(folder);
        write(in.resolve("DEMO.ASM"), bytes(DEMO_ASM));
        write(dirs[1].resolve("demo.isa"), bytes(DEMO_ISA));
        Run run = call(dirs[0], dirs[1], 1, "demo.isa", folder + "/DEMO.ASM", "-l", "-D");
        beside.childOk(run);
        beside.bytesEqual("stdout", new byte[0], run.stdout);
        beside.fileEquals(run.work, "debug.inf", "0");
        beside.isTrue(Files.isDirectory(run.work.resolve(new String(folderBytes, StandardCharsets.UTF_8))),
                "the folder's name on disk is not its four-byte UTF-8 form");
        for (String output : new String[] {"DEMO.txt", "DEMO.sym", "DEMO.hex"}) {
            beside.isTrue(Files.isRegularFile(in.resolve(output)), output + " is not beside the source");
        }
        beside.fileEquals(in, "DEMO.txt",
                "0000\t2112\tLDL R1,#12H\r\n0001\t3FFE\tJMPD #FFEH\r\n0002\t0012\tBUF\r\n0003\t0034\t\r\n");
        beside.onlyFiles(run.work, "demo.isa", "debug.inf", folder + "/DEMO.ASM", folder + "/DEMO.txt",
                folder + "/DEMO.sym", folder + "/DEMO.hex");
        finish(beside, run);
        checks.add(beside);

        Check report = new Check("a missing source beyond U+FFFF is reported in four-byte UTF-8, console form");
        run = demoRun("beyond-bmp-report", 1, "demo.isa", folder + "/NADA.ASM", "-l", "");
        report.childOk(run);
        byte[] expected = concat("ERRO NA ABERTURA DO ARQUIVO ", folderBytes, "/NADA.ASM\r\n\r\n");
        byte[] tail = Arrays.copyOfRange(run.stdout, Math.max(0, run.stdout.length - expected.length),
                run.stdout.length);
        report.bytesEqual("end of stdout", expected, tail);
        report.onlyFiles(run.work, "DEMO.ASM", "demo.isa");
        finish(report, run);
        checks.add(report);

        String[][] kept = {
            {"an unpaired surrogate keeps its three bytes", "u=x\\uD800.ASM", "x\u00ED\u00A0\u0080.ASM"},
            {"U+0000 keeps its two bytes, C0 80", "u=DEMO\\u0000.ASM", "DEMO\u00C0\u0080.ASM"},
        };
        for (String[] row : kept) {
            Check c = new Check(row[0] + ", status form");
            dirs = freshDirs("kept");
            write(dirs[1].resolve("DEMO.ASM"), bytes(DEMO_ASM));
            write(dirs[1].resolve("demo.isa"), bytes(DEMO_ISA));
            run = callEncoded(dirs[0], dirs[1], "=demo.isa", row[1], "=-l", "=-D");
            c.childOk(run);
            c.bytesEqual("stdout", new byte[0], run.stdout);
            c.fileEquals(run.work, "debug.inf", "ERRO NA ABERTURA DO ARQUIVO " + row[2] + "\r\n");
            c.onlyFiles(run.work, "DEMO.ASM", "demo.isa", "debug.inf");
            finish(c, run);
            checks.add(c);
        }
        return checks;
    }

    private static void finish(Check c, Run run) {
        if (c.failures.isEmpty()) {
            deleteTree(run.root);
        } else {
            c.failures.add("(working directory kept: " + run.work + ")");
        }
    }

    // ---------------------------------------------------------------- golden cases

    /** (c) One golden case through the library: the same inputs, the same expected bytes. */
    private static Check goldenCase(Path dir, List<String> args) throws IOException, InterruptedException {
        Check c = new Check("golden case " + dir.getFileName());
        Path[] dirs = freshDirs(dir.getFileName().toString());
        Path work = dirs[1];
        Path in = dir.resolve("in");
        if (Files.isDirectory(in)) {
            for (Map.Entry<String, byte[]> f : files(in).entrySet()) {
                write(work.resolve(f.getKey()), f.getValue());
            }
        }
        for (String line : list(dir.resolve("copy"))) {
            String[] fields = line.trim().split("\\s+");
            Path target = work.resolve(fields[0]);
            Files.createDirectories(target.getParent());
            Files.copy(projectRoot.resolve(fields[1]), target, StandardCopyOption.REPLACE_EXISTING);
        }
        for (String d : list(dir.resolve("dirs"))) {
            Files.createDirectories(work.resolve(d));
        }
        Map<String, byte[]> inputs = files(work);

        // The console program's slots 0 to 3 are source, listing switch, debug switch,
        // description; the native method takes the description first.
        Run run = call(dirs[0], work, 1, args.get(3), args.get(0), args.get(1), args.get(2));
        c.childOk(run);

        Path expectedDir = dir.resolve("expected");
        Path expectedStdout = expectedDir.resolve("stdout");
        if (Files.isRegularFile(expectedStdout)) {
            c.bytesEqual("stdout", read(expectedStdout), run.stdout);
        } else {
            c.failures.add("expected/stdout is missing");
        }

        Map<String, byte[]> left = new TreeMap<>();
        for (Map.Entry<String, byte[]> f : files(work).entrySet()) {
            byte[] before = inputs.get(f.getKey());
            if (before == null || !Arrays.equals(before, f.getValue())) {
                left.put(f.getKey(), f.getValue());
            }
        }
        Map<String, byte[]> expected = files(expectedDir);
        expected.remove("stdout");
        for (Map.Entry<String, byte[]> e : expected.entrySet()) {
            byte[] got = left.get(e.getKey());
            if (got == null && inputs.containsKey(e.getKey()) && Files.isRegularFile(work.resolve(e.getKey()))) {
                got = inputs.get(e.getKey());
            }
            if (got == null) {
                c.failures.add(e.getKey() + ": expected, but the run left no such file");
            } else {
                c.bytesEqual(e.getKey(), e.getValue(), got);
            }
        }
        for (Map.Entry<String, byte[]> f : left.entrySet()) {
            if (!expected.containsKey(f.getKey())) {
                c.failures.add(f.getKey() + ": written by the run but not expected (" + excerpt(f.getValue(), 0) + ")");
            }
        }
        for (String rel : inputs.keySet()) {
            if (!Files.exists(work.resolve(rel))) {
                c.failures.add(rel + ": input file removed by the run");
            }
        }
        for (String name : list(dir.resolve("absent"))) {
            if (Files.exists(work.resolve(name))) {
                c.failures.add(name + ": must not exist, but does");
            }
        }
        finish(c, run);
        return c;
    }

    public static void main(String[] argv) throws Exception {
        if (argv.length != 2) {
            System.err.println("usage: JniGolden CASES_DIR PROJECT_ROOT");
            System.exit(2);
        }
        Path casesDir = Paths.get(argv[0]);
        projectRoot = Paths.get(argv[1]);
        classPathRoot = Paths.get(System.getProperty("java.class.path")).toAbsolutePath();

        List<Path> caseDirs = new ArrayList<>();
        try (Stream<Path> s = Files.list(casesDir)) {
            s.filter(Files::isDirectory).sorted().forEach(caseDirs::add);
        }
        int threads = Math.max(1, Math.min(8, Runtime.getRuntime().availableProcessors()));
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        List<Future<Check>> fixed = new ArrayList<>();
        fixed.add(pool.submit(JniGolden::workedExample));
        Future<List<Check>> nulls = pool.submit(JniGolden::nullStrings);
        Future<List<Check>> names = pool.submit(JniGolden::javaNames);
        List<Future<Check>> golden = new ArrayList<>();
        int skipped = 0;
        for (Path dir : caseDirs) {
            List<String> args = lines(dir.resolve("args"));
            // The native method always fills four slots; cases with another count have
            // no JNI equivalent.
            if (args.size() != 4) {
                skipped++;
                continue;
            }
            golden.add(pool.submit(() -> goldenCase(dir, args)));
        }

        List<Check> all = new ArrayList<>();
        try {
            for (Future<Check> f : fixed) {
                all.add(f.get());
            }
            all.addAll(nulls.get());
            all.addAll(names.get());
            for (Future<Check> f : golden) {
                all.add(f.get());
            }
        } finally {
            // A check that threw must fail the run, not leave the pool's threads holding the JVM open.
            pool.shutdownNow();
        }

        int passed = 0;
        int failed = 0;
        for (Check c : all) {
            if (c.failures.isEmpty()) {
                passed++;
                System.out.println("ok     " + c.name);
            } else {
                failed++;
                System.out.println("FAILED " + c.name);
                for (String f : c.failures) {
                    System.out.println("    " + f);
                }
            }
        }
        System.out.println("JNI checks: " + passed + " passed, " + failed + " failed; " + golden.size()
                + " golden cases run, " + skipped + " skipped (not four arguments)");
        System.exit(failed == 0 ? 0 : 1);
    }
}
