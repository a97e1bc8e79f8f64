// Resources: the text files shipped in assets/ (catalogue snapshots, language
// tables), read by name as "Data/data" or "Language/en".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Resources {
public:
  // The file's whole text; tries the name as given, then with ".json" and
  // ".txt". nullopt when absent, unreadable or when the name would leave the
  // assets folder.
  static std::optional<std::string> LoadText(std::string_view name);
  // The file a resource name stands for, by the same rules.
  static std::optional<std::string> Find(std::string_view name);

  // The first assets/ folder of ShippedFiles::Places, unless set.
  static std::string AssetsPath();
  static void SetAssetsPath(std::string path); // empty returns to the search of ShippedFiles
};

} // namespace platform
