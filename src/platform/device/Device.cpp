// Device on Linux desktops: XDG folders, a kept device identifier,
// /proc/meminfo and the screen size the window reports. The locale and link
// opener live in DeviceLanguage.cpp and OpenURL.cpp.
#include "platform/device/Device.h"

#include "platform/core/Log.h"
#include "platform/file/WholeFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Both paths start empty, and an empty path means "work out the default on the next request". The
// two ready flags record that creating the folder was already attempted for the current path, so
// each setter must clear its flag when the path changes.
struct DeviceState {
  std::string dataPath;
  std::string cachePath;
  bool dataReady = false;
  bool cacheReady = false;
  std::string identifier;
  int memory = 0;
  int screenWidth = 720;
  int screenHeight = 1280;
};

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds it ready.
DeviceState &state() {
  static DeviceState s;
  return s;
}

// An empty HOME counts as unset. The password entry comes next, and the working folder is the last
// resort, so the result is never an empty string for that reason.
std::string homeFolder() {
  if (const char *home = std::getenv("HOME"); home && *home)
    return home;
  if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir)
    return entry->pw_dir;
  return ".";
}

// XDG asks that a relative value be ignored, as if the variable were unset.
std::string xdgFolder(const char *variable, const char *fallbackBelowHome) {
  // Testing for a leading "/" also rejects an empty value. With XDG_DATA_HOME=/srv/data the result
  // is /srv/data/tambrel; with "data" or nothing it becomes .local/share/tambrel below the home
  // folder.
  if (const char *value = std::getenv(variable); value && value[0] == '/')
    return (fs::path(value) / "tambrel").string();
  return (fs::path(homeFolder()) / fallbackBelowHome / "tambrel").string();
}

std::string withoutTrailingSlash(std::string path) {
  // Stopping at one character keeps the root "/" intact: "/srv/data//" becomes "/srv/data". Empty
  // text passes through unchanged, which the path setters rely on to return to the default.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

void ensureFolder(const std::string &path) {
  std::error_code error;
  // The error_code form reports failure instead of throwing, and a folder that already exists is
  // not an error.
  fs::create_directories(path, error);
  if (error)
    Log::Write("Cannot create the folder " + path + ": " + error.message());
}

bool isIdentifier(const std::string &text) {
  // Exactly what newIdentifier produces is accepted, so a truncated, edited or upper-case kept
  // value is replaced by a new one.
  if (text.size() != 32)
    return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)) ||
        std::isupper(static_cast<unsigned char>(c)))
      return false;
  return true;
}

std::string newIdentifier() {
  std::random_device random;
  std::string id;
  static const char *hex = "0123456789abcdef";
  // Each draw supplies eight hex digits, lowest four bits first, so four draws fill the 32: a draw
  // of 0x1234abcd appends "dcba4321".
  while (id.size() < 32) {
    unsigned int bits = random();
    for (int i = 0; i < 8 && id.size() < 32; ++i, bits >>= 4)
      id += hex[bits & 0x0F];
  }
  return id;
}

int readMemoryMegabytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  std::string unit;
  // Each pass reads a word, a number and a word, as in "MemTotal: 16384000 kB", which gives 16000.
  // The loop ends at the first text that does not fit this pattern, and the system's page counts
  // are used instead.
  while (meminfo >> key >> kilobytes >> unit)
    if (key == "MemTotal:")
      return static_cast<int>(kilobytes / 1024);
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 when it cannot tell. Widening before the multiplication keeps the byte
  // count from overflowing where long has 32 bits; 4096000 pages of 4096 bytes give 16000.
  if (pages > 0 && pageSize > 0)
    return static_cast<int>(static_cast<long long>(pages) * pageSize /
                            (1024 * 1024));
  return 0;
}

} // namespace

std::string Device::DataPath() {
  DeviceState &s = state();
  if (s.dataPath.empty())
    s.dataPath = xdgFolder("XDG_DATA_HOME", ".local/share");
  // The flag is set even when creation failed, so a bad folder is tried and logged once per path,
  // not on every call. The path is returned either way.
  if (!s.dataReady) {
    ensureFolder(s.dataPath);
    s.dataReady = true;
  }
  return s.dataPath;
}

void Device::SetDataPath(std::string path) {
  DeviceState &s = state();
  s.dataPath = withoutTrailingSlash(std::move(path));
  s.dataReady = false;
  // The identifier belongs to the folder it is kept in.
  s.identifier.clear();
}

std::string Device::CachePath() {
  DeviceState &s = state();
  if (s.cachePath.empty())
    s.cachePath = xdgFolder("XDG_CACHE_HOME", ".cache");
  if (!s.cacheReady) {
    ensureFolder(s.cachePath);
    s.cacheReady = true;
  }
  return s.cachePath;
}

std::string Device::ConfigPath() {
  // Worked out afresh on each call, unlike the data and cache folders, and with no setter to
  // override it.
  return xdgFolder("XDG_CONFIG_HOME", ".config");
}

void Device::SetCachePath(std::string path) {
  DeviceState &s = state();
  s.cachePath = withoutTrailingSlash(std::move(path));
  s.cacheReady = false;
}

std::string Device::DeviceUniqueIdentifier() {
  DeviceState &s = state();
  if (!s.identifier.empty())
    return s.identifier;

  const std::string file = (fs::path(DataPath()) / "deviceid").string();
  std::string kept;
  const FileRead read = ReadWholeFile(file, 4096, kept);
  while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back())))
    kept.pop_back();
  kept.erase(0, kept.find_first_not_of(" \t\r\n"));
  if (read.ok() && isIdentifier(kept)) {
    s.identifier = kept;
    return s.identifier;
  }

  s.identifier = newIdentifier();
  // A file that is there but cannot be read may still hold the player's
  // identity (a disk error, a permission gone wrong): it is left as it is and
  // this run goes on under an identifier of its own.
  if (read.status != FileReadStatus::Missing && !read.ok()) {
    Log::Write("Cannot read the device identifier in " + file + " (" +
               read.reason + "); it is left as it is for this run");
    return s.identifier;
  }
  if (!WriteWholeFile(file, s.identifier + "\n"))
    // The identifier still holds for this run; the next one will try to keep
    // it again.
    Log::Write("Cannot keep the device identifier in " + file);
  return s.identifier;
}

std::string Device::DeviceName() {
  char name[256] = {};
  // Passing one byte less than the zeroed buffer holds keeps the last byte zero, so the name is
  // terminated even if gethostname cuts it short.
  if (gethostname(name, sizeof(name) - 1) == 0 && name[0])
    return name;
  return "Linux";
}

int Device::SystemMemorySize() {
  DeviceState &s = state();
  // Zero or less means "not known yet", so SetSystemMemorySize(0) causes a new reading here, and a
  // reading that yielded 0 is tried again next time.
  if (s.memory <= 0)
    s.memory = readMemoryMegabytes();
  return s.memory;
}

void Device::SetSystemMemorySize(int megabytes) { state().memory = megabytes; }

bool Device::IsDesktop() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
  return false;
#else
  return true;
#endif
}

int Device::ScreenWidth() { return state().screenWidth; }

int Device::ScreenHeight() { return state().screenHeight; }

void Device::SetScreenSize(int width, int height) {
  // One bad dimension rejects the pair, so width and height always come from the same report and
  // stay positive.
  if (width <= 0 || height <= 0)
    return;
  state().screenWidth = width;
  state().screenHeight = height;
}

bool Device::IsInside(const std::string &base, const std::string &path) {
  if (base.empty() || path.empty() || path.find('\0') != std::string::npos)
    return false;
  std::error_code error;
  const fs::path root = fs::weakly_canonical(fs::absolute(base, error), error);
  if (error)
    return false;
  const fs::path target =
      fs::weakly_canonical(fs::absolute(path, error), error);
  if (error)
    return false;

  auto rootPart = root.begin();
  auto targetPart = target.begin();
  for (; rootPart != root.end(); ++rootPart, ++targetPart) {
    // A trailing "/" on the base leaves an empty last part that matches
    // anything.
    if (rootPart->empty())
      continue;
    if (targetPart == target.end() || *rootPart != *targetPart)
      return false;
  }
  for (; targetPart != target.end(); ++targetPart)
    if (!targetPart->empty())
      return true;
  return false;
}

} // namespace platform
