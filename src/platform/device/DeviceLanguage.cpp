// Device language: the POSIX locale turned into the English language names the
// game's country and language tables are keyed by.
#include "platform/device/Device.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace platform {

namespace {

// Empty means no override; SystemLanguage then consults the environment.
std::string &languageOverride() {
  static std::string name;
  return name;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
  // above 127 become where char is signed.
  for (char &c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ISO 639 codes to the names the game knows; old codes (iw, in) still appear on
// some systems. Croatian, Serbian and Bosnian share one name, as the game's
// tables group them.
const std::unordered_map<std::string, std::string> &languageNames() {
  // Keys are lower case, so a code must go through lower before it is looked up.
  static const std::unordered_map<std::string, std::string> names = {
      {"af", "Afrikaans"},      {"ar", "Arabic"},
      {"eu", "Basque"},         {"be", "Belarusian"},
      {"bg", "Bulgarian"},      {"ca", "Catalan"},
      {"zh", "Chinese"},        {"cs", "Czech"},
      {"da", "Danish"},         {"nl", "Dutch"},
      {"en", "English"},        {"et", "Estonian"},
      {"fo", "Faroese"},        {"fi", "Finnish"},
      {"fr", "French"},         {"de", "German"},
      {"el", "Greek"},          {"he", "Hebrew"},
      {"iw", "Hebrew"},         {"hu", "Hungarian"},
      {"is", "Icelandic"},      {"id", "Indonesian"},
      {"in", "Indonesian"},     {"it", "Italian"},
      {"ja", "Japanese"},       {"ko", "Korean"},
      {"lv", "Latvian"},        {"lt", "Lithuanian"},
      {"nb", "Norwegian"},      {"nn", "Norwegian"},
      {"no", "Norwegian"},      {"pl", "Polish"},
      {"pt", "Portuguese"},     {"ro", "Romanian"},
      {"ru", "Russian"},        {"sr", "Serbo-Croatian"},
      {"hr", "Serbo-Croatian"}, {"bs", "Serbo-Croatian"},
      {"sh", "Serbo-Croatian"}, {"sk", "Slovak"},
      {"sl", "Slovenian"},      {"es", "Spanish"},
      {"sv", "Swedish"},        {"th", "Thai"},
      {"tr", "Turkish"},        {"uk", "Ukrainian"},
      {"vi", "Vietnamese"},
  };
  return names;
}

} // namespace

std::string Device::LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string_view withoutModifier = locale.substr(0, locale.find('@'));
  // A missing "@" or "." makes find return npos, and substr then keeps the whole text.
  // "sr_RS.UTF-8@latin" leaves the name "sr_RS" and the modifier "latin".
  const std::string_view name =
      withoutModifier.substr(0, withoutModifier.find('.'));
  // The test for npos is needed because npos + 1 wraps to 0, which would turn the whole locale
  // into its own modifier. The territory below is guarded for the same reason.
  const std::string modifier = locale.find('@') == std::string_view::npos
                                   ? ""
                                   : lower(locale.substr(locale.find('@') + 1));
  // "C.UTF-8" also lands here, since its codeset is already cut off. The comparison is
  // case-sensitive and comes before any lowering.
  if (name.empty() || name == "C" || name == "POSIX")
    return "English";

  // Both "pt_BR" and "pt-BR" split into "pt" and "br"; a bare "pt" has an empty territory.
  const size_t separator = name.find_first_of("_-");
  const std::string language = lower(name.substr(0, separator));
  const std::string territory = separator == std::string_view::npos
                                    ? ""
                                    : lower(name.substr(separator + 1));

  // Chinese is the one language where territory or script changes the name. The traditional cases
  // are tested first, so they win when the two disagree: "zh_CN@hant" is Traditional. "zh_SG" is
  // Simplified, and a bare "zh" stays "Chinese".
  if (language == "zh") {
    if (territory == "tw" || territory == "hk" || territory == "mo" ||
        territory == "hant" || modifier == "hant")
      return "Chinese (Traditional)";
    if (territory == "cn" || territory == "sg" || territory == "hans" ||
        modifier == "hans")
      return "Chinese (Simplified)";
    return "Chinese";
  }
  const auto found = languageNames().find(language);
  // The territory plays no part here: "de_AT" and "de_DE" both give "German".
  return found == languageNames().end() ? "Unknown" : found->second;
}

std::string Device::SystemLanguage() {
  // An override is returned exactly as it was set, without passing through LanguageFromLocale, so
  // it must already be an English name such as "Vietnamese" and not a code such as "vi".
  if (!languageOverride().empty())
    return languageOverride();
  // The POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char *value = std::getenv(variable); value && *value)
      return LanguageFromLocale(value);
  // Reached only when all three variables are unset or empty. A variable that holds an unlisted
  // code has already returned "Unknown" above, without trying the next one.
  return "English";
}

void Device::SetSystemLanguage(std::string name) {
  languageOverride() = std::move(name);
}

} // namespace platform
