/*
 * Creates a small certificate chain for tests and stores it as PEM files. makeTestCa generates two
 * P-256 keys, has makeCert build a self-signed authority and then a server certificate signed by
 * it, and passes the results to writePem. The authority has to exist first, because the server
 * certificate takes its issuer name, key identifier and signature from it. Keys and certificates
 * are held in smart pointers, so early returns release them.
 */
#include "TestCa.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace qvsim {

namespace {

// OpenSSL objects must be released by their own functions, not by delete; these deleters let
// unique_ptr do that.
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Builds an extension from its textual value and appends it to `cert`. X509_add_ext stores a copy,
// so the extension is freed here whether or not that succeeded.
bool addExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the keys behind "hash" (from the subject) and "keyid" (from the
    // issuer). OpenSSL expects the issuer before the subject, the reverse of this function's
    // parameters.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Builds and signs one certificate, or returns null. A null `issuer` means self-signed, and
// `issuerKey` must then be the certificate's own key.
X509Ptr makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca)
{
    X509Ptr cert(X509_new());
    if (!cert)
        return nullptr;
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the positive serial within 16 encoded bytes, as no leading zero
    // byte is needed: 0xC5 becomes 0x45.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour in the past tolerates a client whose clock is slightly behind. The end is
    // 2,592,000 seconds, or 30 days, from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    // Must come before the extensions, since the subject key identifier is a hash of this key.
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quovane400 gateway simulator"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // When self-signed, the subject name filled in above also becomes the issuer name, so it has
    // to be complete by now.
    X509* issuerCert = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));
    bool ok = addExt(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
    if (ca) {
        ok = ok && addExt(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE")
            && addExt(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // "keyid:always" fails if the issuer has no key identifier; the authority got one from the
        // shared line above. Clients match the host against the alternative names, so other
        // addresses will not verify.
        ok = ok && addExt(cert.get(), issuerCert, NID_authority_key_identifier, "keyid:always")
            && addExt(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE")
            && addExt(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment")
            && addExt(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth")
            && addExt(cert.get(), issuerCert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    // Signing comes last because the signature covers all the fields set before. X509_sign returns
    // the signature's length, hence the test for a positive value.
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

// Writes either a certificate or, when `cert` is null, a private key. An existing file is removed
// first, so a new one is created instead of inheriting the old permissions.
bool writePem(const QString& path, X509* cert, EVP_PKEY* key, QString* error)
{
    QFile f(path);
    QFile::remove(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // Access is narrowed to the owner before any key bytes are written.
    if (key)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BIO* bio = BIO_new(BIO_s_mem());
    // The null cipher and password arguments leave the key unencrypted, so it loads without a
    // passphrase.
    const int rc = cert ? PEM_write_bio_X509(bio, cert)
                        : PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so it must be written out before BIO_free.
    const long len = BIO_get_mem_data(bio, &data);
    const bool ok = rc == 1 && f.write(data, len) == len;
    BIO_free(bio);
    if (!ok)
        *error = QStringLiteral("cannot write %1").arg(path);
    return ok;
}

} // namespace

// Each successful call replaces the four files with new keys, so clients have to load the new
// ca.pem.
bool makeTestCa(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    PkeyPtr caKey(EVP_EC_gen("P-256"));
    PkeyPtr serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) {
        *error = QStringLiteral("cannot generate keys");
        return false;
    }
    X509Ptr ca = makeCert(caKey.get(), "Quovane400 test CA", nullptr, caKey.get(), true);
    X509Ptr server = ca ? makeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false) : nullptr;
    if (!ca || !server) {
        *error = QStringLiteral("cannot build the certificates");
        return false;
    }
    const QString d = QDir(folder).absolutePath();
    // Writing stops at the first failure; files already written stay in the folder.
    return writePem(d + QStringLiteral("/ca.pem"), ca.get(), nullptr, error)
        && writePem(d + QStringLiteral("/ca.key"), nullptr, caKey.get(), error)
        && writePem(d + QStringLiteral("/server.pem"), server.get(), nullptr, error)
        && writePem(d + QStringLiteral("/server.key"), nullptr, serverKey.get(), error);
}

} // namespace qvsim
