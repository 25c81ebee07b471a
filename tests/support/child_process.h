#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace skyquill::testing {

// A child started from the test's own program, its standard output on a
// pipe: the kill harnesses start one, read what it announces and kill it.
struct ChildProcess {
  pid_t pid = -1;
  int output = -1;  // read end of the child's stdout
};

// Starts self with the arguments (a null one ends them early); ends the test
// run when it cannot.
inline ChildProcess startChild(const char* self, std::initializer_list<const char*> arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> childArgs{const_cast<char*>(self)};
  for (const char* argument : arguments) {
    if (argument == nullptr) break;
    childArgs.push_back(const_cast<char*>(argument));
  }
  childArgs.push_back(nullptr);
  ChildProcess child;
  if (posix_spawn(&child.pid, self, &actions, nullptr, childArgs.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  child.output = pipeEnds[0];
  return child;
}

}  // namespace skyquill::testing
