/**
 * One JVM that calls Arquivo.z7ari, so that the library runs in the working directory
 * this process was started in (a JVM cannot change its own). It writes nothing to
 * standard output itself: what appears there is the library's.
 *
 *   java JniCall REPEAT DESCRIPTION SOURCE LIST_SWITCH DEBUG_SWITCH
 *
 * Each string argument is "=" followed by the text, "u=" followed by the text with
 * \\uXXXX escapes (for what a command line cannot carry: an unpaired surrogate, U+0000),
 * or "null" for a null reference. The call is made REPEAT times in a row. Exit status 0 when every call returned 0, else 3.
 */
public final class JniCall {
    private JniCall() {}

    private static String decode(String arg) {
        if (arg.equals("null")) {
            return null;
        }
        if (arg.startsWith("u=")) {
            StringBuilder text = new StringBuilder();
            for (int i = 2; i < arg.length(); i++) {
                if (arg.startsWith("\\u", i) && i + 6 <= arg.length()) {
                    text.append((char) Integer.parseInt(arg.substring(i + 2, i + 6), 16));
                    i += 5;
                } else {
                    text.append(arg.charAt(i));
                }
            }
            return text.toString();
        }
        if (!arg.startsWith("=")) {
            throw new IllegalArgumentException("argument must be \"null\" or start with \"=\": " + arg);
        }
        return arg.substring(1);
    }

    public static void main(String[] args) {
        if (args.length != 5) {
            System.err.println("usage: JniCall REPEAT DESCRIPTION SOURCE LIST_SWITCH DEBUG_SWITCH");
            System.exit(2);
        }
        int repeat = Integer.parseInt(args[0]);
        Arquivo arquivo = new Arquivo();
        for (int i = 0; i < repeat; i++) {
            int result = arquivo.z7ari(decode(args[1]), decode(args[2]), decode(args[3]), decode(args[4]));
            if (result != 0) {
                System.err.println("z7ari returned " + result + " on call " + (i + 1));
                System.exit(3);
            }
        }
        System.exit(0);
    }
}
