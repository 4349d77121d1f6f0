/*
 * Maps encoding labels and Content-Type charset parameters onto a shared table of web encodings,
 * then decodes a body to UTF-8. decode_body reads the charset from the media type, turns it into a
 * canonical name with encoding_for_label, and passes that name to decode_with_encoding.
 * decode_with_encoding lets a leading BOM override the name, then hands the bytes to the UTF-8
 * path, to one of three hand-written decoders or to an ICU converter. The table is built once and
 * searched by label in one place and by canonical name in the other.
 */
#include "host/net/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "host/text/unicode.h"

namespace zsw::net {
namespace {

// Several rows share an ICU converter: ISO-8859-8-I uses ISO-8859-8, and GBK uses gb18030. Every
// row with a null converter (UTF-8, ISO-8859-16, replacement, x-user-defined) is handled before
// decode_icu is reached.
struct Encoding {
  const char* name;    // the standard's name
  const char* icu;     // ICU converter, or null for the ones decoded here
  std::vector<const char*> labels;
};

// A function-local static, so it is built once, on the first lookup, with thread-safe
// initialisation; both lookups walk it linearly.
const std::vector<Encoding>& encodings() {
  static const std::vector<Encoding> table = {
      {"UTF-8", nullptr,
       {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
      {"IBM866", "IBM866", {"866", "cp866", "csibm866", "ibm866"}},
      {"ISO-8859-2", "ISO-8859-2",
       {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
        "latin2"}},
      {"ISO-8859-3", "ISO-8859-3",
       {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
        "latin3"}},
      {"ISO-8859-4", "ISO-8859-4",
       {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
        "latin4"}},
      {"ISO-8859-5", "ISO-8859-5",
       {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
        "iso_8859-5:1988"}},
      {"ISO-8859-6", "ISO-8859-6",
       {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
        "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
      {"ISO-8859-7", "ISO-8859-7",
       {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
        "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
      {"ISO-8859-8", "ISO-8859-8",
       {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8",
        "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
      {"ISO-8859-8-I", "ISO-8859-8", {"csiso88598i", "iso-8859-8-i", "logical"}},
      {"ISO-8859-10", "ISO-8859-10",
       {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
      {"ISO-8859-13", "ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
      {"ISO-8859-14", "ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
      {"ISO-8859-15", "ISO-8859-15",
       {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
      {"ISO-8859-16", nullptr, {"iso-8859-16"}},
      {"KOI8-R", "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
      {"KOI8-U", "KOI8-U", {"koi8-ru", "koi8-u"}},
      {"macintosh", "macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
      {"windows-874", "windows-874",
       {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
      {"windows-1250", "windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
      {"windows-1251", "windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
      {"windows-1252", "windows-1252",
       {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
        "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
        "x-cp1252"}},
      {"windows-1253", "windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
      {"windows-1254", "windows-1254",
       {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
        "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
      {"windows-1255", "windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
      {"windows-1256", "windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
      {"windows-1257", "windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
      {"windows-1258", "windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
      {"x-mac-cyrillic", "x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
      {"GBK", "gb18030",
       {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
      {"gb18030", "gb18030", {"gb18030"}},
      {"Big5", "Big5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"EUC-JP", "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
      {"ISO-2022-JP", "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
      {"Shift_JIS", "windows-31j",
       {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
      {"EUC-KR", "windows-949",
       {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
        "ksc_5601", "windows-949"}},
      {"replacement", nullptr,
       {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
      {"UTF-16BE", "UTF-16BE", {"unicodefffe", "utf-16be"}},
      {"UTF-16LE", "UTF-16LE",
       {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
      {"x-user-defined", nullptr, {"x-user-defined"}},
  };
  return table;
}

// Canonical names are compared exactly, case included, so a label such as "gbk" finds nothing
// here, and decode_with_encoding then reads the body as UTF-8.
const Encoding* find_encoding(std::string_view name) {
  for (const auto& e : encodings())
    if (name == e.name) return &e;
  return nullptr;
}

// ISO-8859-16 is missing from the system's ICU data: its upper half, from 0xA0.
constexpr std::array<char16_t, 96> kIso8859_16High = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD,
    0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB,
    0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
    0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107,
    0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF};

std::string utf16_to_utf8(const std::u16string& s) {
  std::string out;
  // The false marks the UTF-16 data as not NUL-terminated; the length is passed explicitly.
  icu::UnicodeString(false, s.data(), static_cast<int32_t>(s.size())).toUTF8String(out);
  return out;
}

// Bytes below 0xA0 map to the code point with the same value. From 0xA0 up the table is indexed by
// b - 0xA0, so 0xA4 reads entry 4 and 0xFF reads entry 95, the last. Each byte yields one UTF-16
// unit.
std::string decode_single_byte_table(std::string_view body) {
  std::u16string out;
  out.reserve(body.size());
  for (char ch : body) {
    auto b = static_cast<unsigned char>(ch);
    out.push_back(b < 0xA0 ? static_cast<char16_t>(b) : kIso8859_16High[b - 0xA0]);
  }
  return utf16_to_utf8(out);
}

// ASCII bytes pass through; a byte from 0x80 maps to 0xF780 + (b - 0x80), so 0x80 gives 0xF780 and
// 0xFF gives 0xF7FF.
std::string decode_user_defined(std::string_view body) {
  std::u16string out;
  out.reserve(body.size());
  for (char ch : body) {
    auto b = static_cast<unsigned char>(ch);
    out.push_back(b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(0xF780 + b - 0x80));
  }
  return utf16_to_utf8(out);
}

// Undecodable input becomes U+FFFD (ICU's own substitute is U+001A for some converters).
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* err) {
  // Only the conversion failures (unassigned, illegal, irregular) are replaced; the reset, close
  // and clone calls leave err alone. Clearing err before writing makes ICU carry on with the rest
  // of the input.
  if (reason > UCNV_IRREGULAR) return;
  *err = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::string decode_icu(std::string_view body, const char* converter) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> cv(ucnv_open(converter, &status));
  // If ICU has no converter by this name, the body takes the same path as a UTF-8 body instead of
  // failing.
  if (U_FAILURE(status)) return text::to_utf8_lossy(body);  // no converter: read it as UTF-8
  ucnv_setToUCallBack(cv.get(), substitute_replacement, nullptr, nullptr, nullptr, &status);
  std::u16string out;
  // A first guess at the output size: a 10-byte body starts with 26 units. The loop below doubles
  // the buffer whenever ICU reports overflow.
  out.resize(body.size() + 16);
  const char* src = body.data();
  const char* src_end = body.data() + body.size();
  UChar* base = reinterpret_cast<UChar*>(out.data());
  UChar* dst = base;
  for (;;) {
    status = U_ZERO_ERROR;
    UChar* dst_end = base + out.size();
    // flush is true because the whole input is present, so a truncated trailing sequence goes to
    // the callback and is replaced rather than held back; dst and src advance past what was
    // converted.
    ucnv_toUnicode(cv.get(), &dst, dst_end, &src, src_end, nullptr, true, &status);
    // Any status other than overflow ends the loop, and whatever output was written so far is
    // kept.
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    // The resize may move the buffer, so dst is rebuilt from its offset; src still points at the
    // first unconsumed byte, so the next call resumes there.
    size_t used = static_cast<size_t>(dst - base);
    out.resize(out.size() * 2);
    base = reinterpret_cast<UChar*>(out.data());
    dst = base + used;
  }
  out.resize(static_cast<size_t>(dst - base));
  return utf16_to_utf8(out);
}

// HTTP white space is used for media types; ASCII white space adds form feed and is used only to
// trim labels.
bool is_http_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_ascii_space(char c) { return is_http_space(c) || c == '\f'; }

// An empty string is not a token, so "/html" and "text/" both fail.
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A parameter value may hold tab or any byte from 0x20 except DEL, so bytes above 0x7F are
// accepted.
bool is_quoted_string_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

std::string_view trim(std::string_view s, bool (*space)(char)) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Example: " UTF8\t" trims to "UTF8", lowers to "utf8" and matches the UTF-8 row. An empty or
// all-space label matches nothing.
std::optional<std::string_view> encoding_for_label(std::string_view label) {
  const std::string key = ascii_lower(trim(label, is_ascii_space));
  for (const auto& e : encodings())
    for (const char* l : e.labels)
      if (key == l) return std::string_view(e.name);
  return std::nullopt;
}

std::optional<std::string> charset_of_media_type(std::string_view input) {
  std::string_view s = trim(input, is_http_space);
  size_t slash = s.find('/');
  // "text; charset=latin1" has no slash and gives nothing. The type before the slash must be a
  // token, so it cannot contain spaces.
  if (slash == std::string_view::npos || !is_token(s.substr(0, slash))) return std::nullopt;
  size_t p = slash + 1;
  size_t semi = s.find(';', p);
  // The subtype runs to the first ';' and only its trailing white space is dropped: "text/html ;
  // charset=x" works, while "text/ html" fails the token check.
  std::string_view subtype = s.substr(p, semi == std::string_view::npos ? std::string_view::npos : semi - p);
  while (!subtype.empty() && is_http_space(subtype.back())) subtype.remove_suffix(1);
  if (!is_token(subtype)) return std::nullopt;
  std::map<std::string, std::string> params;
  p = semi;
  // Each pass starts at a ';' and reads one parameter; p becomes npos once no ';' is left, which
  // ends the loop.
  while (p != std::string_view::npos && p < s.size()) {
    ++p;  // the ';'
    while (p < s.size() && is_http_space(s[p])) ++p;
    size_t name_end = p;
    while (name_end < s.size() && s[name_end] != ';' && s[name_end] != '=') ++name_end;
    std::string name = ascii_lower(s.substr(p, name_end - p));
    p = name_end;
    // A name with no '=' before the end of the input is dropped, and "foo;" just moves on to the
    // next parameter.
    if (p >= s.size()) break;
    if (s[p] == ';') continue;
    ++p;  // the '='
    std::string value;
    // In a quoted value a backslash takes the next byte literally, so "a\"b" gives a"b. A
    // backslash as the final byte is kept, and a missing closing quote runs to the end. Text after
    // the closing quote, up to the next ';', is ignored.
    if (p < s.size() && s[p] == '"') {
      ++p;
      while (p < s.size()) {
        char c = s[p++];
        if (c == '"') break;
        if (c == '\\') {
          if (p < s.size())
            value.push_back(s[p++]);
          else
            value.push_back('\\');
        } else {
          value.push_back(c);
        }
      }
      p = s.find(';', p);
    } else {
      size_t end = s.find(';', p);
      value = std::string(trim(s.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p),
                               is_http_space));
      p = end;
      // An empty unquoted value, as in "charset=", gives no parameter; an empty quoted value "" is
      // kept as an empty string.
      if (value.empty()) continue;
    }
    bool value_ok = true;
    for (char c : value) value_ok = value_ok && is_quoted_string_char(static_cast<unsigned char>(c));
    // The first valid occurrence of a name wins, so "charset=first; charset=second" gives "first";
    // values keep their case.
    if (is_token(name) && value_ok && !params.count(name)) params[name] = value;
  }
  auto it = params.find("charset");
  if (it == params.end()) return std::nullopt;
  return it->second;
}

std::string decode_with_encoding(std::string_view body, std::string_view encoding) {
  // A leading byte-order mark replaces the requested encoding and is stripped. On a body shorter
  // than the mark, substr yields a shorter view that cannot match.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = "UTF-8";
    body.remove_prefix(3);
  } else if (body.substr(0, 2) == "\xFE\xFF") {
    encoding = "UTF-16BE";
    body.remove_prefix(2);
  } else if (body.substr(0, 2) == "\xFF\xFE") {
    encoding = "UTF-16LE";
    body.remove_prefix(2);
  }
  const Encoding* e = find_encoding(encoding);
  // An unknown canonical name takes the same lossy UTF-8 path as UTF-8 itself.
  if (!e || encoding == "UTF-8") return text::to_utf8_lossy(body);
  // Any non-empty body becomes one U+FFFD; an empty body stays empty.
  if (encoding == "replacement") return body.empty() ? std::string() : std::string("\xEF\xBF\xBD");
  if (encoding == "x-user-defined") return decode_user_defined(body);
  if (encoding == "ISO-8859-16") return decode_single_byte_table(body);
  // Every remaining row names an ICU converter, so e->icu is set here.
  return decode_icu(body, e->icu);
}

// Each step can fall back to UTF-8: no Content-Type, no charset parameter, or an unknown label.
// Example: "text/plain; charset=iso-8859-1" yields the label iso-8859-1, which selects
// windows-1252.
std::string decode_body(std::string_view body, std::optional<std::string_view> content_type) {
  std::string_view encoding = "UTF-8";
  if (content_type)
    if (auto charset = charset_of_media_type(*content_type))
      if (auto e = encoding_for_label(*charset)) encoding = *e;
  return decode_with_encoding(body, encoding);
}

}  // namespace zsw::net
