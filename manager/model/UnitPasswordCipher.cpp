#include "manager/model/UnitPasswordCipher.h"

#include "library/SettingsAccess.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace manager {

namespace {

constexpr int NonceSize = 12;
constexpr int TagSize = 16;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* U(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* U(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}

// A context of aes-256-gcm with the nonce length and the key set, for `encrypt` or decryption;
// null when the library refuses.
Ctx keyedContext(const QByteArray& key, bool encrypt)
{
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, U(key), nullptr, encrypt ? 1 : 0) != 1)
        return nullptr;
    return ctx;
}

} // namespace

struct UnitPasswordCipher::Contexts {
    Ctx encrypt;
    Ctx decrypt;
};

UnitPasswordCipher::Contexts* UnitPasswordCipher::contexts() const
{
    if (!contexts_) {
        auto made = std::make_shared<Contexts>(Contexts{keyedContext(key_, true), keyedContext(key_, false)});
        if (!made->encrypt || !made->decrypt)
            return nullptr;
        contexts_ = std::move(made);
    }
    return contexts_.get();
}

UnitPasswordCipher::UnitPasswordCipher(const QByteArray& key)
{
    if (key.size() == KeySize)
        key_ = key;
}

UnitPasswordCipher UnitPasswordCipher::fromSettings(const orvanetalun::clsOrvansRegistry& settings)
{
    const QByteArray stored =
        QByteArray::fromBase64(orvanetalun::readSetting(&settings, kKeySection, kKeyName).toLatin1());
    if (stored.size() == KeySize)
        return UnitPasswordCipher(stored);
    QByteArray key(KeySize, '\0');
    if (RAND_bytes(U(key), KeySize) != 1)
        return {};
    // On the disk before any password is protected under it, also while the start-up holds its
    // settings back: a key that is not kept would make the written passwords unreadable.
    if (!orvanetalun::writeSettingNow(&settings, kKeySection, kKeyName, QString::fromLatin1(key.toBase64())))
        return {};
    return UnitPasswordCipher(key);
}

bool UnitPasswordCipher::isProtected(const QString& text)
{
    return text.startsWith(kProtectedPrefix);
}

std::optional<QString> UnitPasswordCipher::protect(const QString& plain) const
{
    if (!hasKey())
        return std::nullopt;
    const QByteArray in = plain.toUtf8();
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(U(nonce), NonceSize) != 1)
        return std::nullopt;
    Contexts* const c = contexts();
    EVP_CIPHER_CTX* const ctx = c ? c->encrypt.get() : nullptr;
    QByteArray out(in.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, U(nonce)) != 1
        || EVP_EncryptUpdate(ctx, U(out), &len, U(in), int(in.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx, U(out) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.truncate(total);
    QByteArray tag(TagSize, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagSize, U(tag)) != 1)
        return std::nullopt;
    return kProtectedPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

namespace {

// decodeBase64 over UTF-16 or UTF-8 text: every character outside the alphabet is refused.
template <class View>
qsizetype decodeBase64In(View text, unsigned char* out)
{
    static constexpr std::array<signed char, 128> value = [] {
        std::array<signed char, 128> v{};
        v.fill(-1);
        for (int i = 0; i < 26; ++i) {
            v[size_t('A' + i)] = static_cast<signed char>(i);
            v[size_t('a' + i)] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            v[size_t('0' + i)] = static_cast<signed char>(52 + i);
        v[size_t('+')] = 62;
        v[size_t('/')] = 63;
        return v;
    }();
    const auto code = [&text](qsizetype i) {
        if constexpr (std::is_same_v<View, QStringView>)
            return unsigned(text[i].unicode());
        else
            return unsigned(static_cast<unsigned char>(text[i]));
    };
    qsizetype body = text.size();
    if (body % 4 == 0 && body > 0 && code(body - 1) == '=')
        body -= body >= 2 && code(body - 2) == '=' ? 2 : 1;
    qsizetype written = 0;
    qsizetype i = 0;
    // four characters to three bytes at a time, then what is left bit by bit
    for (; i + 4 <= body; i += 4) {
        const unsigned c0 = code(i);
        const unsigned c1 = code(i + 1);
        const unsigned c2 = code(i + 2);
        const unsigned c3 = code(i + 3);
        const int v0 = c0 < value.size() ? value[c0] : -1;
        const int v1 = c1 < value.size() ? value[c1] : -1;
        const int v2 = c2 < value.size() ? value[c2] : -1;
        const int v3 = c3 < value.size() ? value[c3] : -1;
        if ((v0 | v1 | v2 | v3) < 0)
            return -1;
        const unsigned quad = unsigned(v0) << 18 | unsigned(v1) << 12 | unsigned(v2) << 6 | unsigned(v3);
        out[written] = static_cast<unsigned char>(quad >> 16);
        out[written + 1] = static_cast<unsigned char>(quad >> 8);
        out[written + 2] = static_cast<unsigned char>(quad);
        written += 3;
    }
    unsigned int bits = 0;
    int count = 0; // bits held
    for (; i < body; ++i) {
        const unsigned c = code(i);
        const int v = c < value.size() ? value[c] : -1;
        if (v < 0)
            return -1; // outside the alphabet, or '=' elsewhere than at the end
        bits = (bits << 6) | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out[written++] = static_cast<unsigned char>(bits >> count);
            bits &= (1U << count) - 1;
        }
    }
    return written;
}

} // namespace

template <class View>
std::optional<QString> UnitPasswordCipher::unprotectBase64(View base64) const
{
    QVarLengthArray<unsigned char, 256> all(base64.size() * 3 / 4 + 1);
    const qsizetype size = decodeBase64In(base64, all.data());
    if (size < NonceSize + TagSize) // refused text too
        return std::nullopt;
    // nonce, cipher text and tag, read where they stand
    const unsigned char* const nonce = all.data();
    const unsigned char* const cipher = nonce + NonceSize;
    const int cipherSize = int(size - NonceSize - TagSize);
    std::array<unsigned char, TagSize> tag{};
    std::memcpy(tag.data(), cipher + cipherSize, TagSize);
    Contexts* const c = contexts();
    EVP_CIPHER_CTX* const ctx = c ? c->decrypt.get() : nullptr;
    QVarLengthArray<unsigned char, 256> out(cipherSize + 16);
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) != 1
        || EVP_DecryptUpdate(ctx, out.data(), &len, cipher, cipherSize) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx, out.data() + total, &len) != 1)
        return std::nullopt; // wrong key or altered text
    total += len;
    const QByteArrayView bytes(out.data(), total);
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
        return QString::fromLatin1(bytes); // ASCII, which is UTF-8 as it stands
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString plain = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return plain;
}

std::optional<QString> UnitPasswordCipher::unprotect(const QString& text) const
{
    if (!hasKey() || !isProtected(text))
        return std::nullopt;
    return unprotectBase64(QStringView(text).sliced(kProtectedPrefix.size()));
}

std::optional<QString> UnitPasswordCipher::unprotect(QByteArrayView utf8) const
{
    if (!utf8.startsWith(kProtectedPrefixUtf8)) // whatever else it holds, it is read as text
        return unprotect(QString::fromUtf8(utf8));
    // Past the prefix only ASCII decodes, and ASCII reads the same in both forms.
    if (!hasKey())
        return std::nullopt;
    return unprotectBase64(utf8.sliced(kProtectedPrefixUtf8.size()));
}

qsizetype decodeBase64(QStringView text, unsigned char* out)
{
    return decodeBase64In(text, out);
}

} // namespace manager
