// Resources: reads named text files from the assets folder that ShippedFiles
// finds, refusing any name that would reach outside it.
#include "platform/device/Resources.h"

#include "platform/device/Device.h"
#include "platform/device/ShippedFiles.h"
#include "platform/file/WholeFile.h"

#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string &assetsOverride() {
  static std::string path;
  return path;
}

// A resource name is a relative path of plain parts: no root, no "..", no empty
// name.
bool isSafeName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos ||
      name.front() == '/')
    return false;
  for (const auto &part : fs::path(name))
    if (part == "..")
      return false;
  return true;
}

} // namespace

std::string Resources::AssetsPath() {
  if (!assetsOverride().empty())
    return assetsOverride();
  // Looked up each time (a stat call a place), so an install that gains its
  // assets is seen at once.
  const std::string found = ShippedFiles::FindAssets();
  std::error_code error;
  if (!found.empty())
    return fs::weakly_canonical(found, error).string();
  return (fs::path(ShippedFiles::Places().back().folder) / "assets").string();
}

void Resources::SetAssetsPath(std::string path) {
  assetsOverride() = std::move(path);
}

std::optional<std::string> Resources::Find(std::string_view name) {
  if (!isSafeName(name))
    return std::nullopt;
  const std::string root = AssetsPath();
  for (const char *extension : {"", ".json", ".txt"}) {
    const std::string path = (fs::path(root) / name).string() + extension;
    std::error_code error;
    // A symbolic link inside assets/ must not lead out of it either.
    if (fs::is_regular_file(path, error) && Device::IsInside(root, path))
      return path;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  const std::optional<std::string> path = Find(name);
  if (!path)
    return std::nullopt;
  // The shipped texts (catalogues, languages) are a few megabytes at most.
  constexpr std::size_t MaxTextBytes = 64 * 1024 * 1024;
  std::string text;
  if (!ReadWholeFile(*path, MaxTextBytes, text).ok())
    return std::nullopt;
  return text;
}

} // namespace platform
