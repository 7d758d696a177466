/*
 * Keeps a table of named jobs and re-executes the running binary with FENNICK_TEST_CHILD set, so
 * the new process can look its job up in its own copy of the table.
 */
#include "support/test_child.h"

#include <QMap>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
QMap<QByteArray, TestChildFn>& Children() {
  // Built on first use, so a static initialiser in another file can register before this file's
  // own statics are set up.
  static QMap<QByteArray, TestChildFn> children;
  return children;
}
}  // namespace

bool RegisterTestChild(const char* name, TestChildFn fn) {
  Children().insert(QByteArray(name), fn);
  return true;
}

int RunTestChild(const char* name) {
  const TestChildFn fn = Children().value(QByteArray(name), nullptr);
  return fn ? fn() : 127;
}

pid_t StartTestChild(const char* name, const QList<QPair<QByteArray, QByteArray>>& env) {
  std::vector<std::string> vars;
  QList<QByteArray> set{"FENNICK_TEST_CHILD"};
  for (const auto& [k, v] : env) set << k;
  for (char** e = environ; *e; ++e) {
    const QByteArray var(*e);
    // An inherited variable that is set again below is dropped, so its old value cannot compete
    // with the new one.
    if (!set.contains(var.left(var.indexOf('=')))) vars.emplace_back(*e);
  }
  vars.push_back(std::string("FENNICK_TEST_CHILD=") + name);
  for (const auto& [k, v] : env) vars.push_back((k + '=' + v).toStdString());
  std::vector<char*> envp;
  // These pointers reach into vars, which must not grow or change from here on.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (const int devNull = ::open("/dev/null", O_WRONLY); devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  return pid;
}

int WaitTestChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // This is the raw status: an exit code of 127 arrives as 32512 (127 * 256), so read it with
  // WIFEXITED and WEXITSTATUS.
  return status;
}
