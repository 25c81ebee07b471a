// The settings loader on arbitrary bytes: it gives a JSON object without
// null members or throws SettingsLoadError, nothing else; a NUL byte is
// always refused; and what it gives is written back as a file that reads
// back the same and is written again byte for byte the same.
#include "fuzz_support.h"

#include "settings/settings_file_reading.h"
#include "settings/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using skyquill::fuzz::require;
  const QByteArray content(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  nlohmann::ordered_json fileMap;
  try {
    fileMap = skyquill::readSettingsFile(content);
  } catch (const skyquill::SettingsLoadError&) {
    return 0;
  }
  require(!content.contains('\0'), "a NUL byte is refused");
  require(fileMap.is_object(), "the file map is an object");
  for (const auto& member : fileMap.items()) {
    require(!member.value().is_null(), "no member is null");
  }
  const std::string written = fileMap.dump();
  const nlohmann::ordered_json readBack = skyquill::readSettingsFile(QByteArray::fromStdString(written));
  require(readBack == fileMap, "what is written reads back the same", QString::fromStdString(written.substr(0, 200)));
  require(readBack.dump() == written, "writing is stable", QString::fromStdString(written.substr(0, 200)));
  return 0;
}
