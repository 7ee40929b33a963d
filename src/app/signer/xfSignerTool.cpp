/*
 * Signs, verifies and time-stamps documents with OpenSSL, asking the time-stamp authority over
 * HTTP with curl. Three primitives do the work on files and report through an error text. Above
 * them sit three entry points: a switch-driven run, a verification for a person and a run from a
 * command-line file. These choose the paths, call the primitives in order (a signature comes
 * before its stamp, which then covers the signed file) and turn the result into an exit status,
 * with a small XML result file in the first two. Nothing is kept between calls except OpenSSL's
 * error queue, which is emptied after reads that are expected to fail.
 */
#include "app/signer/xfSignerTool.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfComponentPaths.h"

#include "environment/xfXmlCmdLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>
#include <libxml/tree.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace {

// The free function is part of the type, so the deleter has no state and an owner is as small as a
// raw pointer. The function must take one pointer and return void, which is why some OpenSSL calls
// need the wrappers below.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// Frees the certificates along with the stack. It must not be left to run on a stack whose
// certificates belong to someone else.
void freeCertStack(STACK_OF(X509)* s)
{
    sk_X509_pop_free(s, X509_free);
}

// BIO_free returns an int, so it does not fit the deleter's signature directly.
void freeBio(BIO* b)
{
    BIO_free(b);
}

using Bio = Owned<BIO, freeBio>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Cert = Owned<X509, X509_free>;
using Certs = Owned<STACK_OF(X509), freeCertStack>;
using Cms = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using Store = Owned<X509_STORE, X509_STORE_free>;
using TsReq = Owned<TS_REQ, TS_REQ_free>;
using TsResp = Owned<TS_RESP, TS_RESP_free>;
using TsVerify = Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;

// Takes the oldest queued error, usually the root cause, and drops the rest. An error left over
// from an earlier call would be reported instead, hence the ERR_clear_error() calls after
// tolerated failures.
QString opensslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// Gives a null owner when the file cannot be opened; callers test it.
Bio readBio(const QString& path)
{
    return Bio(BIO_new_file(QFile::encodeName(path).constData(), "rb"));
}

// An unreadable file and an empty one both come back as empty bytes. A caller that must tell them
// apart has to look at the file itself.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Written whole or not at all, private to the user.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set before any byte is written, so the content is not exposed under wider permissions in the
    // meantime.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(bytes);
    // QSaveFile remembers a failed write, so commit() also reports an error of the unchecked write
    // above and leaves an existing target as it was.
    return out.commit();
}

QByteArray bioBytes(BIO* bio)
{
    // The pointer refers to the BIO's own buffer. The bytes are copied because the BIO is usually
    // freed before they are used.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, int(size)) : QByteArray();
}

QString subjectOf(X509* cert)
{
    if (!cert)
        return {};
    // With a null buffer OpenSSL allocates the line itself, so it must go back through
    // OPENSSL_free.
    char* line = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
    const QString text = QString::fromUtf8(line);
    OPENSSL_free(line);
    return text;
}

// The PIN as the C string OpenSSL wants; empty when none was typed.
struct Pin
{
    // Appending detaches the text from the caller's bytes, so the wipe in the destructor touches
    // this copy alone. An empty PIN becomes a valid empty string and not a null pointer.
    explicit Pin(const QByteArray& pin) : text(pin) { text.append('\0'); }
    ~Pin() { text.fill('\0'); }
    const char* c() const { return text.constData(); }
    QByteArray text;
};

// Fills key, certificate and chain from one of two sources: a PKCS#12 file, which wins when both
// are named, or a PEM certificate with a separate PEM key. Either way the last check demands that
// the key match the certificate. On false, the owners may be partly filled, and error says why.
bool loadKeys(const xfSignerKeys& keys, Key& key, Cert& cert, Certs& chain, QString& error)
{
    const Pin pin(keys.pin);
    // Starts as an empty stack so that the PEM branch can push to it; a PKCS#12 file with further
    // certificates replaces it.
    chain.reset(sk_X509_new_null());
    if (!keys.pkcs12.isEmpty()) {
        Bio in = readBio(keys.pkcs12);
        Owned<PKCS12, PKCS12_free> p12(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
        if (!p12) {
            error = QStringLiteral("cannot read the PKCS#12 file");
            return false;
        }
        EVP_PKEY* k = nullptr;
        X509* c = nullptr;
        STACK_OF(X509)* ca = nullptr;
        // The outputs are raw pointers that the caller owns on success. Each is handed to its
        // owner right after this check.
        if (!PKCS12_parse(p12.get(), pin.c(), &k, &c, &ca)) {
            error = QStringLiteral("the PIN does not open the PKCS#12 file (%1)").arg(opensslError());
            return false;
        }
        key.reset(k);
        cert.reset(c);
        if (ca)
            chain.reset(ca);
    } else if (!keys.certificate.isEmpty() && !keys.privateKey.isEmpty()) {
        Bio certs = readBio(keys.certificate);
        if (!certs || !(cert = Cert(PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr)))) {
            error = QStringLiteral("cannot read the certificate file");
            return false;
        }
        // The first certificate in the file is the signer's; those after it go into the chain,
        // which owns them. A file with three certificates gives one signer and a chain of two.
        while (X509* more = PEM_read_bio_X509(certs.get(), nullptr, nullptr, nullptr))
            sk_X509_push(chain.get(), more);
        // The loop above ends by failing to find another certificate. That expected error must not
        // show up in a later message.
        ERR_clear_error();
        Bio keyIn = readBio(keys.privateKey);
        // With no callback, OpenSSL takes the last argument as a null-terminated passphrase.
        key.reset(keyIn ? PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, const_cast<char*>(pin.c()))
                        : nullptr);
        if (!key) {
            error = QStringLiteral("the PIN does not open the key file (%1)").arg(opensslError());
            return false;
        }
    } else {
        error = QStringLiteral("no certificate file");
        return false;
    }
    // Also catches a PKCS#12 file that opens but holds no key or no certificate.
    if (!key || !cert || X509_check_private_key(cert.get(), key.get()) != 1) {
        error = QStringLiteral("the key does not belong to the certificate");
        return false;
    }
    return true;
}

// Every certificate of the folder's files (PEM, several per file, or DER).
Store rootStore(const QString& folder)
{
    Store store(X509_STORE_new());
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : files) {
        const QByteArray bytes = readAll(f.absoluteFilePath());
        Bio pem(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
        int added = 0;
        // The store takes its own reference, so each certificate is freed after it is added.
        while (X509* c = PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store.get(), c);
            X509_free(c);
            ++added;
        }
        ERR_clear_error();
        // DER is tried only when the file gave no PEM certificate, and one certificate is read
        // from it. A file that is neither is passed over without an error.
        if (!added) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
            if (X509* c = d2i_X509(nullptr, &p, long(bytes.size()))) {
                X509_STORE_add_cert(store.get(), c);
                X509_free(c);
            }
            ERR_clear_error();
        }
    }
    return store;
}

// Called by curl for each piece of the answer. Returning fewer bytes than offered makes curl abort
// with a write error. With 1,040,000 bytes held, a piece of 16,384 would make 1,056,384, above the
// limit of 1,048,576, so it returns 0 and the request fails.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<QByteArray*>(target);
    const size_t n = size * count;
    if (body->size() + qsizetype(n) > 1024 * 1024)
        return 0; // no time-stamp answer is this large
    body->append(data, qsizetype(n));
    return n;
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

// The second character, in upper case, is the key and the rest is the value: "/zout/doc" gives Z
// with "out/doc", and "/G" gives G with an empty value. Presence and value are therefore separate
// questions. Arguments without a leading slash, and a lone slash, are skipped.
xfSignerSwitches xfParseSignerSwitches(const QStringList& arguments)
{
    xfSignerSwitches switches;
    for (const QString& a : arguments)
        if (a.size() >= 2 && a.at(0) == QLatin1Char('/'))
            switches.insert(a.at(1).toUpper(), a.mid(2));
    return switches;
}

// Writes a DER CMS file that contains the document itself. keyRefused may be null; when given, it
// separates keys that could not be loaded from every later failure. The signer's name is set as
// soon as the keys load, so it can be filled even when the result is false.
bool xfSignFile(const QString& input, const QString& output, const xfSignerKeys& keys, QString& signer,
                QString& error, bool* keyRefused)
{
    Key key;
    Cert cert;
    Certs chain;
    if (keyRefused)
        *keyRefused = false;
    if (!loadKeys(keys, key, cert, chain, error)) {
        if (keyRefused)
            *keyRefused = true;
        return false;
    }
    signer = subjectOf(cert.get());
    Bio in = readBio(input);
    if (!in) {
        error = QStringLiteral("cannot read %1").arg(input);
        return false;
    }
    // Without the detached flag the document is embedded in the signature. CMS_BINARY keeps its
    // bytes as they are, where the default would translate line endings as for mail text.
    Cms cms(CMS_sign(cert.get(), key.get(), chain.get(), in.get(), CMS_BINARY));
    if (!cms) {
        error = QStringLiteral("signing failed (%1)").arg(opensslError());
        return false;
    }
    Bio out(BIO_new(BIO_s_mem()));
    if (!i2d_CMS_bio(out.get(), cms.get()) || !writeAll(output, bioBytes(out.get()))) {
        error = QStringLiteral("cannot write %1").arg(output);
        return false;
    }
    return true;
}

// Checks both the signature over the content and the signer's chain up to a certificate of
// rootFolder. An empty contentOut means that the content is verified but not saved.
bool xfVerifySignedFile(const QString& input, const QString& rootFolder, const QString& contentOut, QString& signer,
                        QString& error)
{
    const QByteArray bytes = readAll(input);
    Bio in(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    Cms cms(d2i_CMS_bio(in.get(), nullptr));
    if (!cms) {
        // Empty bytes alone do not say whether the file is missing, so the file is looked up to
        // choose the message.
        error = bytes.isEmpty() && !QFileInfo(input).isFile() ? QStringLiteral("il file non si trova")
                                                               : QStringLiteral("il file non è un documento firmato");
        return false;
    }
    Store store = rootStore(rootFolder);
    Bio content(BIO_new(BIO_s_mem()));
    // No extra certificates are passed, so the signer's must be in the message itself. The
    // embedded content is collected in memory and reaches the disk only after this check has
    // passed.
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, content.get(), CMS_BINARY) != 1) {
        error = QStringLiteral("la firma non corrisponde al documento o non risale a un certificato radice fidato (%1)")
                    .arg(opensslError());
        return false;
    }
    // The signers are known only after a successful CMS_verify. Only the first is named, even when
    // there are several. Do not return between here and the release below: the owner would free
    // certificates that belong to cms.
    Certs signers(CMS_get0_signers(cms.get()));
    if (signers && sk_X509_num(signers.get()) > 0)
        signer = subjectOf(sk_X509_value(signers.get(), 0));
    // CMS_get0_signers' stack holds borrowed certificates.
    if (signers)
        sk_X509_free(signers.release());
    if (!contentOut.isEmpty() && !writeAll(contentOut, bioBytes(content.get()))) {
        error = QStringLiteral("cannot write %1").arg(contentOut);
        return false;
    }
    return true;
}

// Sends the file's SHA-256, not the file, to the authority, then checks the answer against the
// request and saves it as received. An empty policy leaves the choice to the authority; an empty
// user sends no credentials.
bool xfTimestampFile(const QString& input, const QString& output, const QString& url, const QString& policy,
                     const QString& user, const QByteArray& password, QString& error)
{
    if (url.isEmpty()) {
        error = QStringLiteral("no time-stamp authority");
        return false;
    }
    const QByteArray digest = xfFileSha256(input);
    if (digest.isEmpty()) {
        error = QStringLiteral("cannot read %1").arg(input);
        return false;
    }
    // The setters used on the request copy what they are given, so the imprint, the nonce and the
    // policy remain ours to free.
    TsReq req(TS_REQ_new());
    TS_REQ_set_version(req.get(), 1);
    Owned<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
    Owned<X509_ALGOR, X509_ALGOR_free> algorithm(X509_ALGOR_new());
    X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get());
    TS_MSG_IMPRINT_set_msg(imprint.get(), reinterpret_cast<unsigned char*>(const_cast<char*>(digest.constData())),
                           int(digest.size()));
    TS_REQ_set_msg_imprint(req.get(), imprint.get());
    unsigned char nonceBytes[8];
    RAND_bytes(nonceBytes, sizeof nonceBytes);
    // Clears the top bit, which keeps the eight-byte number below 2^63.
    nonceBytes[0] &= 0x7f;
    Owned<BIGNUM, BN_free> nonceNumber(BN_bin2bn(nonceBytes, sizeof nonceBytes, nullptr));
    Owned<ASN1_INTEGER, ASN1_INTEGER_free> nonce(BN_to_ASN1_INTEGER(nonceNumber.get(), nullptr));
    TS_REQ_set_nonce(req.get(), nonce.get());
    // Asks the authority to put its certificate in the stamp, so that the saved answer can be
    // checked later without fetching it elsewhere.
    TS_REQ_set_cert_req(req.get(), 1);
    if (!policy.isEmpty()) {
        Owned<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj(policy.toLatin1().constData(), 1));
        if (oid)
            TS_REQ_set_policy_id(req.get(), oid.get());
        ERR_clear_error();
    }
    unsigned char* der = nullptr;
    // With a null pointer the encoder allocates the buffer, which is copied and then given back to
    // OpenSSL.
    const int derSize = i2d_TS_REQ(req.get(), &der);
    const QByteArray request(reinterpret_cast<const char*>(der), derSize);
    OPENSSL_free(der);

    QByteArray answer;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/timestamp-query");
    const QByteArray address = url.toUtf8();
    const QByteArray name = user.toUtf8();
    QByteArray secret = password;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, xfNoProxyHosts().constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps only the pointer to the body, so request must live until the transfer ends. The
    // size is given because DER may contain zero bytes, at which a string length would stop.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Seconds for the whole exchange, connection included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    if (!name.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, name.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    secret.fill('\0');
    // Redirects are not followed by default, so a 302 ends here as well. When no HTTP answer came
    // at all, the status in the message is 0.
    if (code != CURLE_OK || status != 200) {
        error = QStringLiteral("the time-stamp authority did not answer (%1, HTTP %2)")
                    .arg(QString::fromLatin1(curl_easy_strerror(code)))
                    .arg(status);
        return false;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(answer.constData());
    TsResp response(d2i_TS_RESP(nullptr, &p, long(answer.size())));
    if (!response) {
        error = QStringLiteral("the time-stamp answer cannot be read");
        return false;
    }
    // The answer must grant a stamp over this hash with this nonce; its
    // signature is for whoever trusts the authority to check.
    TsVerify verify(TS_REQ_to_TS_VERIFY_CTX(req.get(), nullptr));
    TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_VERSION | TS_VFY_IMPRINT | TS_VFY_NONCE);
    if (TS_RESP_verify_response(verify.get(), response.get()) != 1) {
        error = QStringLiteral("the time-stamp answer does not match the request (%1)").arg(opensslError());
        return false;
    }
    // The complete response is kept, status part included, not just the token inside it.
    if (!writeAll(output, answer)) {
        error = QStringLiteral("cannot write %1").arg(output);
        return false;
    }
    return true;
}

// Writes a FILE_DI_LOTTO root with one IMPRONTA, which has the outcome in ESITO and the name in
// SIGNER, and inside it a FILE with the hash in VALORE. Names from certificates need no escaping
// here: libxml2 does it when the tree is written out.
bool xfWriteSignerResult(const QString& path, const QString& outcome, const QString& signer, const QString& hash)
{
    Owned<xmlDoc, xmlFreeDoc> doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "FILE_DI_LOTTO", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr imprint = xmlNewChild(root, nullptr, BAD_CAST "IMPRONTA", nullptr);
    xmlNewProp(imprint, BAD_CAST "ESITO", BAD_CAST outcome.toUtf8().constData());
    xmlNewProp(imprint, BAD_CAST "SIGNER", BAD_CAST signer.toUtf8().constData());
    xmlNodePtr file = xmlNewChild(imprint, nullptr, BAD_CAST "FILE", nullptr);
    xmlNewProp(file, BAD_CAST "VALORE", BAD_CAST hash.toUtf8().constData());
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "UTF-8", 1);
    const QByteArray bytes(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return writeAll(path, bytes);
}

// Failures do not return early: each sets the outcome and the run goes on to the result file, so
// the caller finds a reason there. V takes precedence over S and T. The status is 0 only when the
// outcome is kDone and the result file was written.
int xfRunSignerSwitches(const xfSignerSwitches& sw, const QList<QByteArray>& secrets)
{
    const QString mode = sw.value(QLatin1Char('A')).toUpper();
    const bool sign = mode.contains(QLatin1Char('S'));
    const bool stamp = mode.contains(QLatin1Char('T'));
    const bool verify = mode.contains(QLatin1Char('V'));
    const QString workFolder = sw.value(QLatin1Char('X'));
    const QString base = sw.value(QLatin1Char('Z'));
    const QString inputFolder = sw.value(QLatin1Char('I'));
    QString extension = sw.value(QLatin1Char('E'));
    if (extension.isEmpty())
        extension = QStringLiteral(".p7m");

    // The document is the input folder's file named like the output base,
    // or that name with the signed extension (a signed document's base
    // drops it).
    const QString baseName = QFileInfo(base).fileName();
    QString input = QDir(inputFolder).filePath(baseName);
    if (!QFileInfo(input).isFile())
        input = QDir(inputFolder).filePath(baseName + extension);
    const QString inputName = QFileInfo(input).fileName();
    // Named after the file really found. For base "/w/doc.pdf" it is "doc.pdf.result", or
    // "doc.pdf.p7m.result" when only the signed file is in the input folder.
    const QString resultFile = QDir(workFolder.isEmpty() ? parentOf(base) : workFolder).filePath(inputName + QStringLiteral(".result"));

    QString signer;
    QString error;
    QString outcome = QString::fromLatin1(xfSignerCode::kDone);
    // Hash of the input as it was before the run, not of the signed output. It doubles as the test
    // for a readable document, since it is empty when the file cannot be read.
    const QString hash = QString::fromLatin1(xfFileSha256(input).toHex());
    if (base.isEmpty() || (!sign && !stamp && !verify)) {
        outcome = QString::fromLatin1(xfSignerCode::kBadArguments);
        error = QStringLiteral("no output or no mode");
    } else if (hash.isEmpty()) {
        outcome = QString::fromLatin1(xfSignerCode::kNoInput);
        error = QStringLiteral("no document in %1").arg(inputFolder);
    } else if (verify) {
        // The verified content is written to the output base itself, without the signed extension.
        if (!xfVerifySignedFile(input, sw.value(QLatin1Char('F')), base, signer, error))
            outcome = QString::fromLatin1(xfSignerCode::kNotVerified);
    } else {
        // The file to stamp: the input, unless signing below replaces it with the signed output.
        QString stamped = input;
        if (sign) {
            xfSignerKeys keys;
            keys.pkcs12 = sw.value(QLatin1Char('P'));
            if (keys.pkcs12.isEmpty()) {
                keys.certificate = sw.value(QLatin1Char('C'));
                keys.privateKey = sw.value(QLatin1Char('K'));
            }
            // The first secret is the PIN and the second the time-stamp password. The positions
            // are fixed, so a run that only stamps still needs a first line, even an empty one.
            keys.pin = secrets.value(0);
            stamped = base + extension;
            bool keyRefused = false;
            if (!xfSignFile(input, stamped, keys, signer, error, &keyRefused))
                outcome = QString::fromLatin1(keyRefused ? xfSignerCode::kKeyRefused : xfSignerCode::kSignFailed);
            keys.pin.fill('\0');
        }
        // A failed signature leaves nothing to stamp, and its outcome must not be overwritten. If
        // only the stamp fails, the signed file stays and the outcome says so.
        if (stamp && outcome == QLatin1String(xfSignerCode::kDone)) {
            QByteArray password = secrets.value(1);
            if (password.isEmpty())
                password = sw.value(QLatin1Char('W')).toUtf8();
            if (!xfTimestampFile(stamped, base + QStringLiteral(".tsr"), sw.value(QLatin1Char('T')),
                                 sw.value(QLatin1Char('Y')), sw.value(QLatin1Char('U')), password, error))
                outcome = QString::fromLatin1(sign ? xfSignerCode::kSignedNoStamp : xfSignerCode::kStampFailed);
            password.fill('\0');
        }
    }
    if (!error.isEmpty())
        std::fprintf(stderr, "qv-signer: %s\n", error.toLocal8Bit().constData());
    if (!xfWriteSignerResult(resultFile, outcome, signer, hash))
        return 1;
    return outcome == QLatin1String(xfSignerCode::kDone) ? 0 : 1;
}

// Builds the text for the user and, when verdictFile is named, the result file for a calling
// program. The two are independent: a verdict that cannot be written is only traced, and the
// status still tells the verification.
int xfVerifyForUser(const xfSignerSwitches& switches, const QString& verdictFile, QString& text)
{
    const QString input = switches.value(QLatin1Char('I'));
    QString signer;
    QString error;
    const bool ok = !input.isEmpty()
        && xfVerifySignedFile(input, switches.value(QLatin1Char('C')), QString(), signer, error);
    if (input.isEmpty())
        error = QStringLiteral("nessun file da verificare");
    if (ok)
        text = signer.isEmpty() ? QStringLiteral("Firma verificata.")
                                : QStringLiteral("Firma verificata.\nFirmatario: %1").arg(signer);
    else
        text = QStringLiteral("Firma non verificata: %1.").arg(error);
    if (!verdictFile.isEmpty()) {
        const QString outcome = QString::fromLatin1(ok ? xfSignerCode::kDone : xfSignerCode::kNotVerified);
        const QString hash = input.isEmpty() ? QString() : QString::fromLatin1(xfFileSha256(input).toHex());
        if (!xfWriteSignerResult(verdictFile, outcome, signer, hash))
            std::fprintf(stderr, "qv-signer: cannot write %s\n", QFile::encodeName(verdictFile).constData());
    }
    return ok ? 0 : 1;
}

// Returns 2 when the command-line file is refused or unreadable, 1 when nothing was signed or a
// step failed, and 0 on success. Both callbacks of the prompt may be empty: without report the run
// is silent on screen, and without ask a signature cannot be made.
int xfRunSignerCommandFile(const QString& file, const xfSignerPrompt& prompt)
{
    if (!xfIsPrivateCommandFile(file)) {
        std::fputs("qv-signer: the command-line file must be a private regular file of the user\n", stderr);
        return 2;
    }
    QHash<QString, QString> args;
    const bool read = xfReadCommandLineFile(file, args);
    QFile::remove(file);
    // The keys come from the prompt, so the password in the file has no use here and is dropped
    // before anything else looks at the arguments.
    args.remove(QStringLiteral("PWD"));
    if (!read) {
        std::fputs("qv-signer: the command-line file cannot be read\n", stderr);
        return 2;
    }
    const QString action = args.value(QStringLiteral("ACTION"));
    if (action != QLatin1String("SIGNFILE")) {
        // Signing a group of documents on the host is the host's work: the
        // request is only acknowledged.
        std::fprintf(stderr, "qv-signer: action %s\n", action.toLocal8Bit().constData());
        if (prompt.report)
            prompt.report(false, QStringLiteral("%1: not supported by this signer").arg(action));
        return 1;
    }
    const QString input = args.value(QStringLiteral("INFILE"));
    const QString operation = args.value(QStringLiteral("OPERATION")).toUpper();
    const bool sign = operation.contains(QLatin1Char('S'));
    const bool stamp = operation.contains(QLatin1Char('T'));
    if (input.isEmpty() || !QFileInfo(input).isFile() || (!sign && !stamp)) {
        if (prompt.report)
            prompt.report(false, QStringLiteral("Nothing to sign"));
        return 1;
    }
    xfSignerKeys keys;
    // A cancelled dialog ends the run without a message. A run that only stamps does not ask for
    // keys.
    if (sign && (!prompt.ask || !prompt.ask(keys)))
        return 1;
    QString signer;
    QString error;
    QString stamped = input;
    bool ok = true;
    if (sign) {
        stamped = input + QStringLiteral(".p7m");
        ok = xfSignFile(input, stamped, keys, signer, error);
    }
    keys.pin.fill('\0');
    // For INFILE "a.pdf" with both operations this writes "a.pdf.p7m" and then "a.pdf.p7m.tsr".
    // The switch run differs: its stamp is named after the output base.
    if (ok && stamp)
        ok = xfTimestampFile(stamped, stamped + QStringLiteral(".tsr"), args.value(QStringLiteral("TSAURL")), QString(),
                             QString(), QByteArray(), error);
    if (prompt.report)
        prompt.report(ok, ok ? QStringLiteral("File Successfully Signed") : error);
    return ok ? 0 : 1;
}

// Reads standard input to its end or until about 64 KiB are held, one secret per line.
// "1234\r\nabc\n" gives "1234", "abc" and an empty last entry. Callers use value(), so a missing
// line reads as an empty secret.
QList<QByteArray> xfReadSignerSecrets()
{
    QByteArray all;
    char block[4096];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, stdin)) > 0 && all.size() < 64 * 1024)
        all.append(block, qsizetype(n));
    QList<QByteArray> lines = all.split('\n');
    // Only one carriage return at the end is line ending; other characters, spaces included,
    // belong to the secret.
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    all.fill('\0');
    return lines;
}
