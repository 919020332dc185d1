// The text of a Java string as the library uses it: GetStringUTFChars gives modified
// UTF-8, which this turns into standard UTF-8 where the two differ in a way a file name
// can hold.
#pragma once

#include <string>
#include <string_view>

namespace z7 {

// `modified` with every surrogate pair (a character beyond U+FFFF as two three-byte
// sequences, ED A0..AF xx then ED B0..BF xx) written as its four-byte UTF-8 sequence.
// Every other byte stays as it is: an unpaired surrogate keeps its three bytes, and
// U+0000 its two (C0 80), which no file name holds, so such a name opens nothing.
std::string standard_utf8(std::string_view modified);

}  // namespace z7
