// AES-256-CBC over OpenSSL's EVP interface.
#include "platform/crypto/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>

#include <memory>

namespace platform {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// OpenSSL keeps its reasons on a per-thread queue; take the latest one and clear the rest, so an
// old failure never leaks into a later message.
[[noreturn]] void fail(const char* what)
{
    unsigned long code = ERR_peek_last_error();
    std::string message = what;
    if (code != 0) {
        const char* reason = ERR_reason_error_string(code);
        if (reason)
            message += std::string(": ") + reason;
    }
    ERR_clear_error();
    throw CipherError(message);
}

// Checked by hand because the EVP calls take bare pointers and would read past the end of a short
// key or IV.
void checkSizes(ByteSpan key, ByteSpan iv)
{
    if (key.size() != AesKeySize)
        throw CipherError("Specified key is not a valid size for this algorithm (AES-256 needs " +
                          std::to_string(AesKeySize) + " bytes, got " + std::to_string(key.size()) + ")");
    if (iv.size() != AesBlockSize)
        throw CipherError("Specified initialization vector (IV) does not match the block size (needs " +
                          std::to_string(AesBlockSize) + " bytes, got " + std::to_string(iv.size()) + ")");
}

ByteVector run(bool encrypt, ByteSpan in, ByteSpan key, ByteSpan iv)
{
    checkSizes(key, iv);
    // Only decryption needs whole blocks; encryption pads any length.
    if (!encrypt && in.size() % AesBlockSize != 0)
        throw CipherError("The input data is not a complete block (length " + std::to_string(in.size()) +
                          " is not a multiple of 16)");
    // Drops errors left by earlier OpenSSL calls on this thread, so fail reports this run's own.
    ERR_clear_error();
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        fail("Cipher context could not be created");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        fail("Cipher could not be initialised");
    // One spare block covers the padding: 20 bytes encrypt to 32, within the 36 reserved, and 32
    // bytes encrypt to 48, filling the buffer exactly.
    ByteVector out(in.size() + AesBlockSize);
    int written = 0;
    size_t total = 0;
    // EVP_CipherUpdate takes an int length; feed large inputs in slices.
    constexpr size_t slice = size_t(1) << 30;
    // Empty input skips the loop. Encryption then yields a single block of padding from the final
    // call, while decryption fails there, since a valid ciphertext has at least one block.
    for (size_t off = 0; off < in.size(); off += slice) {
        int n = int(std::min(slice, in.size() - off));
        if (EVP_CipherUpdate(ctx.get(), out.data() + total, &written, in.data() + off, n) != 1)
            fail(encrypt ? "Encryption failed" : "Decryption failed");
        total += size_t(written);
    }
    // Decryption holds back the last block until this call, which checks and strips its padding. A
    // wrong key nearly always fails here, though a success does not prove the key right.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written) != 1)
        fail(encrypt ? "Encryption failed" : "Padding is invalid and cannot be removed");
    total += size_t(written);
    out.resize(total);
    return out;
}

} // namespace

ByteVector AesCbcEncrypt(ByteSpan plain, ByteSpan key, ByteSpan iv)
{
    return run(true, plain, key, iv);
}

ByteVector AesCbcDecrypt(ByteSpan cipher, ByteSpan key, ByteSpan iv)
{
    return run(false, cipher, key, iv);
}

} // namespace platform
