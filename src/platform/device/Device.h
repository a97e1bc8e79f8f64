// Device: what the game asks of the machine it runs on — its folders, identity,
// memory, language, screen and the system's link opener. Static services, main
// thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Device {
public:
  // The persistent data folder: $XDG_DATA_HOME/tambrel, else
  // ~/.local/share/tambrel, unless set
  // (--data-dir). Created on first use; returned without a trailing "/".
  static std::string DataPath();
  static void SetDataPath(std::string path); // empty returns to the default

  // The temporary cache folder: $XDG_CACHE_HOME/tambrel, else ~/.cache/tambrel,
  // unless set.
  static std::string CachePath();
  static void SetCachePath(std::string path); // empty returns to the default

  // The operator's settings folder: $XDG_CONFIG_HOME/tambrel, else
  // ~/.config/tambrel. Never created: the game only reads from it.
  static std::string ConfigPath();

  // 32 lower-case hex digits, made once and kept in the data folder.
  static std::string DeviceUniqueIdentifier();
  static std::string DeviceName();

  // Physical memory in MB from /proc/meminfo, unless set.
  static int SystemMemorySize();
  static void SetSystemMemorySize(int megabytes); // 0 returns to /proc/meminfo

  // The device language as an English name ("English", "Vietnamese", "Chinese
  // (Simplified)", …) from LC_ALL, LC_MESSAGES or LANG; "Unknown" for a
  // language the game has no name for.
  static std::string SystemLanguage();
  static void
  SetSystemLanguage(std::string name); // empty returns to the locale
  static std::string LanguageFromLocale(std::string_view locale);

  // Window size in pixels, kept here by the window (720×1280 until it says
  // otherwise).
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);

  // Opens a web or mail link in the user's programs. Headless runs and
  // recording tests only log "OpenURL: <url>" and keep the address in
  // OpenedURLs. Returns false for a refused address.
  static bool OpenURL(const std::string &url);
  // A desktop computer (a keyboard, a window that may go full screen); false on
  // a phone.
  static bool IsDesktop();
  static void SetHeadless(bool headless);
  static bool IsHeadless();
  static void SetRecordOpenURL(bool record);
  static const std::vector<std::string> &OpenedURLs();

  // True when path (relative paths count from the working folder, as file calls
  // read them) lies strictly below base once "..", "." and symbolic links are
  // resolved.
  static bool IsInside(const std::string &base, const std::string &path);
};

} // namespace platform
