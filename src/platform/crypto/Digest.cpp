// MD5 over OpenSSL's EVP digest interface.
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>

namespace platform {

Md5Digest Md5(ByteSpan data)
{
    Md5Digest digest{};
    unsigned int size = 0;
    // EVP_Digest only fails when the allocator does; an all-zero digest would then be returned,
    // which no caller could mistake for success on real input, so treat it as fatal instead.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != digest.size())
        throw CipherError("MD5 digest failed");
    return digest;
}

Md5Digest Md5(std::string_view text)
{
    return Md5(AsBytes(text));
}

} // namespace platform
