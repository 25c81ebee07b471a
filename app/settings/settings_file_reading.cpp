#include "settings/settings_file_reading.h"

#include "settings/settings_store.h"

#include <QStringDecoder>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skyquill {
namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the parser's events without nlohmann's own DOM
// builder, whose object insertion searches the members one by one (quadratic
// in their number), and stops at the nesting limit before the value gets deep
// enough to make any recursive copy or comparison of it overflow the stack.
class BoundedBuilder {
 public:
  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
  bool string(Json::string_t& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(Json::string_t& name) {
    open_.back().name = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    // nlohmann's text quotes the offending token, which may be huge: keep the
    // reason and the place.
    std::string reason = error.what();
    if (const auto token = reason.find("; last read:"); token != std::string::npos) {
      reason.erase(token);
    }
    if (const auto colon = reason.find(": "); colon != std::string::npos) {
      reason.erase(0, colon + 2);
    }
    // "syntax error while parsing value - invalid literal": the part after
    // the dash says what was wrong, short enough for the message bar.
    if (const auto dash = reason.rfind(" - "); dash != std::string::npos) {
      reason.erase(0, dash + 3);
    }
    error_ = reason.substr(0, 60) + " (at byte " + std::to_string(position) + ")";
    return false;
  }

  const std::string& error() const { return error_; }
  Json takeValue() { return std::move(value_); }

 private:
  struct OpenValue {
    Json value;
    std::string name;                                     // objects: the name of the member whose value comes next
    std::unordered_map<std::string, std::size_t> places;  // objects: name -> index
  };

  bool open(Json container) {
    if (static_cast<int>(open_.size()) >= kMaxSettingsNesting) {
      error_ = "nested deeper than " + std::to_string(kMaxSettingsNesting) + " levels";
      return false;
    }
    open_.push_back(OpenValue{std::move(container), {}, {}});
    return true;
  }

  bool close() {
    Json done = std::move(open_.back().value);
    open_.pop_back();
    return put(std::move(done));
  }

  bool put(Json value) {
    if (open_.empty()) {
      value_ = std::move(value);
      return true;
    }
    OpenValue& parent = open_.back();
    if (parent.value.is_array()) {
      parent.value.get_ref<Json::array_t&>().push_back(std::move(value));
      return true;
    }
    auto& members = parent.value.get_ref<Json::object_t&>();
    const auto [place, isNew] = parent.places.try_emplace(parent.name, members.size());
    if (isNew) {
      // Appended directly: the map's own insertion would search it first.
      static_cast<Json::object_t::Container&>(members).emplace_back(std::move(parent.name), std::move(value));
    } else {
      static_cast<Json::object_t::Container&>(members)[place->second].second = std::move(value);
    }
    return true;
  }

  Json value_;
  std::vector<OpenValue> open_;
  std::string error_;
};

}  // namespace

nlohmann::ordered_json readSettingsFile(const QByteArray& bytes) {
  if (bytes.size() > kMaxSettingsFileSize) {
    throw SettingsLoadError("it is larger than " + std::to_string(kMaxSettingsFileSize) + " bytes");
  }
  if (bytes.isEmpty()) {
    return Json::object();
  }
  // nlohmann's reader takes a NUL byte for the end of the text and would
  // accept whatever follows it.
  if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
    throw SettingsLoadError("it holds a NUL byte (at byte " + std::to_string(nul) + ")");
  }
  // Checked on its own so that bad bytes anywhere in the file, not only
  // inside strings, are reported as what they are.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) {
    throw SettingsLoadError("it is not valid UTF-8");
  }

  BoundedBuilder builder;
  if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder)) {
    throw SettingsLoadError("it is not valid JSON: " + builder.error());
  }
  Json parsed = builder.takeValue();
  if (!parsed.is_object()) {
    return Json::object();
  }
  for (const auto& [name, value] : parsed.items()) {
    if (value.is_null()) {
      throw SettingsLoadError("it holds null under \"" + name.substr(0, 80) + "\"");
    }
  }
  return parsed;
}

}  // namespace skyquill
