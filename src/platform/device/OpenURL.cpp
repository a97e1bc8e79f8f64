// OpenURL: hands a link to xdg-open as one argument (never through a shell);
// headless runs and recording tests only log it.
#include "platform/device/Device.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace platform {

namespace {

struct OpenURLState {
  bool headless = false;
  bool record = false;
  std::vector<std::string> opened;
};

OpenURLState &state() {
  static OpenURLState s;
  return s;
}

// A mail link names its recipients and may carry a subject and a body; any
// other field (attach, cc, a header of its own) is something a mail client
// might act on that the game never meant to send.
bool isPlainMailLink(const std::string &url) {
  const size_t query = url.find('?');
  const std::string recipients = url.substr(7, query - 7);
  if (recipients.empty() || recipients.find('@') == std::string::npos)
    return false;
  if (query == std::string::npos)
    return true;
  size_t start = query + 1;
  while (start <= url.size()) {
    const size_t end = std::min(url.find('&', start), url.size());
    const std::string field = url.substr(start, end - start);
    std::string name;
    for (char c : field.substr(0, field.find('=')))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "subject" && name != "body")
      return false;
    start = end + 1;
  }
  return true;
}

// Links come from settings and from the house-ad server; only web pages and
// mail are opened, so a served address can never make the desktop run a local
// file or a program.
bool isOpenable(const std::string &url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F)
      return false;
  std::string scheme;
  for (char c : url.substr(0, url.find(':')))
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (url.find(':') == std::string::npos)
    return false;
  if (scheme == "mailto")
    return isPlainMailLink(url);
  return (scheme == "http" || scheme == "https") &&
         url.compare(scheme.size(), 3, "://") == 0 &&
         url.size() > scheme.size() + 3;
}

// Double fork, so the opener is never left as a zombie of the game; a
// close-on-exec pipe tells whether xdg-open could be started at all.
bool launch(const std::string &url) {
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0)
    return false;
  char program[] = "xdg-open";
  std::string argument = url;
  char *argv[] = {program, argument.data(), nullptr};

  const pid_t child = fork();
  if (child < 0) {
    close(status[0]);
    close(status[1]);
    return false;
  }
  if (child == 0) {
    close(status[0]);
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      execvp(program, argv);
      const int error = errno;
      [[maybe_unused]] ssize_t written =
          write(status[1], &error, sizeof(error));
      _exit(127);
    }
    if (grandchild < 0) {
      const int error = errno;
      [[maybe_unused]] ssize_t written =
          write(status[1], &error, sizeof(error));
    }
    _exit(0);
  }
  close(status[1]);
  int error = 0;
  ssize_t got;
  do
    got = read(status[0], &error, sizeof(error));
  while (got < 0 && errno == EINTR);
  close(status[0]);
  int childStatus = 0;
  while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
  }
  return got == 0;
}

} // namespace

bool Device::OpenURL(const std::string &url) {
  OpenURLState &s = state();
  if (!isOpenable(url)) {
    Log::Write("OpenURL refused: " + url);
    return false;
  }
  if (s.headless || s.record) {
    Log::Write("OpenURL: " + url);
    s.opened.push_back(url);
    return true;
  }
  if (!launch(url)) {
    Log::Write("OpenURL failed: " + url);
    return false;
  }
  return true;
}

void Device::SetHeadless(bool headless) { state().headless = headless; }

bool Device::IsHeadless() { return state().headless; }

void Device::SetRecordOpenURL(bool record) { state().record = record; }

const std::vector<std::string> &Device::OpenedURLs() { return state().opened; }

} // namespace platform
