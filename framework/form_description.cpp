/*
 * Turns the text of a form description into a tree of objects, properties and values by recursive
 * descent. The lexer hands out one token at a time, and the parser chooses each step by the
 * current token alone. Text that cannot be read comes through as a token too, carrying its
 * message, so both kinds of failure are reported in one place with their line. The first failure
 * ends the parse, and the caller then gets an empty root instead of half a tree.
 */
#include "framework/form_description.h"

#include <new>
#include <utility>

#include "base/digits.h"

namespace fw {
namespace {

// Objects and collections together; deep enough for any real form, shallow enough for the stack.
constexpr int kMaxDepth = 32;

// End comes again on each further call. Error stands in for a token that could not be read.
enum class Tok { End, Identifier, Integer, String, Punct, Error };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier, decoded string, or the lexer's error message
  std::int64_t integer = 0;
  char punct = 0;
  int line = 1;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caller has already refused surrogates and codes above 0x10FFFF. For example 0x4E2D takes the
// three-byte branch: 0xE0 | 4, 0x80 | 0x38, 0x80 | 0x2D, which is E4 B8 AD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence starting at s[i] (lead byte 0x80 or above), or 0.
// Strings are converted to the code page later, where a broken sequence would turn silently into
// question marks, so it is refused here with its line.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    // A continuation byte with no lead, C0 or C1 (which could only begin overlong forms), or F5
    // and above (beyond U+10FFFF).
    return 0;
  }
  // The text ends inside the sequence. Since i is a valid index, the subtraction cannot wrap.
  if (s.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
  }
  return n;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark some editors add
  }

  Token Next() {
    SkipSpace();
    Token t;
    if (pos_ >= text_.size()) {
      t.line = lastLine_;  // "missing end" points at the last line with text, not past it
      return t;
    }
    // A token's line is the one it starts on. SkipSpace may later move line_ past blank lines at
    // the end, so the last line with a token is kept apart.
    t.line = lastLine_ = line_;
    const char c = text_[pos_];
    if (IsLetter(c)) return Identifier(std::move(t));
    // A minus belongs to the number only when a digit follows directly; "- 5" ends below as an
    // unexpected character.
    if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])))
      return Number(std::move(t));
    if (c == '\'' || c == '#') return String(std::move(t));
    if (std::string_view(":=[],<>+").find(c) != std::string_view::npos) {
      t.kind = Tok::Punct;
      t.punct = c;
      ++pos_;
      return t;
    }
    // Visible ASCII is quoted as it is; control bytes and those from 0x7F up are shown in hex, as
    // they might not display. Non-ASCII text is accepted only inside quotes.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b < 0x7F) return Error(std::move(t), std::string("unexpected character '") + c + "'");
    static const char kHex[] = "0123456789ABCDEF";
    return Error(std::move(t), std::string("unexpected byte 0x") + kHex[b >> 4] + kHex[b & 15]);
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  static Token Error(Token t, std::string message) {
    t.kind = Tok::Error;
    t.text = std::move(message);
    return t;
  }

  // Dotted names such as Font.Height are one token.
  Token Identifier(Token t) {
    const std::size_t start = pos_;
    for (;;) {
      while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
      // A dot is taken only with a letter after it. In "Font.Height" it joins the two parts; in
      // "Font." the name ends at "Font" and the dot becomes an unexpected character.
      if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsLetter(text_[pos_ + 1])) {
        ++pos_;
        continue;
      }
      break;
    }
    t.kind = Tok::Identifier;
    t.text = std::string(text_.substr(start, pos_ - start));
    return t;
  }

  Token Number(Token t) {
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    // The magnitude of INT64_MIN is one more than INT64_MAX.
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) {
      const unsigned digit = static_cast<unsigned>(text_[pos_] - '0');
      // Tests before multiplying, so the sum never wraps. With 922337203685477580 read and 8 to
      // come, the positive limit gives (limit - 8) / 10 = 922337203685477579, too small, while the
      // negative limit gives 922337203685477580, which fits. The loop still runs to the last
      // digit, so the check after it sees what follows the number.
      if (magnitude > (limit - digit) / 10) overflow = true;
      else magnitude = magnitude * 10 + digit;
      ++pos_;
    }
    // Refuses "12ab" and "1.5" whole, instead of splitting them into a number and something else.
    if (pos_ < text_.size() && (IsLetter(text_[pos_]) || text_[pos_] == '.'))
      return Error(std::move(t), "bad number");
    if (overflow) return Error(std::move(t), "number out of range");
    t.kind = Tok::Integer;
    if (!negative) {
      t.integer = static_cast<std::int64_t>(magnitude);
    } else if (magnitude == limit) {
      // This magnitude has no positive int64_t, so it cannot be cast and then negated like the
      // others.
      t.integer = INT64_MIN;
    } else {
      t.integer = -static_cast<std::int64_t>(magnitude);
    }
    return t;
  }

  // Quoted parts ('' is a quote) and #code parts written next to each other make one string.
  Token String(Token t) {
    // 'a'#13#10'b' gives a, CR, LF, b in one token. A space between parts ends the token, and the
    // parser then needs a '+' to join the next.
    t.kind = Tok::String;
    while (pos_ < text_.size()) {
      if (text_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          // A quoted part must close on its own line. So no string token holds a raw line break,
          // and line_ needs counting only in SkipSpace.
          if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
            return Error(std::move(t), "unterminated string");
          const char c = text_[pos_];
          if (c == '\'') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
              t.text += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          if (static_cast<unsigned char>(c) < 0x80) {
            t.text += c;
            ++pos_;
            continue;
          }
          const std::size_t n = Utf8SequenceLength(text_, pos_);
          if (n == 0) return Error(std::move(t), "invalid UTF-8 in string");
          t.text.append(text_.data() + pos_, n);
          pos_ += n;
        }
      } else if (text_[pos_] == '#') {
        ++pos_;
        if (pos_ >= text_.size() || !IsDigit(text_[pos_]))
          return Error(std::move(t), "expected a character code after '#'");
        std::uint32_t code = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
          code = code * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
          // Checked at each digit, which also keeps code from overflowing: at most 1114111 * 10 +
          // 9 before the next check.
          if (code > 0x10FFFF) return Error(std::move(t), "character code out of range");
          ++pos_;
        }
        // Surrogates are not characters and have no valid UTF-8 form; Utf8SequenceLength refuses
        // them in quoted text as well.
        if (code >= 0xD800 && code <= 0xDFFF) return Error(std::move(t), "character code out of range");
        AppendUtf8(t.text, code);
      } else {
        break;
      }
    }
    return t;
  }

  // A view, not a copy: the text must outlive the lexer. Tokens copy what they take from it.
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int lastLine_ = 1;
};

// Each Parse method for a part of the grammar starts with the first token of its part current and,
// on success, leaves the token after that part current. A new method must keep to this, or its
// callers will skip or reread a token.
class Parser {
 public:
  Parser(std::string_view text, DescriptionError& error) : lexer_(text), error_(error) {}

  bool ParseFile(DescriptionObject& root) {
    Advance();
    if (!IsKeyword("object")) return Fail("'object'");
    if (!ParseObject(root, 1)) return false;
    // One root object is the whole text; anything but white space after its "end" is refused.
    if (token_.kind != Tok::End) return Fail("end of text");
    return true;
  }

 private:
  void Advance() { token_ = lexer_.Next(); }

  // Ignores the case of ASCII letters in the token, so word must be given in lower case. The final
  // length test keeps "ends" from passing as "end".
  bool IsKeyword(const char* word) const {
    if (token_.kind != Tok::Identifier) return false;
    const std::string& s = token_.text;
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
      if (i >= s.size()) return false;
      char c = s[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return i == s.size();
  }

  bool IsPlainIdentifier() const {
    return token_.kind == Tok::Identifier && token_.text.find('.') == std::string::npos;
  }
  // The three keywords are reserved in any case and cannot name an object, class, property or set
  // element. Dotted names pass here; IsPlainIdentifier is the stricter test for objects and
  // classes.
  bool IsName() const { return token_.kind == Tok::Identifier && !IsKeyword("object") && !IsKeyword("end") && !IsKeyword("item"); }
  bool IsPunct(char c) const { return token_.kind == Tok::Punct && token_.punct == c; }

  std::string Describe() const {
    switch (token_.kind) {
      case Tok::End: return "end of text";
      case Tok::Identifier: return "'" + token_.text + "'";
      case Tok::Integer: return "a number";
      case Tok::String: return "a string";
      case Tok::Punct: return std::string("'") + token_.punct + "'";
      case Tok::Error: break;
    }
    return std::string();
  }

  // A lexer error wins over what the parser hoped to see.
  bool Fail(const std::string& expected) {
    error_.line = token_.line;
    const std::string what = token_.kind == Tok::Error ? token_.text : "expected " + expected + ", found " + Describe();
    error_.message = "line " + base::Decimal(token_.line) + ": " + what;
    return false;
  }

  bool Expect(char c) {
    if (!IsPunct(c)) return Fail(std::string("'") + c + "'");
    Advance();
    return true;
  }

  // The root is level 1, so level 32 still passes and 33 is refused. This bounds the recursion
  // whatever the text holds.
  bool CheckDepth(int depth) {
    if (depth <= kMaxDepth) return true;
    error_.line = token_.line;
    error_.message = "line " + base::Decimal(token_.line) + ": nesting deeper than " + base::Decimal(kMaxDepth) + " levels";
    return false;
  }

  // On entry the current token is "object".
  bool ParseObject(DescriptionObject& object, int depth) {
    if (!CheckDepth(depth)) return false;
    object.line = token_.line;
    Advance();
    if (!IsName() || !IsPlainIdentifier()) return Fail("object name");
    object.name = token_.text;
    Advance();
    if (!Expect(':')) return false;
    if (!IsName() || !IsPlainIdentifier()) return Fail("class name");
    object.className = token_.text;
    Advance();
    for (;;) {
      if (IsKeyword("end")) {
        Advance();
        return true;
      }
      if (IsKeyword("object")) {
        // Built in place and filled through a reference. That holds because this vector does not
        // grow again until the nested call has returned.
        object.children.emplace_back();
        if (!ParseObject(object.children.back(), depth + 1)) return false;
      } else if (IsName()) {
        // Properties and child objects may come in any mixture; each kind keeps its own order in
        // its own vector.
        if (!ParseProperty(object.properties, depth)) return false;
      } else {
        // A missing "end" is often noticed far below its object, so the message also names the
        // object and the line it began on.
        return Fail("property, 'object' or 'end' of " + object.name + " (line " + base::Decimal(object.line) + ")");
      }
    }
  }

  bool ParseProperty(std::vector<DescriptionProperty>& properties, int depth) {
    // A repeated name is not refused here: both entries are kept, in the order of the text.
    properties.emplace_back();
    DescriptionProperty& property = properties.back();
    property.name = token_.text;
    property.line = token_.line;
    Advance();
    if (!Expect('=')) return false;
    return ParseValue(property.value, depth);
  }

  bool ParseValue(DescriptionValue& value, int depth) {
    if (token_.kind == Tok::Integer) {
      value.kind = DescriptionValue::Kind::Integer;
      value.integer = token_.integer;
      Advance();
      return true;
    }
    if (token_.kind == Tok::String) {
      value.kind = DescriptionValue::Kind::String;
      value.text = token_.text;
      Advance();
      // Lets a long string run over several lines: 'ab' + on one line and 'cd' on the next give
      // abcd.
      while (IsPunct('+')) {
        Advance();
        if (token_.kind != Tok::String) return Fail("string after '+'");
        value.text += token_.text;
        Advance();
      }
      return true;
    }
    // The word is kept as written, with no check of what it means. A keyword is no value, so a
    // forgotten value before "end" is reported here and not swallowed.
    if (IsName()) {
      value.kind = DescriptionValue::Kind::Identifier;
      value.text = token_.text;
      Advance();
      return true;
    }
    if (IsPunct('[')) return ParseSet(value);
    if (IsPunct('<')) return ParseCollection(value, depth + 1);
    return Fail("value");
  }

  bool ParseSet(DescriptionValue& value) {
    value.kind = DescriptionValue::Kind::Set;
    Advance();
    // Only an empty set may close at once. After a comma the loop wants another name, so [a, b,]
    // is refused.
    if (IsPunct(']')) {
      Advance();
      return true;
    }
    for (;;) {
      if (!IsName()) return Fail("set element");
      value.set.push_back(token_.text);
      Advance();
      if (IsPunct(']')) {
        Advance();
        return true;
      }
      if (!Expect(',')) return false;
    }
  }

  bool ParseCollection(DescriptionValue& value, int depth) {
    if (!CheckDepth(depth)) return false;
    value.kind = DescriptionValue::Kind::Collection;
    // <item Width = 5 end item end> gives two items, the first with one property and the second
    // with none; <> gives none.
    Advance();
    for (;;) {
      if (IsPunct('>')) {
        Advance();
        return true;
      }
      if (!IsKeyword("item")) return Fail("'item' or '>'");
      Advance();
      value.items.emplace_back();
      while (!IsKeyword("end")) {
        if (!IsName()) return Fail("property or 'end' of item");
        // Passes the collection's own depth: items add no level, but a collection inside an item
        // is one deeper.
        if (!ParseProperty(value.items.back().properties, depth)) return false;
      }
      Advance();
    }
  }

  Lexer lexer_;
  DescriptionError& error_;
  Token token_;
};

}  // namespace

// Compares case exactly, unlike the keywords. Of several properties with the same name the first
// is found; null when there is none. The pointer is into properties and lasts only while that
// vector is unchanged.
const DescriptionProperty* DescriptionObject::Find(std::string_view propertyName) const {
  for (const DescriptionProperty& property : properties) {
    if (property.name == propertyName) return &property;
  }
  return nullptr;
}

bool ParseFormDescription(std::string_view text, DescriptionObject& root, DescriptionError& error) {
  // Cleared first, so nothing from an earlier parse into the same objects remains.
  root = DescriptionObject();
  error = DescriptionError();
#if defined(__cpp_exceptions)
  try {
#endif
    Parser parser(text, error);
    if (parser.ParseFile(root)) return true;
#if defined(__cpp_exceptions)
  } catch (const std::bad_alloc&) {
    error.line = 0;
    error.message = "out of memory";
  }
#endif
  // Reached after both a syntax error and a failed allocation; error keeps its message while the
  // partly filled tree is dropped.
  root = DescriptionObject();
  return false;
}

}  // namespace fw
