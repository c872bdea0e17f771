// The token values of the binary .X format.
#pragma once

#include <cstdint>

namespace plat {

// The numbers are part of the file format and must not change. In the stream a brace token stands
// alone, while a name, string, integer list or float list token is followed by a 32-bit count and
// that many characters or numbers.
enum XToken : uint16_t {
  kXTokenName = 1,
  kXTokenString = 2,
  kXTokenInteger = 3,
  kXTokenGuid = 5,
  kXTokenIntegerList = 6,
  kXTokenFloatList = 7,
  kXTokenOBrace = 10,
  kXTokenCBrace = 11,
  kXTokenOParen = 12,
  kXTokenCParen = 13,
  kXTokenOBracket = 14,
  kXTokenCBracket = 15,
  kXTokenOAngle = 16,
  kXTokenCAngle = 17,
  kXTokenDot = 18,
  kXTokenComma = 19,
  kXTokenSemicolon = 20,
  kXTokenTemplate = 31,
  kXTokenWord = 40,
  kXTokenDword = 41,
  kXTokenFloat = 42,
  kXTokenDouble = 43,
  kXTokenChar = 44,
  kXTokenUchar = 45,
  kXTokenSword = 46,
  kXTokenSdword = 47,
  kXTokenVoid = 48,
  kXTokenLpstr = 49,
  kXTokenUnicode = 50,
  kXTokenCstring = 51,
  kXTokenArray = 52,
};

}  // namespace plat
