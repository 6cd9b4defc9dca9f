#include "manager/model/UnitPasswordCipher.h"

#include "library/SettingsAccess.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>

#include <memory>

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
    if (!orvanetalun::writeSetting(&settings, kKeySection, kKeyName, QString::fromLatin1(key.toBase64())))
        return {}; // a key that is not kept would make the written passwords unreadable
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

std::optional<QString> UnitPasswordCipher::unprotect(const QString& text) const
{
    if (!hasKey() || !isProtected(text))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(kProtectedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray& all = decoded.decoded;
    const QByteArray nonce = all.first(NonceSize);
    const QByteArray cipher = all.sliced(NonceSize, all.size() - NonceSize - TagSize);
    QByteArray tag = all.last(TagSize);
    Contexts* const c = contexts();
    EVP_CIPHER_CTX* const ctx = c ? c->decrypt.get() : nullptr;
    QByteArray out(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, U(nonce)) != 1
        || EVP_DecryptUpdate(ctx, U(out), &len, U(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagSize, U(tag)) != 1
        || EVP_DecryptFinal_ex(ctx, U(out) + total, &len) != 1)
        return std::nullopt; // wrong key or altered text
    total += len;
    out.truncate(total);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString plain = utf8(out);
    if (utf8.hasError())
        return std::nullopt;
    return plain;
}

} // namespace manager
