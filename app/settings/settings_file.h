#pragma once

#include "settings/settings_backends.h"

namespace skyquill {

// The settings file's name inside the settings folder.
inline constexpr char kSettingsFileName[] = "settings.json";

// Keeps the settings in one compact UTF-8 JSON object in the folder that the
// registered folder finder names. The file is read once, on load; every change
// rewrites it whole from the file map.
class JsonFileSettingsBackend final : public SettingsBackend {
 public:
  nlohmann::ordered_json load() override;
  bool setMember(const std::string& name, nlohmann::ordered_json value) override;
  bool removeMember(const std::string& name) override;

 private:
  bool writeFile() const;

  nlohmann::ordered_json fileMap_ = nlohmann::ordered_json::object();
};

}  // namespace skyquill
