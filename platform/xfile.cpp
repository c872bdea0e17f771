// The .X reader: a tokenizer for each of the two encodings, and one parser of
// data objects over the tokens.
#include "platform/xfile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/file_bytes.h"
#include "platform/xfile_tokens.h"

namespace plat {

namespace {

// Bytes 0 to 3 hold "xof ", 8 to 11 the encoding and 12 to 15 the float width; bytes 4 to 7 are
// not looked at.
constexpr size_t kHeaderSize = 16;
constexpr int kMaxDepth = 64;  // nesting of data objects and braces

// One shape for both encodings, so the parser need not know which one it reads: text punctuation
// carries the binary token values too. Names and strings fill text, an integer fills both integer
// and real, and a GUID keeps nothing but its kind. A default Token means the end of the data.
struct Token {
  enum Kind : uint8_t { kEnd, kError, kName, kString, kInteger, kFloat, kGuid, kPunct } kind = kEnd;
  uint16_t punct = 0;  // the binary token value of a punctuation mark
  uint32_t integer = 0;
  float real = 0.0f;
  std::string text;
};

// Splits either encoding into tokens; integer and float lists of the binary
// form come out one number at a time.
class Tokenizer {
 public:
  // Keeps bare pointers, so the bytes must outlive the tokenizer and stay where they are. The
  // doubles flag matters only to binary float lists.
  Tokenizer(const uint8_t* data, size_t size, bool binary, bool doubles)
      : p_(data), end_(data + size), binary_(binary), doubles_(doubles) {}

  // A binary list under way has to be drained first: p_ then stands among raw numbers, which would
  // be misread as token codes.
  Token Next() {
    if (pending_ > 0) return NextListItem();
    return binary_ ? NextBinary() : NextText();
  }

 private:
  // U16, U32 and NextListItem do not check for the end themselves, so the room must have been
  // checked before they run.
  bool Have(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    return v;
  }
  // Put together byte by byte, lowest first, so host byte order and alignment do not matter: 01 02
  // 00 00 gives 0x201, or 513.
  uint32_t U32() {
    uint32_t v = static_cast<uint32_t>(p_[0]) | static_cast<uint32_t>(p_[1]) << 8 | static_cast<uint32_t>(p_[2]) << 16 |
                 static_cast<uint32_t>(p_[3]) << 24;
    p_ += 4;
    return v;
  }

  static Token Error() {
    Token tok;
    tok.kind = Token::kError;
    return tok;
  }
  static Token Punct(uint16_t t) {
    Token tok;
    tok.kind = Token::kPunct;
    tok.punct = t;
    return tok;
  }

  Token NextListItem() {
    --pending_;
    Token tok;
    if (pendingFloats_) {
      tok.kind = Token::kFloat;
      // The doubles of a 64-bit file are narrowed to float here, as Token has no wider field.
      if (doubles_) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        tok.real = static_cast<float>(d);
      } else {
        uint32_t bits = U32();
        std::memcpy(&tok.real, &bits, 4);
      }
    } else {
      tok.kind = Token::kInteger;
      tok.integer = U32();
      // The float copy takes the bits as signed: 0xFFFFFFFF leaves integer at 4294967295 but makes
      // real -1.0.
      tok.real = static_cast<float>(static_cast<int32_t>(tok.integer));
    }
    return tok;
  }

  // Reads a length-prefixed byte string.
  bool Counted(std::string* out) {
    if (!Have(4)) return false;
    uint32_t n = U32();
    // The length comes from the file, so it is held against the bytes left before anything is
    // copied. Zero gives an empty string.
    if (!Have(n)) return false;
    out->assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  Token NextBinary() {
    // The end is clean only on a token boundary; a single byte left over is an error.
    if (p_ == end_) return Token();
    if (!Have(2)) return Error();
    uint16_t t = U16();
    Token tok;
    switch (t) {
      case kXTokenName:
        tok.kind = Token::kName;
        return Counted(&tok.text) ? tok : Error();
      case kXTokenString:
        tok.kind = Token::kString;
        if (!Counted(&tok.text) || !Have(4)) return Error();
        U32();  // the separator that ends the string
        return tok;
      case kXTokenInteger:
        if (!Have(4)) return Error();
        tok.kind = Token::kInteger;
        tok.integer = U32();
        tok.real = static_cast<float>(static_cast<int32_t>(tok.integer));
        return tok;
      case kXTokenGuid:
        if (!Have(16)) return Error();
        p_ += 16;
        tok.kind = Token::kGuid;
        return tok;
      case kXTokenIntegerList:
      case kXTokenFloatList: {
        if (!Have(4)) return Error();
        uint32_t n = U32();
        // Only float lists widen; integer lists keep 4 bytes an item in a 64-bit file as well.
        size_t each = (t == kXTokenFloatList && doubles_) ? 8 : 4;
        // Dividing the room left avoids a product that could overflow. With 20 bytes left and
        // doubles, 20 / 8 is 2, so a count of 3 is refused.
        if (n > static_cast<size_t>(end_ - p_) / each) return Error();
        pending_ = n;
        pendingFloats_ = t == kXTokenFloatList;
        // An empty list reads as nothing at all.
        return pending_ > 0 ? NextListItem() : Next();
      }
      default:
        if ((t >= kXTokenOBrace && t <= kXTokenSemicolon) || t == kXTokenTemplate ||
            (t >= kXTokenWord && t <= kXTokenArray)) {
          return Punct(t);
        }
        return Error();
    }
  }

  // The cast is needed because isalpha is undefined for negative values, which bytes above 127
  // become where char is signed.
  static bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  // A hyphen or point may follow the first character, so "Box-01.a" is one name, while "-01" goes
  // to Number.
  static bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  }

  void SkipSpaceAndComments() {
    while (p_ < end_) {
      char c = static_cast<char>(*p_);
      // A zero byte counts as space, so zero padding after the text reads as the end and not as an
      // error.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0') {
        ++p_;
      } else if (c == '#' || (c == '/' && end_ - p_ >= 2 && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else {
        return;
      }
    }
  }

  Token NextText() {
    SkipSpaceAndComments();
    if (p_ == end_) return Token();
    char c = static_cast<char>(*p_);
    Token tok;
    switch (c) {
      case '{':
        ++p_;
        return Punct(kXTokenOBrace);
      case '}':
        ++p_;
        return Punct(kXTokenCBrace);
      case '(':
        ++p_;
        return Punct(kXTokenOParen);
      case ')':
        ++p_;
        return Punct(kXTokenCParen);
      case '[':
        ++p_;
        return Punct(kXTokenOBracket);
      case ']':
        ++p_;
        return Punct(kXTokenCBracket);
      case ',':
        ++p_;
        return Punct(kXTokenComma);
      case ';':
        ++p_;
        return Punct(kXTokenSemicolon);
      case '<': {
        const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p_, '>', static_cast<size_t>(end_ - p_)));
        if (!close) return Error();
        p_ = close + 1;
        tok.kind = Token::kGuid;
        return tok;
      }
      case '"': {
        // There are no escapes: the string runs to the next quote, even across lines, and a
        // missing quote is an error.
        const uint8_t* close =
            static_cast<const uint8_t*>(std::memchr(p_ + 1, '"', static_cast<size_t>(end_ - p_ - 1)));
        if (!close) return Error();
        tok.kind = Token::kString;
        tok.text.assign(reinterpret_cast<const char*>(p_ + 1), static_cast<size_t>(close - p_ - 1));
        p_ = close + 1;
        return tok;
      }
      default:
        break;
    }
    if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (IsNameStart(c)) {
      const uint8_t* start = p_;
      while (p_ < end_ && IsNameChar(static_cast<char>(*p_))) ++p_;
      tok.kind = Token::kName;
      tok.text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
      // Turned into the mark the binary form uses, so NextDataObject has one test for both. The
      // match is exact: "Template" stays a name.
      if (tok.text == "template") return Punct(kXTokenTemplate);
      return tok;
    }
    return Error();
  }

  // Collects the characters that can belong to a number, then lets strtof or strtoll judge them.
  // The copy gives those functions the terminating zero that the file's bytes lack.
  Token Number() {
    char text[64];
    size_t n = 0;
    bool real = false;
    const uint8_t* start = p_;
    while (p_ < end_ && n + 1 < sizeof text) {
      char c = static_cast<char>(*p_);
      // A sign is taken only at the start or right after the exponent letter: "1e-5" is one
      // number, while "1-2" reads as 1 and then -2.
      bool exponentSign = (c == '-' || c == '+') && n > 0 && (text[n - 1] == 'e' || text[n - 1] == 'E');
      if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '+') && n == 0) || exponentSign) {
      } else if (c == '.' || c == 'e' || c == 'E') {
        real = true;
      } else {
        break;
      }
      text[n++] = c;
      ++p_;
    }
    text[n] = '\0';
    if (p_ == start) return Error();
    // The buffer takes 63 characters. Going on with a digit still waiting would turn the rest into
    // a second number.
    if (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) return Error();  // absurdly long
    char* stop = nullptr;
    Token tok;
    if (real) {
      tok.kind = Token::kFloat;
      tok.real = std::strtof(text, &stop);
    } else {
      tok.kind = Token::kInteger;
      long long v = std::strtoll(text, &stop, 10);
      // Keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF while real stays -1.0.
      tok.integer = static_cast<uint32_t>(v);
      tok.real = static_cast<float>(v);
    }
    // The conversion must use up every character collected: "1.2.3" stops at the second point and
    // is refused. "..." converts nothing, but is a mark of its own, as in the "[...]" of an open
    // template.
    if (stop != text + n) {
      if (n == 3 && std::strcmp(text, "...") == 0) return Punct(kXTokenDot);
      return Error();
    }
    return tok;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  bool binary_;
  bool doubles_;
  uint32_t pending_ = 0;
  bool pendingFloats_ = false;
};

bool IsPunct(const Token& t, uint16_t value) { return t.kind == Token::kPunct && t.punct == value; }

}  // namespace

// The bytes must be in place before the tokenizer is built, as it points into them, and must not
// change afterwards.
struct XFile::Reader {
  std::vector<uint8_t> bytes;
  std::unique_ptr<Tokenizer> tokens;
  // A deque, because emplace_back leaves the elements already there in place. Children lists and
  // callers hold pointers to them, which a growing vector would break.
  std::deque<XDataObject> objects;  // every object read, top-level or nested
  bool failed = false;
  bool haveLookahead = false;
  Token lookahead;

  Token Take() {
    if (haveLookahead) {
      haveLookahead = false;
      return std::move(lookahead);
    }
    return tokens->Next();
  }
  const Token& Peek() {
    if (!haveLookahead) {
      lookahead = tokens->Next();
      haveLookahead = true;
    }
    return lookahead;
  }

  // Skips a template definition up to its closing brace.
  bool SkipTemplate() {
    int depth = 0;
    for (;;) {
      Token t = Take();
      if (t.kind == Token::kEnd || t.kind == Token::kError) return false;
      if (IsPunct(t, kXTokenOBrace)) ++depth;
      // The brace that matches the first one brings depth back to 0. A closing brace before any
      // opening one makes it -1, which fails.
      if (IsPunct(t, kXTokenCBrace) && --depth <= 0) return depth == 0;
    }
  }

  const XDataObject* FindNamed(const std::string& name) const {
    // Newest first, so of two objects with one name the later wins. Only objects read so far can
    // be found, not ones further on. Skipping unnamed objects keeps the empty name of a GUID-only
    // reference from matching them.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      if (!it->name.empty() && it->name == name) return &*it;
    }
    return nullptr;
  }

  // After "{" inside an object: a reference "{ name [guid] }" or "{ guid }".
  bool ReadReference(XDataObject* parent) {
    Token t = Take();
    std::string name;
    if (t.kind == Token::kName) {
      name = t.text;
      t = Take();
    }
    if (t.kind == Token::kGuid) t = Take();
    if (!IsPunct(t, kXTokenCBrace)) return false;
    // A reference that finds nothing is no error; it just adds no child. A target is shared, not
    // copied, so one object may hang under several parents.
    if (const XDataObject* target = FindNamed(name)) parent->children.push_back(target);
    return true;
  }

  // A data object whose type name has been read.
  XDataObject* ReadObject(const std::string& type, int depth) {
    // Top-level objects have depth 0, so 64 passes and 65 fails. This bounds the recursion
    // whatever the file holds.
    if (depth > kMaxDepth) return nullptr;
    objects.emplace_back();
    XDataObject* object = &objects.back();
    object->type = type;
    Token t = Take();
    if (t.kind == Token::kName) {
      object->name = t.text;
      t = Take();
    }
    if (t.kind == Token::kGuid) t = Take();
    if (!IsPunct(t, kXTokenOBrace)) return nullptr;
    // Templates are not consulted: values go into one flat list in file order and separators are
    // dropped. "2; 1.5; 2.5;;" leaves 2, 1.5 and 2.5, and the caller has to know the layout of the
    // type.
    for (;;) {
      t = Take();
      switch (t.kind) {
        case Token::kEnd:
        case Token::kError:
        case Token::kGuid:
          // Running out of data here means an unclosed object, so it fails, unlike an end between
          // top-level objects.
          return nullptr;
        case Token::kInteger:
          object->values.push_back(XValue{XValue::kInteger, t.integer, t.real, {}});
          break;
        case Token::kFloat:
          object->values.push_back(XValue{XValue::kFloat, 0, t.real, {}});
          break;
        case Token::kString:
          object->values.push_back(XValue{XValue::kString, 0, 0.0f, std::move(t.text)});
          break;
        case Token::kName: {
          // Reads through the child's own closing brace, so the loop goes on with whatever follows
          // the child.
          XDataObject* child = ReadObject(t.text, depth + 1);
          if (!child) return nullptr;
          object->children.push_back(child);
          break;
        }
        case Token::kPunct:
          if (t.punct == kXTokenCBrace) return object;
          if (t.punct == kXTokenOBrace) {
            if (!ReadReference(object)) return nullptr;
          } else if (t.punct != kXTokenComma && t.punct != kXTokenSemicolon) {
            return nullptr;
          }
          break;
      }
    }
  }
};

XFile::XFile() : reader_(std::make_unique<Reader>()) {}
XFile::~XFile() = default;

std::unique_ptr<XFile> XFile::FromMemory(const void* data, size_t size) {
  if (!data || size < kHeaderSize) return nullptr;
  const char* h = static_cast<const char*>(data);
  if (std::memcmp(h, "xof ", 4) != 0) return nullptr;
  bool binary;
  if (std::memcmp(h + 8, "txt ", 4) == 0) {
    binary = false;
  } else if (std::memcmp(h + 8, "bin ", 4) == 0) {
    binary = true;
  } else {
    return nullptr;  // compressed forms are not read
  }
  bool doubles;
  if (std::memcmp(h + 12, "0032", 4) == 0) {
    doubles = false;
  } else if (std::memcmp(h + 12, "0064", 4) == 0) {
    doubles = true;
  } else {
    return nullptr;
  }
  std::unique_ptr<XFile> file(new XFile());
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Copied, so the caller may free its buffer at once, as FromPath does by returning. With nothing
  // after the header, the first NextDataObject reports the end.
  file->reader_->bytes.assign(bytes + kHeaderSize, bytes + size);
  file->reader_->tokens =
      std::make_unique<Tokenizer>(file->reader_->bytes.data(), file->reader_->bytes.size(), binary, doubles);
  return file;
}

std::unique_ptr<XFile> XFile::FromPath(const char* path) {
  std::vector<uint8_t> bytes;
  // An unreadable file and a header that FromMemory refuses both come back as null.
  if (!ReadFileBytes(path, &bytes)) return nullptr;
  return FromMemory(bytes.data(), bytes.size());
}

XNext XFile::NextDataObject(const XDataObject** out) {
  Reader& r = *reader_;
  if (out) *out = nullptr;
  // A failure is final, since the place in the data is lost after a bad token. Objects handed out
  // earlier stay valid as long as the reader does.
  if (r.failed) return XNext::kError;
  for (;;) {
    Token t = r.Take();
    if (t.kind == Token::kEnd) return XNext::kEnd;
    if (IsPunct(t, kXTokenTemplate)) {
      // A failed skip drops through to the failure lines below, as does an object that could not
      // be read.
      if (r.SkipTemplate()) continue;
    } else if (t.kind == Token::kName) {
      if (const XDataObject* object = r.ReadObject(t.text, 0)) {
        if (out) *out = object;
        return XNext::kObject;
      }
    } else if (IsPunct(t, kXTokenComma) || IsPunct(t, kXTokenSemicolon)) {
      continue;
    }
    r.failed = true;
    return XNext::kError;
  }
}

}  // namespace plat
