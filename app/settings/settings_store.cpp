/*
 * Serves the application's settings from memory and writes each change through to a backend. A
 * load asks the registered factory for a backend, reads its file map and copies the prefixed
 * members, without their prefix, into the store's own map. The loaded store lives in a
 * function-local static: shared() fills it through one background load that concurrent callers
 * wait on, and sharedNow() fills it on the spot. Both rely on running on one thread, as nothing
 * here locks.
 */
#include "settings/settings_store.h"

#include "settings/settings_backends.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

namespace skyquill {
namespace {

// The one load in flight, shared by every caller that waits for it.
struct PendingLoad {
  bool done = false;
  SettingsStore* store = nullptr;
  std::exception_ptr error;
  std::vector<std::coroutine_handle<>> waiters;
};

// Awaiting this parks the caller in the waiters list until the load ends. When the load is already
// done the caller goes straight on, since nothing would resume it any more.
struct LoadFinished {
  PendingLoad& load;
  bool await_ready() const noexcept { return load.done; }
  void await_suspend(std::coroutine_handle<> waiter) { load.waiters.push_back(waiter); }
  void await_resume() const noexcept {}
};

std::unique_ptr<SettingsStore>& loadedStore() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}

std::shared_ptr<PendingLoad>& runningLoad() {
  static std::shared_ptr<PendingLoad> load;
  return load;
}

std::string prefixed(const QString& key) { return std::string(kKeyPrefix) + key.toStdString(); }

}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<SettingsBackend> backend, Values values)
    : backend_(std::move(backend)), values_(std::move(values)) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::loadNow() {
  const SettingsBackendFactory& makeBackend = settingsBackendFactory();
  if (!makeBackend) {
    throw SettingsLoadError("No settings file backend is registered.");
  }
  std::unique_ptr<SettingsBackend> backend = makeBackend();
  const nlohmann::ordered_json fileMap = backend->load();

  Values values;
  for (const auto& [name, value] : fileMap.items()) {
    // Members without the prefix are skipped here but stay in the backend's file map, so later
    // rewrites keep them. The prefix is 8 characters long, so "sq.pref.keepOnTop" becomes
    // "keepOnTop".
    if (name.starts_with(kKeyPrefix)) {
      values.emplace(QString::fromStdString(name.substr(kKeyPrefix.size())), value);
    }
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(backend), std::move(values)));
}

QCoro::Task<std::unique_ptr<SettingsStore>> SettingsStore::load() {
  // Step out of the caller's current turn of the event loop first: the caller
  // (a screen's start hook) goes on while the store loads.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  co_return loadNow();
}

SettingsStore* SettingsStore::sharedNow() {
  if (!loadedStore()) {
    // Loading here as well would build a second store, which the background load would then
    // replace, leaving the pointer returned here dangling.
    if (runningLoad()) {
      return nullptr;
    }
    loadedStore() = loadNow();
  }
  return loadedStore().get();
}

QCoro::Task<SettingsStore*> SettingsStore::shared() {
  if (const auto& store = loadedStore()) {
    co_return store.get();
  }

  std::shared_ptr<PendingLoad> pending = runningLoad();
  if (!pending) {
    // Published before the load starts, so a caller that arrives while it is suspended finds it
    // and waits instead of starting another.
    pending = runningLoad() = std::make_shared<PendingLoad>();
    // Detached: the load finishes even when the caller that began it is gone.
    [](std::shared_ptr<PendingLoad> load) -> QCoro::Task<> {
      try {
        loadedStore() = co_await SettingsStore::load();
        load->store = loadedStore().get();
      } catch (...) {
        load->error = std::current_exception();
      }
      // Cleared before the waiters resume: one that calls shared() again after a failure then
      // starts a new load rather than joining the finished one.
      runningLoad().reset();
      load->done = true;
      for (std::coroutine_handle<> waiter : std::exchange(load->waiters, {})) {
        waiter.resume();
      }
    }(pending);
  }

  co_await LoadFinished{*pending};
  if (pending->error) {
    std::rethrow_exception(pending->error);
  }
  co_return pending->store;
}

void SettingsStore::resetSharedForTesting() { loadedStore().reset(); }

std::optional<bool> SettingsStore::boolValue(const QString& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  if (!found->second.is_boolean()) {
    throw SettingsTypeError("The preference \"" + key.toStdString() + "\" holds a " + found->second.type_name() +
                            ", not a boolean.");
  }
  return found->second.get<bool>();
}

std::optional<QString> SettingsStore::stringValue(const QString& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  if (!found->second.is_string()) {
    throw SettingsTypeError("The preference \"" + key.toStdString() + "\" holds a " + found->second.type_name() +
                            ", not a string.");
  }
  return QString::fromStdString(found->second.get<std::string>());
}

QCoro::Task<bool> SettingsStore::put(QString key, nlohmann::ordered_json value) {
  // Copied, because the value itself is moved into the backend next.
  values_[key] = value;
  co_return backend_->setMember(prefixed(key), std::move(value));
}

QCoro::Task<bool> SettingsStore::putBool(QString key, bool value) { return put(std::move(key), value); }

QCoro::Task<bool> SettingsStore::putString(QString key, QString value) {
  return put(std::move(key), value.toStdString());
}

QCoro::Task<bool> SettingsStore::erase(QString key) {
  // An absent key is no error here, and the backend is still asked to remove it.
  values_.erase(key);
  co_return backend_->removeMember(prefixed(key));
}

}  // namespace skyquill
