/*
 * Gives a test step an identity without root's rights, forking only when the process has them. The
 * child sends the body's string back through a pipe, and its exit status tells the parent whether
 * that string counts. Anything else the body changes in memory stays in the child.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tests::support {

std::optional<std::string> AsUserOtherThanRoot(const std::function<std::string()>& body, uid_t* uid, gid_t* gid) {
  if (::geteuid() != 0) {
    if (uid) *uid = ::geteuid();
    if (gid) *gid = ::getegid();
    return body ? body() : "";
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) return std::nullopt;
  if (uid) *uid = nobody->pw_uid;
  if (gid) *gid = nobody->pw_gid;
  if (!body) return "";
  int report[2];
  if (::pipe(report) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    // The user goes last: after setuid the process may no longer change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(1);
    const std::string result = body();
    const bool sent = ::write(report[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  std::string result;
  char buffer[4096];
  // Drained before waitpid, since a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace tests::support
