#pragma once

#include <filesystem>
#include <optional>

// One program per settings folder: two would each write their own copy of
// the settings and the placement over the other's. The first start holds a
// lock on "instance.lock" in the settings folder (flock, which the system
// drops when the process ends, however it ends) and listens on an abstract
// unix socket named after the user and that file; a later start finds the
// lock taken, connects there, and the first brings its window to the front.

struct FirstInstance {
  int lock = -1;      // held for the process's life
  int listener = -1;  // to watch for later starts; -1 when none could listen
};

// The first start, or nullopt for a later one, which has asked the first to
// come to the front (or said why it could not). A lock that cannot be taken
// at all (no folder, something else at its name) lets this start run too.
std::optional<FirstInstance> StartAsFirstInstance(const std::filesystem::path& folder);

// Takes the later starts waiting on the listener; true when one of the
// user's own asked for the window to come to the front.
bool TakeFrontRequests(int listener);
