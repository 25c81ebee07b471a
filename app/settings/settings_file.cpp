#include "settings/settings_file.h"

#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <iostream>
#include <stdexcept>

namespace skyquill {
namespace {

std::string text(const QString& value) {
  return value.toStdString();
}

void printLine(const std::string& line) {
  std::cout << line << std::endl;
}

}  // namespace

nlohmann::ordered_json JsonFileSettingsBackend::load() {
  const SettingsFolderFinder& findFolder = settingsFolderFinder();
  if (!findFolder) {
    throw SettingsLoadError("No settings folder backend is registered, so there is no settings file to read.");
  }
  m_fileMap = nlohmann::ordered_json::object();
  const std::optional<QString> folder = findFolder();
  if (!folder) {
    return m_fileMap;
  }
  const QString path = QDir(*folder).filePath(QString::fromUtf8(settingsFileName));
  if (!QFileInfo::exists(path)) {
    return m_fileMap;
  }

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SettingsLoadError("Cannot read the settings file " + text(path) + ": " + text(file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw SettingsLoadError("Cannot read the settings file " + text(path) + ": " + text(file.errorString()));
  }
  if (bytes.isEmpty()) {
    return m_fileMap;
  }

  // Checked on its own so that bad bytes anywhere in the file, not only
  // inside strings, are reported as what they are.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) {
    throw SettingsLoadError("The settings file " + text(path) + " is not valid UTF-8.");
  }

  nlohmann::ordered_json parsed;
  try {
    parsed = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
  } catch (const nlohmann::ordered_json::exception& error) {
    throw SettingsLoadError("The settings file " + text(path) + " is not valid JSON: " + error.what());
  }
  if (!parsed.is_object()) {
    return m_fileMap;
  }
  for (const auto& [name, value] : parsed.items()) {
    if (value.is_null()) {
      throw SettingsLoadError("The settings file " + text(path) + " holds null under \"" + name + "\".");
    }
  }
  m_fileMap = std::move(parsed);
  return m_fileMap;
}

bool JsonFileSettingsBackend::setMember(const std::string& name, nlohmann::ordered_json value) {
  m_fileMap[name] = std::move(value);  // a new name goes to the end
  return writeFile();
}

bool JsonFileSettingsBackend::removeMember(const std::string& name) {
  m_fileMap.erase(name);
  return writeFile();
}

bool JsonFileSettingsBackend::writeFile() const {
  try {
    // The folder is looked up again: it may have gone since the load.
    const SettingsFolderFinder& findFolder = settingsFolderFinder();
    const std::optional<QString> folder = findFolder ? findFolder() : std::nullopt;
    if (!folder) {
      printLine("Unable to determine where to write preferences.");
      return false;
    }
    if (!QDir().mkpath(*folder)) {
      throw std::runtime_error("Cannot create the folder " + text(*folder));
    }

    // A temporary file renamed over the old one: a crash mid-write leaves
    // either the old file or the new one, never a torn one.
    QSaveFile file(QDir(*folder).filePath(QString::fromUtf8(settingsFileName)));
    if (!file.open(QIODevice::WriteOnly)) {
      throw std::runtime_error("Cannot open " + text(file.fileName()) + " for writing: " +
                               text(file.errorString()));
    }
    const std::string content = m_fileMap.dump();  // compact UTF-8, no newline
    const auto size = static_cast<qint64>(content.size());
    if (file.write(content.data(), size) != size || !file.commit()) {
      throw std::runtime_error("Cannot write " + text(file.fileName()) + ": " + text(file.errorString()));
    }
    return true;
  } catch (const std::exception& error) {
    printLine(std::string("Error saving preferences to disk: ") + error.what());
  } catch (...) {
    printLine("Error saving preferences to disk: unknown error");
  }
  return false;
}

}  // namespace skyquill
