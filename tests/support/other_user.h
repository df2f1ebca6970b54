// tests/support/other_user.h — running a test step as a user whom permission checks bind.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace tests::support {

// Runs `body` as a user other than root: in a child process switched to "nobody" when the test runs as
// root, else directly. What `body` returns comes back; nothing when no such user is to be had (or the
// child could not switch). With no `body`, only says whether such a user exists. `uid` and `gid`, when
// given, receive that user's identity.
std::optional<std::string> AsUserOtherThanRoot(const std::function<std::string()>& body, uid_t* uid = nullptr,
                                               gid_t* gid = nullptr);

}  // namespace tests::support
