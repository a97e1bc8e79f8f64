// MD5 over OpenSSL's EVP digest interface, and HMAC-SHA256.
#include "platform/crypto/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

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

std::string HmacSha256Hex(std::string_view key, std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool Md5File(const std::string& path, Md5Digest& out)
{
    // Opened without blocking and digested only when it is a regular file: a pipe or a device under
    // a song's name would otherwise hold the reader for ever or feed it without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "rb"), std::fclose);
    if (!file) {
        ::close(fd);
        return false;
    }
    return Md5Reads(
        [&file](uint8_t* into, size_t most) -> long long {
            const size_t got = std::fread(into, 1, most, file.get());
            return got == 0 && std::ferror(file.get()) ? -1 : static_cast<long long>(got);
        },
        out);
}

bool Md5Reads(const std::function<long long(uint8_t* into, size_t most)>& read, Md5Digest& out)
{
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        throw CipherError("MD5 digest failed");
    std::vector<uint8_t> block(1 << 20);
    long long got = 0;
    while ((got = read(block.data(), block.size())) > 0)
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(got)) != 1)
            throw CipherError("MD5 digest failed");
    if (got < 0)
        return false;
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), out.data(), &size) != 1 || size != out.size())
        throw CipherError("MD5 digest failed");
    return true;
}

} // namespace platform
