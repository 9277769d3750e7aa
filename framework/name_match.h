#pragma once

// Whether a file's long name matches a name pattern, as the folder's listing is asked for it.
// Windows matches a pattern against a file's short (8.3) name too, so that *.dmp also lists
// exp.dmp_old (EXPDMP~1.DMP): the listing is asked with the pattern, and each name it gives is
// judged again by this rule on the long name alone.

#include <string_view>

namespace fw {

// * is any characters (none too), ? exactly one; ASCII letters match in either case; a
// double-byte character of code page 936 is one character; as Windows has it, a pattern ending
// in ".*" also matches a name without a dot ("*.*" is every name).
bool NameMatches(std::string_view name, std::string_view pattern);

}  // namespace fw
