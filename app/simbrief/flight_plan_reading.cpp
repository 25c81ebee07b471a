#include "simbrief/flight_plan_reading.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "entry_rules/entry_rules.h"

namespace skyquill::simbrief {
namespace {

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
    ++pos;                                                     // past '='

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
    "ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1", "l1", "IBM819", "CP819", "csISOLatin1"};
constexpr std::array<std::string_view, 10> kUsAsciiNames{
    "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US", "US-ASCII",
    "us",       "IBM367",         "cp367",          "csASCII"};

template <std::size_t N>
bool isOneOf(const QByteArray& name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view candidate) {
    return name.compare(QByteArrayView(candidate.data(), qsizetype(candidate.size())), Qt::CaseInsensitive) == 0;
  });
}

Charset charsetOf(const QByteArray& contentType, const QByteArray& body) {
  const std::optional<QByteArray> name = charsetParameter(contentType);
  // Without a charset, a byte order mark says UTF-8 (RFC 8259, 8.1).
  if (!name) return body.startsWith("\xEF\xBB\xBF") ? Charset::Utf8 : Charset::Latin1;
  if (isOneOf(*name, kUtf8Names)) return Charset::Utf8;
  if (isOneOf(*name, kUsAsciiNames)) return Charset::UsAscii;
  return Charset::Latin1;  // its own names, and the fallback for every other charset
}

// ---- Decoding --------------------------------------------------------------

// Bodies are run through the decoders in slices of this size, so that only a
// small UTF-16 buffer exists at any time instead of a copy of the whole plan.
constexpr qsizetype kSliceBytes = 16 * 1024;

bool isUsAscii(QByteArrayView bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; });
}

std::string utf8FromLatin1(QByteArrayView bytes) {
  QStringDecoder latin1(QStringDecoder::Latin1);
  QStringEncoder utf8(QStringEncoder::Utf8);
  std::vector<QChar> buffer(latin1.requiredSpace(kSliceBytes));

  // Every byte from 0x80 up becomes two bytes, every other byte stays one.
  const auto highBytes =
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) >= 0x80; });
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

// What a JSON value is, as far as a failure needs to name it.
// EmptyObject is {}, the fetcher's way of writing an empty element.
enum class Kind { Absent, Null, Object, EmptyObject, Array, Text, Number, TruthValue };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::Object:
      return "an object";
    case Kind::EmptyObject:
      return "an empty object";
    case Kind::Array:
      return "an array";
    case Kind::Text:
      return "a text";
    case Kind::Number:
      return "a number";
    case Kind::TruthValue:
      return "a truth value";
    case Kind::Null:
      return "null";
    case Kind::Absent:
      return "absent";
  }
  return "";
}

// One of the two sections that the import reads, and its one text.
struct Section {
  const char* name;
  const char* field;
  Kind kind = Kind::Absent;
  Kind fieldKind = Kind::Absent;
  std::string text;
};

// Receives the parser's events and keeps only the kind of the top level,
// general.route and destination.icao_code (and the kinds of the values at
// those places); nothing of the plan is built. The parser still reads every
// byte, so a body that is not JSON fails wherever it breaks. A member that
// occurs twice counts with its last occurrence, as in a parsed object.
class PlanReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PlanReader> {
 public:
  Kind topLevel_ = Kind::Absent;
  Section general_{"general", "route"};
  Section destination_{"destination", "icao_code"};

  bool Null() { return value(Kind::Null); }
  bool Bool(bool) { return value(Kind::TruthValue); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return value(Kind::Number); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return value(Kind::Text, std::string_view(text, length));
  }
  bool StartObject() { return open(Kind::Object); }
  bool StartArray() { return open(Kind::Array); }
  bool EndObject(rapidjson::SizeType members) {
    // {} where one of the two texts stands: the fetcher's empty element.
    if (depth_ == 3 && members == 0 && fieldOpened_ != nullptr) fieldOpened_->fieldKind = Kind::EmptyObject;
    return close();
  }
  bool EndArray(rapidjson::SizeType) { return close(); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view name(text, length);
    if (depth_ == 1) {
      member_ = name == general_.name ? &general_ : name == destination_.name ? &destination_ : nullptr;
    } else if (depth_ == 2 && section_ != nullptr) {
      fieldComes_ = name == section_->field;
    }
    return true;
  }
  // Events that the flags in use never send.
  bool Default() { return value(Kind::Number); }

 private:
  bool value(Kind kind, std::string_view text = {}) {
    if (depth_ == 0) {
      topLevel_ = kind;
    } else if (depth_ == 1 && member_ != nullptr) {
      *member_ = Section{member_->name, member_->field, kind};
    } else if (depth_ == 2 && section_ != nullptr && fieldComes_) {
      section_->fieldKind = kind;
      section_->text.assign(text);
      fieldComes_ = false;
    }
    return true;
  }
  bool open(Kind kind) {
    fieldOpened_ = depth_ == 2 && fieldComes_ && kind == Kind::Object ? section_ : nullptr;
    value(kind);
    ++depth_;
    if (depth_ == 2) section_ = kind == Kind::Object ? member_ : nullptr;
    member_ = nullptr;
    fieldComes_ = false;
    return true;
  }
  bool close() {
    --depth_;
    fieldOpened_ = nullptr;
    if (depth_ < 2) section_ = nullptr;
    fieldComes_ = false;
    return true;
  }

  int depth_ = 0;                   // containers open around the next event
  Section* member_ = nullptr;       // the section whose value comes next (depth 1)
  Section* section_ = nullptr;      // the section object we are in (depth 2)
  bool fieldComes_ = false;         // its text comes next (depth 2)
  Section* fieldOpened_ = nullptr;  // the section whose text is the object just opened
};

// Reads NUL-terminated JSON text of `length` bytes in UTF-8.
PlanReader parsePlan(const char* text, std::size_t length) {
  // NUL is valid nowhere in JSON text, and the parser would take one for the
  // end of its input.
  if (const void* nul = std::memchr(text, '\0', length)) {
    throw SimbriefError("Invalid JSON at byte " + std::to_string(static_cast<const char*>(nul) - text) +
                        ": a NUL byte");
  }
  // A byte order mark may open the text (RFC 8259, 8.1).
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::size_t start = std::string_view(text, length).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;

  PlanReader plan;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text + start);
  // Iterative: no recursion, however deep the nesting. Numbers are only
  // checked, never converted.
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  if (const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, plan); result.IsError()) {
    // One short line: where and why, never the data it broke off in.
    throw SimbriefError("Invalid JSON at byte " + std::to_string(result.Offset() + start) + ": " +
                        rapidjson::GetParseError_En(result.Code()));
  }
  return plan;
}

const Section& objectOf(const Section& section) {
  if (section.kind == Kind::Absent || section.kind == Kind::Null) {
    throw SimbriefError(std::string("The flight plan has no \"") + section.name + "\"");
  }
  if (section.kind != Kind::Object) {
    throw SimbriefError(std::string("The flight plan's \"") + section.name + "\" is " + nameOf(section.kind) +
                        ", not an object");
  }
  return section;
}

QString textOf(const Section& section) {
  if (section.fieldKind == Kind::Absent || section.fieldKind == Kind::Null || section.fieldKind == Kind::EmptyObject) {
    return {};
  }
  if (section.fieldKind != Kind::Text) {
    throw SimbriefError(std::string("The flight plan's \"") + section.name + "." + section.field + "\" is " +
                        nameOf(section.fieldKind) + ", not a text");
  }
  return QString::fromUtf8(section.text.data(), qsizetype(section.text.size()));
}

FlightPlanEntries entriesOf(const PlanReader& plan) {
  if (plan.topLevel_ != Kind::Object) {
    throw SimbriefError(std::string("The flight plan is ") + nameOf(plan.topLevel_) + ", not a JSON object");
  }
  const Section& general = objectOf(plan.general_);
  const Section& destination = objectOf(plan.destination_);

  // As a one-line field keeps them; a line break in the route ends its
  // first element as a blank does.
  const QString route = singleLineText(textOf(general));
  const qsizetype blank = route.indexOf(u' ');
  return FlightPlanEntries{
      .clearanceLimit = singleLineText(textOf(destination)),
      .route = blank < 0 ? route : route.left(blank),
  };
}

}  // namespace

FlightPlanEntries readFlightPlan(const QByteArray& body, const QByteArray& contentType) {
  // QByteArray keeps a NUL after its data, as the parser's stream needs.
  switch (charsetOf(contentType, body)) {
    case Charset::Utf8:
      if (!QByteArrayView(body).isValidUtf8()) throw SimbriefError("The response is not valid UTF-8");
      return entriesOf(parsePlan(body.constData(), std::size_t(body.size())));
    case Charset::UsAscii:
      if (!isUsAscii(body)) throw SimbriefError("The response is not valid US-ASCII");
      return entriesOf(parsePlan(body.constData(), std::size_t(body.size())));
    case Charset::Latin1: {
      const std::string text = utf8FromLatin1(body);
      return entriesOf(parsePlan(text.c_str(), text.size()));
    }
  }
  Q_UNREACHABLE();
}

}  // namespace skyquill::simbrief
