// encrypt, decrypt and md5: the game's local file cipher and its file-name digest by hand.
#include "Library/Crypto.h"
#include "Library/Md5.h"
#include "tools/tool/Commands.h"

#include <iostream>
#include <stdexcept>

namespace tool {
namespace {

int transform(Options& options, bool encrypt)
{
    std::optional<std::string> in = options.Value("--in");
    std::optional<std::string> out = options.Value("--out");
    std::optional<std::string> key = options.Value("--key"); // empty means the configured key
    options.Done();
    if (!in)
        throw UsageError("missing --in FILE");
    if (!out)
        throw UsageError("missing --out FILE");
    std::vector<uint8_t> bytes = ReadFileBytes(*in);
    std::optional<Library::Bytes> result = encrypt
                                               ? Library::Crypto::EncryptFromBytes(bytes, key.value_or(""))
                                               : Library::Crypto::DecryptToBytes(bytes, key.value_or(""));
    // The cipher has already logged "Error: ..." with its reason.
    if (!result)
        throw std::runtime_error(std::string(encrypt ? "cannot encrypt '" : "cannot decrypt '") + *in + "'");
    WriteFileBytes(*out, *result);
    platform::JSONNode report = platform::JSONNode::NewObject();
    report.Add("In", platform::JSONNode(*in));
    report.Add("Out", platform::JSONNode(*out));
    report.Add("Bytes", platform::JSONNode((long long)result->size()));
    PrintJson(report);
    return 0;
}

} // namespace

int Encrypt(Options& options)
{
    return transform(options, true);
}

int Decrypt(Options& options)
{
    return transform(options, false);
}

int Md5(Options& options)
{
    std::string text = options.Positional("TEXT");
    options.Done();
    // The digest alone, so that scripts can name files with it directly.
    std::cout << Library::Md5::Hash(text) << '\n';
    return 0;
}

} // namespace tool
