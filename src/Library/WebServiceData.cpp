// WebService: the query builder, the cached data state and the device country and language codes.
#include "Library/WebService.h"

#include "Library/libFile.h"
#include "platform/device/Device.h"

namespace Library {

using platform::JSONNode;

// Builds the text of a query pair by pair, keeps the server's data state in memory with a copy on
// disk, and turns the device's language name into country and language codes. A data state fetch
// runs its query through requestToServer; an object under "data" in the reply replaces
// _dataStateApp and is saved. getDataState then reads from memory without touching the file, while
// setDataState and saveDataState change memory first and then write the whole state out.
bool WebService::QueryString::Add(const std::string& key, const std::string& text)
{
    if (key.empty() || Has(key))
        return false;
    // The mode is read at each Add, so changing method halfway affects later pairs and leaves
    // earlier ones as they were.
    query_string.emplace_back(key, method == Method::GET ? encodeUrl(text) : encodePost(text));
    return true;
}

bool WebService::QueryString::Add(const std::string& key, const char* text)
{
    // Building a std::string from a null pointer is undefined, so null stops here.
    if (!text)
        return false;
    // The explicit std::string selects the text overload; passing the bare pointer would call this
    // one again without end.
    return Add(key, std::string(text));
}

bool WebService::QueryString::Add(const std::string& key, const JSONNode& value)
{
    if (value.IsNone())
        return false;
    return Add(key, value.ToString());
}

bool WebService::QueryString::Has(const std::string& key) const
{
    for (const auto& [k, v] : query_string)
        if (k == key)
            return true;
    return false;
}

std::string WebService::QueryString::Get() const
{
    std::string text;
    bool first = true;
    for (const auto& [key, value] : query_string) {
        text += (first ? "" : "&") + key + "=" + value;
        first = false;
    }
    return text;
}

void WebService::requestDataStateFromServer(const JSONNode& dataStrings,
                                            std::function<void(bool, const JSONNode&)> onComplete,
                                            double timeoutSeconds, double timeChangeHostSeconds)
{
    // A call turned away here returns without calling onComplete.
    if (isGetDataStateSuccess || isGetDataState)
        return;
    isGetDataState = true;
    QueryString query(Method::GET);
    // Added first, so an "action" key in dataStrings is refused as a repeat and cannot replace
    // this one.
    query.Add("action", "get_data_state");
    for (const std::string& key : dataStrings.Keys()) {
        JSONNode value = dataStrings.Get(key);
        // Passing the node itself would add its JSON text, in which a string carries quotes.
        if (!value.IsNone())
            query.Add(key, value.Value());
    }
    requestToServer(
        query.Get(), Method::GET,
        [onComplete = std::move(onComplete)](const ResultNetwork& result) {
            // Cleared before the outcome is looked at, so after a failure even onComplete may
            // start a new fetch.
            isGetDataState = false;
            JSONNode state = result.data.IsNone() ? JSONNode() : result.data.Get("data");
            if (state.IsObject()) {
                isGetDataStateSuccess = true;
                _dataStateApp = state;
                // The result of the save is not checked: onComplete hears true once the state is
                // in memory, even if the write failed.
                libFile::SaveFileJson(fileSaveData, _dataStateApp);
                if (onComplete)
                    onComplete(true, _dataStateApp);
            } else if (onComplete) {
                // On failure the caller gets the state held before the fetch, unchanged.
                onComplete(false, _dataStateApp);
            }
        },
        {}, {}, timeoutSeconds, timeChangeHostSeconds, "", false, false);
}

JSONNode WebService::getDataState(const std::string& key)
{
    if (!_dataStateApp.IsObject() || !_dataStateApp.HasKey(key))
        return {};
    return _dataStateApp.Get(key);
}

void WebService::setDataState(const std::string& key, const JSONNode& value)
{
    if (!_dataStateApp.IsObject())
        _dataStateApp = JSONNode::NewObject();
    _dataStateApp.Set(key, value);
    // Each call rewrites the whole file; saveDataState stores many changes with one write.
    libFile::SaveFileJson(fileSaveData, _dataStateApp);
}

void WebService::saveDataState(const JSONNode& data)
{
    if (!data.IsObject())
        return;
    // Replaces the state rather than merging: keys absent from data are gone.
    _dataStateApp = data;
    libFile::SaveFileJson(fileSaveData, _dataStateApp);
}

// Has the same keys as LANGUAGE_CODES; a language added to one belongs in the other too.
const std::map<std::string, std::string> WebService::COUTRY_CODES = {
    {"Afrikaans", "ZA"},
    {"Arabic", "SA"},
    {"Basque", "ES"},
    {"Belarusian", "BY"},
    {"Bulgarian", "BG"},
    {"Catalan", "ES"},
    {"Chinese", "CN"},
    {"Czech", "CZ"},
    {"Danish", "DK"},
    {"Dutch", "BE"},
    {"English", "US"},
    {"Estonian", "EE"},
    {"Faroese", "FO"},
    {"Finnish", "FI"},
    {"French", "FR"},
    {"German", "DE"},
    {"Greek", "GR"},
    {"Hebrew", "IL"},
    {"Hungarian", "HU"},
    {"Icelandic", "IS"},
    {"Indonesian", "ID"},
    {"Italian", "IT"},
    {"Japanese", "JP"},
    {"Korean", "KR"},
    {"Latvian", "LV"},
    {"Lithuanian", "LT"},
    {"Norwegian", "NO"},
    {"Polish", "PL"},
    {"Portuguese", "PT"},
    {"Romanian", "RO"},
    {"Russian", "RU"},
    {"Serbo-Croatian", "SP"},
    {"Slovak", "SK"},
    {"Slovenian", "SI"},
    {"Spanish", "ES"},
    {"Swedish", "SE"},
    {"Thai", "TH"},
    {"Turkish", "TR"},
    {"Ukrainian", "UA"},
    {"Vietnamese", "VN"},
    {"Chinese (Simplified)", "CN"},
    {"Chinese (Traditional)", "CN"},
    {"Unknown", "US"},
};

// All three Chinese names give "zh", so the code does not tell the scripts apart.
const std::map<std::string, std::string> WebService::LANGUAGE_CODES = {
    {"Afrikaans", "af"},
    {"Arabic", "ar"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bulgarian", "bg"},
    {"Catalan", "ca"},
    {"Chinese", "zh"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "ee"},
    {"Faroese", "fo"},
    {"Finnish", "fi"},
    {"French", "fr"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "he"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "ja"},
    {"Korean", "ko"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Norwegian", "nb"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"Serbo-Croatian", "sr"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Spanish", "es"},
    {"Swedish", "sv"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
    {"Chinese (Simplified)", "zh"},
    {"Chinese (Traditional)", "zh"},
    {"Unknown", "en"},
};

// The country is inferred from the language, not the location: a device set to Spanish gives "ES"
// wherever it is.
std::string WebService::GetCountryCode()
{
    auto found = COUTRY_CODES.find(platform::Device::SystemLanguage());
    return found == COUTRY_CODES.end() ? "US" : found->second;
}

std::string WebService::GetLanguageCode()
{
    auto found = LANGUAGE_CODES.find(platform::Device::SystemLanguage());
    // A name outside the table gets the same code as "Unknown".
    return found == LANGUAGE_CODES.end() ? "en" : found->second;
}

} // namespace Library
