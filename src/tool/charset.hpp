// The two encodings t7tool's text meets: the assembler's messages and many sources are
// Windows-1252, other sources are UTF-8. What a JSON string and, on a platform whose
// terminals read UTF-8, the printed text make of them, and where a column stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace z7::tool {

// Whether t7tool prints its text in UTF-8: everywhere but on Windows, where the
// console's code page reads the bytes as they are.
#ifdef _WIN32
inline constexpr bool kToolTextIsUtf8 = false;
#else
inline constexpr bool kToolTextIsUtf8 = true;
#endif

// The length of the valid UTF-8 sequence of two to four bytes at `i`, 0 when there is none
// (an ASCII byte included).
std::size_t utf8_sequence(std::string_view text, std::size_t i);

// Whether every byte above 0x7F belongs to a valid UTF-8 sequence.
bool is_utf8(std::string_view text);

// The code point `cp` (at most U+10FFFF) appended in UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

// The character that the Windows-1252 byte `c` stands for, appended in UTF-8; the five
// bytes that code page leaves undefined keep their code.
void append_windows1252(std::string& out, unsigned char c);

// The Windows-1252 byte of the code point `cp` (the one append_windows1252 reads as it), or
// -1 when that code page has none for it.
int windows1252_byte(std::uint32_t cp);

// Bytes of Windows-1252 alone in UTF-8, each byte one character.
std::string windows1252_to_utf8(std::string_view text);

// Bytes of either encoding in UTF-8: each valid UTF-8 sequence is kept, every other byte
// above 0x7F read as Windows-1252. For texts that join pieces of both (a message and the
// token it quotes).
std::string mixed_to_utf8(std::string_view text);

// A source line in UTF-8: kept when it is valid UTF-8, else read whole as Windows-1252.
std::string line_to_utf8(std::string_view line);

// How many characters the first `bytes` bytes of `line` hold: code points when the line is
// valid UTF-8, else bytes (a tab is one character). What a column counts.
std::size_t characters_before(std::string_view line, std::size_t bytes);

// The inverse of characters_before: how many bytes of `line` the first `characters`
// characters take (the whole line when it holds fewer).
std::size_t bytes_before(std::string_view line, std::size_t characters);

// The text with its control characters shown escaped, so that no byte of a file that
// t7tool echoes moves the cursor or rewrites a terminal's lines: the bytes 00 to 1F and 7F
// as "\x1B", and in a UTF-8 text the C1 controls U+0080 to U+009F as "\u009B". The tab
// and the line feed stay as they are (a caret's padding keeps the tabs of its line).
std::string escaped_controls(std::string_view text, bool utf8);

// The text as t7tool prints it: mixed_to_utf8 or line_to_utf8 where the tool prints
// UTF-8, the bytes as they are elsewhere; its control characters escaped either way.
std::string printed_text(std::string_view text);
std::string printed_line(std::string_view line);

// What stands under printed_line(line) before the character `characters` of the line as
// read (a column less one): a tab under each tab, a blank under every other character
// printed (four under the "\x1B" of a control).
std::string printed_padding(std::string_view line, std::size_t characters);

}  // namespace z7::tool
