#pragma once

#include <windows.h>

// One program per user: two would each write their own copy of the settings
// and the placement over the other's. The first start owns a named mutex,
// "Local\Skyquill-" and the user's SID; a later start finds the main window
// by its window class and asks it, with a registered message, to come to
// the front.

class InstanceLock {
 public:
  // Owns the name when no other start of this user's does.
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False for a later start. A lock that cannot be made at all lets this
  // start run too.
  bool IsFirst() const { return first_; }

 private:
  HANDLE mutex_ = nullptr;
  bool first_ = true;
};

// The message on which the main window comes to the front.
UINT ComeToFrontMessage();

// Asks the running start's main window to come to the front, waiting up to
// `waitMs` for it to be created (both may have started at once). False when
// no such window appeared.
bool AskRunningWindowToComeToFront(DWORD waitMs);
