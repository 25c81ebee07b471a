#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace skyquill {

class SettingsBackend;

// Stands in front of every key in the settings file; the application never
// sees it. Members without it belong to someone else and are left alone.
inline constexpr std::string_view kKeyPrefix = "sq.pref.";
static_assert(kKeyPrefix.size() == 8 && kKeyPrefix.back() == '.');

// A stored value is of another kind than the reader asked for.
class SettingsTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings could not be loaded: no backend, or a file that can't be used.
class SettingsLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process's one per-user key-value store. Reads come from memory; every
// change goes to memory at once and is then written through to the file.
// Use it from the UI thread only.
class SettingsStore {
 public:
  // The one store of the process. The first call loads it; callers that come
  // while a load runs wait for that same load. A failed load reaches every
  // waiter and leaves the store unloaded, so the next call loads again.
  static QCoro::Task<SettingsStore*> shared();

  // The same store, loaded now on this thread when it is not yet: for the
  // start, whose first frame shows stored choices. Throws as a load does;
  // null while a load runs in the background (await shared() instead).
  static SettingsStore* sharedNow();

  // None when the key is absent; SettingsTypeError for a value of another kind.
  std::optional<bool> boolValue(const QString& key) const;
  std::optional<QString> stringValue(const QString& key) const;

  // Change the value at once, then rewrite the file. True when the file was
  // written; on false a line has been printed and the change stays in memory.
  QCoro::Task<bool> putBool(QString key, bool value);
  QCoro::Task<bool> putString(QString key, QString value);
  QCoro::Task<bool> erase(QString key);

  // Drops the loaded store so that the next shared() loads afresh. Tests
  // only; never while a load is running.
  static void resetSharedForTesting();

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();

 private:
  using Values = std::map<QString, nlohmann::ordered_json>;

  SettingsStore(std::unique_ptr<SettingsBackend> backend, Values values);
  static std::unique_ptr<SettingsStore> loadNow();
  static QCoro::Task<std::unique_ptr<SettingsStore>> load();
  QCoro::Task<bool> put(QString key, nlohmann::ordered_json value);

  std::unique_ptr<SettingsBackend> backend_;
  Values values_;  // the application's copy: keys without kKeyPrefix
};

}  // namespace skyquill
