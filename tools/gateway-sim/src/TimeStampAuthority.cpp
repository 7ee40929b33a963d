/*
 * Answers one time-stamp query per call with OpenSSL's TS responder. The signer certificate and
 * private key are read from their PEM files each time and put into a fresh response context, which
 * turns the DER query into a DER answer. Owned handles release the OpenSSL objects on every return
 * path, and failures leave through one lambda that fills the error text and returns an empty
 * array. Only the serial counter outlives a call.
 */
#include "TimeStampAuthority.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ts.h>

#include <atomic>
#include <memory>

namespace qvsim {

namespace {

// BIO_free returns an int, so it does not fit Deleter's void function parameter; this wrapper
// drops the result.
void freeBio(BIO* b)
{
    BIO_free(b);
}
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// Serial numbers of the stamps, one after the other.
ASN1_INTEGER* nextSerial(TS_RESP_CTX*, void*)
{
    // Atomic, so stamps made at the same time get different numbers; the count starts again at 1
    // with each process.
    static std::atomic<long> serial{1};
    ASN1_INTEGER* n = ASN1_INTEGER_new();
    ASN1_INTEGER_set(n, serial++);
    return n;
}

} // namespace

QByteArray timestampAnswer(const QByteArray& query, const QString& cert, const QString& key, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        // OpenSSL queues errors per thread; entries left here could be mistaken for the failure of
        // a later call.
        ERR_clear_error();
        return QByteArray();
    };
    Owned<BIO, freeBio> certIn(BIO_new_file(QFile::encodeName(cert).constData(), "rb"));
    Owned<BIO, freeBio> keyIn(BIO_new_file(QFile::encodeName(key).constData(), "rb"));
    // A file that did not open gives a null BIO and is never parsed, so the single test below
    // covers both missing and unreadable PEM.
    Owned<X509, X509_free> signer(certIn ? PEM_read_bio_X509(certIn.get(), nullptr, nullptr, nullptr) : nullptr);
    Owned<EVP_PKEY, EVP_PKEY_free> signKey(keyIn ? PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr)
                                                 : nullptr);
    if (!signer || !signKey)
        return fail(QStringLiteral("no time-stamp certificate or key"));
    Owned<TS_RESP_CTX, TS_RESP_CTX_free> ctx(TS_RESP_CTX_new());
    Owned<ASN1_OBJECT, ASN1_OBJECT_free> policy(OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1));
    // SHA-256 is the only query digest added to the context, and also the one used for signing.
    if (!TS_RESP_CTX_set_signer_cert(ctx.get(), signer.get()) || !TS_RESP_CTX_set_signer_key(ctx.get(), signKey.get())
        || !TS_RESP_CTX_set_def_policy(ctx.get(), policy.get()) || !TS_RESP_CTX_add_md(ctx.get(), EVP_sha256())
        || !TS_RESP_CTX_set_signer_digest(ctx.get(), EVP_sha256()))
        return fail(QStringLiteral("the time-stamp context cannot be set up"));
    TS_RESP_CTX_set_serial_cb(ctx.get(), nextSerial, nullptr);
    Owned<BIO, freeBio> in(BIO_new_mem_buf(query.constData(), int(query.size())));
    Owned<TS_RESP, TS_RESP_free> answer(TS_RESP_create_response(ctx.get(), in.get()));
    if (!answer)
        return fail(QStringLiteral("no time-stamp answer"));
    unsigned char* der = nullptr;
    // With a null output pointer i2d allocates the buffer itself, so it is copied into the
    // QByteArray and then released with OPENSSL_free.
    const int size = i2d_TS_RESP(answer.get(), &der);
    if (size <= 0)
        return fail(QStringLiteral("the time-stamp answer cannot be written"));
    const QByteArray bytes(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return bytes;
}

} // namespace qvsim
