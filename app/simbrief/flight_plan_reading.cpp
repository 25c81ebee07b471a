#include "simbrief/flight_plan_reading.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

#include <nlohmann/json.hpp>

namespace skyquill::simbrief {
namespace {

using Json = nlohmann::json;

// ---- Charset ---------------------------------------------------------------

enum class Charset { Utf8, Latin1, UsAscii };

// The value of the charset parameter of a Content-Type header (RFC 9110
// media type: type/subtype followed by ";"-separated parameters whose values
// are tokens or quoted strings), or nothing when there is none.
std::optional<QByteArray> charsetParameter(QByteArrayView header) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  qsizetype pos = header.indexOf(';');
  while (pos >= 0 && pos < header.size()) {
    ++pos;  // past ';'
    while (pos < header.size() && isBlank(header[pos])) ++pos;
    const qsizetype nameStart = pos;
    while (pos < header.size() && header[pos] != '=' && header[pos] != ';') ++pos;
    const QByteArrayView name = header.sliced(nameStart, pos - nameStart).trimmed();
    if (pos >= header.size() || header[pos] == ';') continue;  // a parameter without value
    ++pos;  // past '='

    QByteArray value;
    if (pos < header.size() && header[pos] == '"') {
      for (++pos; pos < header.size() && header[pos] != '"'; ++pos) {
        if (header[pos] == '\\' && pos + 1 < header.size()) ++pos;  // quoted-pair
        value += header[pos];
      }
      // Skip the closing quote and whatever stands before the next ';'.
      pos = header.indexOf(';', pos);
    } else {
      const qsizetype valueStart = pos;
      pos = header.indexOf(';', pos);
      const qsizetype valueEnd = pos < 0 ? header.size() : pos;
      value = header.sliced(valueStart, valueEnd - valueStart).trimmed().toByteArray();
    }
    if (name.compare("charset", Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

// The IANA registered names and aliases of the three charsets that a
// response may name; charset names compare case-insensitively.
constexpr std::array<std::string_view, 2> kUtf8Names{"UTF-8", "csUTF8"};
constexpr std::array<std::string_view, 9> kLatin1Names{
    "ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1",
    "l1",              "IBM819",     "CP819",      "csISOLatin1"};
constexpr std::array<std::string_view, 10> kUsAsciiNames{
    "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US",
    "US-ASCII", "us",             "IBM367",         "cp367",            "csASCII"};

template <std::size_t N>
bool isOneOf(const QByteArray& name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view candidate) {
    return name.compare(QByteArrayView(candidate.data(), qsizetype(candidate.size())),
                        Qt::CaseInsensitive) == 0;
  });
}

Charset charsetOf(const QByteArray& contentType) {
  const std::optional<QByteArray> name = charsetParameter(contentType);
  if (!name) return Charset::Latin1;
  if (isOneOf(*name, kUtf8Names)) return Charset::Utf8;
  if (isOneOf(*name, kUsAsciiNames)) return Charset::UsAscii;
  return Charset::Latin1;  // its own names, and the fallback for every other charset
}

// ---- Decoding --------------------------------------------------------------

// Bodies are run through the decoders in slices of this size, so that only a
// small UTF-16 buffer exists at any time instead of a copy of the whole plan.
constexpr qsizetype kSliceBytes = 16 * 1024;

bool isUtf8Continuation(char byte) { return (static_cast<uchar>(byte) & 0xC0) == 0x80; }

// `end`, or the start of the character that `end` falls into, so that a slice
// never splits a UTF-8 sequence (at most 4 bytes long).
qsizetype characterBoundary(QByteArrayView bytes, qsizetype end) {
  if (end >= bytes.size()) return bytes.size();
  qsizetype cut = end;
  while (cut > end - 3 && isUtf8Continuation(bytes[cut])) --cut;
  return isUtf8Continuation(bytes[cut]) ? end : cut;  // a longer run is invalid anyway
}

bool isValidUtf8(QByteArrayView bytes) {
  // Stateless: a sequence cut off at the end of a slice (and so at the end of
  // the body) counts as an error instead of waiting for more input.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  std::vector<QChar> buffer(decoder.requiredSpace(kSliceBytes));
  for (qsizetype start = 0; start < bytes.size();) {
    const qsizetype end = characterBoundary(bytes, std::min(start + kSliceBytes, bytes.size()));
    decoder.appendToBuffer(buffer.data(), bytes.sliced(start, end - start));
    if (decoder.hasError()) return false;
    start = end;
  }
  return true;
}

bool isUsAscii(QByteArrayView bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; });
}

std::string utf8FromLatin1(QByteArrayView bytes) {
  QStringDecoder latin1(QStringDecoder::Latin1);
  QStringEncoder utf8(QStringEncoder::Utf8);
  std::vector<QChar> buffer(latin1.requiredSpace(kSliceBytes));

  // Every byte from 0x80 up becomes two bytes, every other byte stays one.
  const auto highBytes = std::count_if(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<uchar>(c) >= 0x80; });
  std::string text(std::size_t(bytes.size() + highBytes), '\0');
  char* out = text.data();
  for (qsizetype start = 0; start < bytes.size(); start += kSliceBytes) {
    const QChar* decodedEnd =
        latin1.appendToBuffer(buffer.data(), bytes.sliced(start, std::min(kSliceBytes, bytes.size() - start)));
    out = utf8.appendToBuffer(out, QStringView(buffer.data(), decodedEnd));
  }
  text.resize(std::size_t(out - text.data()));
  return text;
}

// ---- Reading ---------------------------------------------------------------

// Keeps general.route and destination.icao_code (and so the two objects that
// hold them) while the parser runs, and discards everything else before it is
// built. Structured values found at those two places are kept empty, which is
// enough to tell their kind. Depth 0 is the top level, 1 its members, 2 theirs.
class PlanFilter {
 public:
  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::key:
        if (depth == 1) {
          const auto& name = parsed.get_ref<const std::string&>();
          section_ = name == "general" ? Section::General
                     : name == "destination" ? Section::Destination
                                              : Section::None;
          fieldWanted_ = false;
          return section_ != Section::None;
        }
        if (depth == 2) {
          const auto& name = parsed.get_ref<const std::string&>();
          fieldWanted_ = (section_ == Section::General && name == "route") ||
                         (section_ == Section::Destination && name == "icao_code");
          return fieldWanted_;
        }
        return false;
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
      case Json::parse_event_t::value:
        return isWanted(depth);
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        return true;
    }
    return false;
  }

 private:
  enum class Section { None, General, Destination };

  bool isWanted(int depth) const {
    switch (depth) {
      case 0: return true;
      case 1: return section_ != Section::None;
      case 2: return section_ != Section::None && fieldWanted_;
      default: return false;
    }
  }

  // Set by the last key seen at depth 1 and 2. A key at depth 1 clears the
  // choice at depth 2, so elements of an array there (which have no key) are
  // never wanted.
  Section section_ = Section::None;
  bool fieldWanted_ = false;
};

// One short line: why the parser stopped, never the data itself (its own
// text quotes the broken token, which may be megabytes long).
std::string shortReason(std::string_view text, std::string_view dataStartsAt) {
  if (const auto at = text.find(" - "); at != std::string_view::npos) {
    text.remove_prefix(at + 3);  // past "[json.exception...] parse error at ...: syntax error ... - "
  } else if (const auto at = text.find("] "); at != std::string_view::npos) {
    text.remove_prefix(at + 2);
  }
  text = text.substr(0, text.find(dataStartsAt));
  constexpr std::size_t kMaxReason = 80;
  std::string line(text.substr(0, kMaxReason));
  if (text.size() > kMaxReason) line += "...";
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

Json parsePlan(const char* first, const char* last) {
  // NUL is valid nowhere in JSON text, but the parser would take one after
  // the plan for the end of its input.
  if (const char* nul = std::find(first, last, '\0'); nul != last) {
    throw SimbriefError("Invalid JSON at byte " + std::to_string(nul - first) + ": a NUL byte");
  }
  PlanFilter filter;
  try {
    return Json::parse(first, last,
                       [&filter](int depth, Json::parse_event_t event, Json& parsed) {
                         return filter(depth, event, parsed);
                       });
  } catch (const Json::parse_error& error) {
    throw SimbriefError("Invalid JSON at byte " + std::to_string(error.byte) + ": " + shortReason(error.what(), "; last read"));
  } catch (const Json::exception& error) {
    throw SimbriefError("Invalid JSON: " + shortReason(error.what(), " '"));
  }
}

// "an object", "a number", ...: how a failure names what it found.
std::string kindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "a truth value";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return value.type_name();
  }
}

const Json& objectAt(const Json& plan, const char* key) {
  const auto found = plan.find(key);
  if (found == plan.end() || found->is_null()) {
    throw SimbriefError(std::string("The flight plan has no \"") + key + "\"");
  }
  if (!found->is_object()) {
    throw SimbriefError(std::string("The flight plan's \"") + key + "\" is " +
                        kindOf(*found) + ", not an object");
  }
  return *found;
}

QString textAt(const Json& section, const char* sectionKey, const char* key) {
  const auto found = section.find(key);
  if (found == section.end() || found->is_null()) return {};
  if (!found->is_string()) {
    throw SimbriefError(std::string("The flight plan's \"") + sectionKey + "." + key + "\" is " +
                        kindOf(*found) + ", not a text");
  }
  const auto& text = found->get_ref<const std::string&>();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

FlightPlanEntries entriesOf(const Json& plan) {
  if (!plan.is_object()) {
    throw SimbriefError("The flight plan is " + kindOf(plan) + ", not a JSON object");
  }
  const Json& general = objectAt(plan, "general");
  const Json& destination = objectAt(plan, "destination");

  const QString route = textAt(general, "general", "route");
  const qsizetype blank = route.indexOf(u' ');
  return FlightPlanEntries{
      .clearanceLimit = textAt(destination, "destination", "icao_code"),
      .route = blank < 0 ? route : route.left(blank),
  };
}

}  // namespace

FlightPlanEntries readFlightPlan(const QByteArray& body, const QByteArray& contentType) {
  const char* first = body.constData();
  const char* last = first + body.size();
  switch (charsetOf(contentType)) {
    case Charset::Utf8:
      if (!isValidUtf8(body)) throw SimbriefError("The response is not valid UTF-8");
      return entriesOf(parsePlan(first, last));
    case Charset::UsAscii:
      if (!isUsAscii(body)) throw SimbriefError("The response is not valid US-ASCII");
      return entriesOf(parsePlan(first, last));
    case Charset::Latin1: {
      const std::string text = utf8FromLatin1(body);
      return entriesOf(parsePlan(text.data(), text.data() + text.size()));
    }
  }
  Q_UNREACHABLE();
}

}  // namespace skyquill::simbrief
