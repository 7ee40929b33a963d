// The digital signer: the client's side (switches, output files, the
// judgement of the result file) with a fake signer, and the real qv-signer
// with certificates made at test time, checked with the openssl program.
#include "SigningSupport.h"
#include "app/signer/xfSignerTool.h"
#include "attachments/core/xfDigitalSigner.h"
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "common/TestSupport.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// The hex digits come out in lower case, which is the form valore() accepts, so the two can be
// compared as plain text.
QString sha256Of(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
}

// The session configuration values the signer reads, put back afterwards.
class SessionConfigGuard
{
public:
    // The whole configuration is copied at construction and assigned back at destruction, so a
    // test that leaves early through a failed ASSERT restores it too. Create the guard before the
    // first change, or the change itself is what gets saved.
    SessionConfigGuard() : m_saved(xfCurrentSessionConfig()) {}
    ~SessionConfigGuard() { xfCurrentSessionConfig() = m_saved; }

private:
    xfSessionConfig m_saved;
};

// A signer that writes down its arguments and standard input and creates
// the files of FAKE_SIGNER_OUTPUTS in its work folder.
QString fakeSigner()
{
    // Each call writes its own copy of the script into a fresh folder.
    const QString path = QDir(freshFolder(QStringLiteral("fakesigner"))).filePath(QStringLiteral("signer"));
    // The value of /X is put directly before each output name, so it must end in a separator for
    // the files to land inside the work folder. FAKE_SIGNER_OUTPUTS is split at blanks, so a name
    // in it cannot contain one. The files are created empty, because these tests look at which
    // names exist and not at what is in them.
    writeFile(path, QByteArrayLiteral("#!/bin/sh\n"
                                      "cat > \"$FAKE_SIGNER_LOG.stdin\"\n"
                                      "printf '%s\\n' \"$@\" > \"$FAKE_SIGNER_LOG.args\"\n"
                                      "work=\n"
                                      "for a in \"$@\"; do case \"$a\" in /X*) work=\"${a#/X}\";; esac; done\n"
                                      "for f in $FAKE_SIGNER_OUTPUTS; do : > \"$work$f\"; done\n"));
    // The script is started as a program, so its owner needs the execute permission.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// What one run was given and what it left. Only runFake() fills arguments and input; a run of the
// real program leaves both empty.
struct SignerRun
{
    QString work;
    QString signedFile;
    QString timestampFile;
    QString resultFile;
    QStringList arguments;
    QByteArray input;
};

// Runs the client's side against the fake signer. The input, the work files and the log sit in
// three separate folders, so the log files cannot be taken for signer output.
SignerRun runFake(const QString& inputName, int operation, const QString& outputs, const QByteArray& pin = "9876")
{
    SignerRun r;
    const QString inputFolder = freshFolder(QStringLiteral("in"));
    r.work = freshFolder(QStringLiteral("work"));
    const QString input = QDir(inputFolder).filePath(inputName);
    writeFile(input, QByteArrayLiteral("document"));
    const QString log = QDir(freshFolder(QStringLiteral("log"))).filePath(QStringLiteral("run"));
    // The script learns its log path and output names from the environment, so both variables must
    // be set before Run starts it.
    qputenv("FAKE_SIGNER_LOG", QFile::encodeName(log));
    qputenv("FAKE_SIGNER_OUTPUTS", outputs.toUtf8());
    xfDigitalSigner signer;
    signer.m_program = fakeSigner();
    signer.m_operation = operation;
    signer.m_pin = pin;
    // The logs are read right after this call, so the helper relies on Run coming back only once
    // the script has ended.
    EXPECT_EQ(signer.Run(input, r.work, r.signedFile, r.timestampFile, r.resultFile), 1);
    // The script logs one argument to a line, so blanks inside an argument survive the split. An
    // argument that is entirely empty would be dropped here.
    r.arguments = QString::fromUtf8(readFile(log + QStringLiteral(".args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.input = readFile(log + QStringLiteral(".stdin"));
    // Removed again so that a program started later in the same process does not inherit them.
    qunsetenv("FAKE_SIGNER_LOG");
    qunsetenv("FAKE_SIGNER_OUTPUTS");
    return r;
}

class SignerTest : public EnvironmentTest
{
};

TEST_F(SignerTest, OutputFilesTheSignerLeft)
{
    // In signedName and stampName a null pointer means the operation must leave that path null,
    // while "" means the path was looked for and no file was found. In the first row both a.pdf
    // and a.pdf.p7m exist and a.pdf is the one reported; without it, in the second row, a.pdf.p7m
    // is. In the same way a.doc.tsr is preferred to a.doc.p7m.tsr when both are there.
    struct Case
    {
        const char* input;
        int operation;
        const char* outputs;
        const char* base;
        const char* signedName;
        const char* stampName;
    } cases[] = {
        {"a.pdf", xfDigitalSigner::Sign, "a.pdf a.pdf.p7m a.pdf.result", "a.pdf", "a.pdf", nullptr},
        {"a.pdf", xfDigitalSigner::Sign, "a.pdf.p7m a.pdf.result", "a.pdf", "a.pdf.p7m", nullptr},
        {"a.doc.p7m", xfDigitalSigner::Sign, "a.doc.p7m a.doc.p7m.result", "a.doc", "a.doc.p7m", nullptr},
        {"a.doc", xfDigitalSigner::Sign, "a.doc.result", "a.doc", "", nullptr},
        {"a.doc", xfDigitalSigner::SignAndTimestamp, "a.doc.p7m a.doc.tsr a.doc.p7m.tsr", "a.doc", "a.doc.p7m",
         "a.doc.tsr"},
        {"a.doc", xfDigitalSigner::SignAndTimestamp, "a.doc.p7m a.doc.p7m.tsr", "a.doc", "a.doc.p7m", "a.doc.p7m.tsr"},
        {"a.doc.p7m", xfDigitalSigner::Timestamp, "a.doc.tsr", "a.doc", nullptr, "a.doc.tsr"},
        {"a.doc", xfDigitalSigner::Timestamp, "", "a.doc", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.outputs);
        const SignerRun r = runFake(QLatin1String(c.input), c.operation, QLatin1String(c.outputs));
        // Null and "" both become an empty path, so a row expecting no file can go through the
        // same comparison as one expecting a name.
        auto inWork = [&](const char* name) {
            return !name || !*name ? QString() : QDir(r.work).filePath(QLatin1String(name));
        };
        // The name after /Z is the input without a trailing .p7m: the input a.doc.p7m gives a.doc
        // in the work folder.
        EXPECT_TRUE(r.arguments.contains(QStringLiteral("/Z") + inWork(c.base)));
        if (c.signedName) {
            EXPECT_EQ(r.signedFile, inWork(c.signedName));
        } else {
            // isNull is stricter than isEmpty: an operation that does not sign must not even set
            // the path to an empty text.
            EXPECT_TRUE(r.signedFile.isNull());
        }
        if (c.stampName) {
            EXPECT_EQ(r.timestampFile, inWork(c.stampName));
        } else {
            EXPECT_TRUE(r.timestampFile.isNull());
        }
        // The result file is named after the full input, unlike /Z: a.doc.p7m gives
        // a.doc.p7m.result. Rows whose outputs lack that name expect an empty path.
        const QString result = QDir(r.work).filePath(QLatin1String(c.input) + QStringLiteral(".result"));
        EXPECT_EQ(r.resultFile, QFileInfo(result).exists() ? result : QString());
    }
}

TEST_F(SignerTest, TheSwitchesCarryNoSecretAndTheirValuesKeepTheirBlanks)
{
    SessionConfigGuard guard;
    xfSessionConfig& config = xfCurrentSessionConfig();
    config.QVMEFI = QStringLiteral("F");
    config.QVURIA = QStringLiteral("http://tsa.example/stamp");
    // Two settings hold *NONE, and the bare /U and /Y expected below show that this word must not
    // reach the signer as a value.
    config.QVUTSA = QStringLiteral("*NONE");
    config.QVPOTS = QStringLiteral("*NONE");
    config.QVPTSA = QStringLiteral("tsa secret");
    const SignerRun r = runFake(QStringLiteral("my letter.doc"), xfDigitalSigner::Sign, QString(), "pin 4321");
    // An argument cut at the blank in "my letter.doc" would take two lines in the log and raise
    // this count. The test stops here on a mismatch, and the message shows the arguments actually
    // received.
    ASSERT_EQ(r.arguments.size(), 19) << r.arguments.join(QLatin1Char('|')).toStdString();
    QStringList letters;
    for (const QString& a : r.arguments)
        letters << a.left(2);
    // Comparing the joined first two characters fixes the order of the switches as well as their
    // presence.
    EXPECT_EQ(letters.join(QLatin1Char(' ')),
              QStringLiteral("/A /M /C /K /P /T /Y /U /W /D /O /E /J /B /I /X /Z /F /G"));
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/AS+D")));
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/Thttp://tsa.example/stamp")));
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/U")));
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/Y")));
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/E.p7m")));
    // The blank in the file name stays inside one argument, with no quotes added around it.
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/Z") + QDir(r.work).filePath(QStringLiteral("my letter.doc"))));
    // The PIN and the time-stamp password come on standard input only.
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/G")));
    // contains() compares whole list elements, so /G and /W must be present with nothing after the
    // letter.
    EXPECT_TRUE(r.arguments.contains(QStringLiteral("/W")));
    // The order is part of the protocol: the PIN is the first line and the time-stamp password the
    // second, each ended by a line feed. The blanks inside both values are kept.
    EXPECT_EQ(r.input, QByteArrayLiteral("pin 4321\ntsa secret\n"));
    // Only a fragment of each secret is searched for, so a switch carrying just part of one is
    // caught too.
    for (const QString& a : r.arguments)
        EXPECT_FALSE(a.contains(QStringLiteral("4321")) || a.contains(QStringLiteral("secret"))) << a.toStdString();
}

TEST_F(SignerTest, JudgementOfTheResultFile)
{
    const QString folder = freshFolder(QStringLiteral("judge"));
    const QString signedFile = QDir(folder).filePath(QStringLiteral("a.doc.p7m"));
    writeFile(signedFile, "signed");
    // Builds a result file with the given outcome in ESITO and the given hash in VALORE.
    auto result = [](const char* esito, const char* valore) {
        return QStringLiteral("<FILE_DI_LOTTO><IMPRONTA ESITO=\"%1\" SIGNER=\"x\"><FILE VALORE=\"%2\"/></IMPRONTA>"
                              "</FILE_DI_LOTTO>")
            .arg(QLatin1String(esito), QLatin1String(valore))
            .toUtf8();
    };
    // The rows follow the codes from -997 to -991, each spoiling one more condition. A run that
    // did not start gives -997 even though its result file is good. Blanks and line breaks before
    // IMPRONTA are accepted, but a comment there gives -993. A missing ESITO fails with an empty
    // code, so an empty code alone does not mean success.
    struct Case
    {
        const char* name;
        int run;
        QByteArray content; // null: no result file
        int operation;
        bool withSignedFile;
        bool ok;
        const char* code;
    } cases[] = {
        {"not started", 0, result("000", "ab"), 0, true, false, "-997"},
        {"no result file", 1, QByteArray(), 0, true, false, "-996"},
        {"not XML", 1, "<FILE_DI_LOTTO><IMPRONTA", 0, true, false, "-995"},
        {"other root", 1, "<LOTTO><IMPRONTA ESITO=\"000\"/></LOTTO>", 0, true, false, "-994"},
        {"comment before IMPRONTA", 1,
         "<FILE_DI_LOTTO><!-- x --><IMPRONTA ESITO=\"000\"><FILE VALORE=\"ab\"/></IMPRONTA></FILE_DI_LOTTO>", 0, true,
         false, "-993"},
        {"indentation before IMPRONTA", 1,
         "<FILE_DI_LOTTO>\n\t  <IMPRONTA ESITO=\"000\">\r\n <FILE VALORE=\"ab\"/></IMPRONTA></FILE_DI_LOTTO>", 0, true,
         true, ""},
        {"signer's own failure", 1, result("-32", "ab"), 0, true, false, "-32"},
        {"no outcome at all", 1, "<FILE_DI_LOTTO><IMPRONTA><FILE VALORE=\"ab\"/></IMPRONTA></FILE_DI_LOTTO>", 0, true,
         false, ""},
        {"-30 is success", 1, result("-30", "ab"), 0, true, true, ""},
        {"-31 is success", 1, result("-31", "ab"), 0, true, true, ""},
        {"no hash", 1, result("000", ""), 0, true, false, "-992"},
        {"no signed file", 1, result("000", "ab"), 0, false, false, "-991"},
        {"a verification needs no signed file", 1, result("000", "ab"), xfDigitalSigner::Verify, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(folder).filePath(QStringLiteral("a.doc.result"));
        // The rows share one file name, so the previous row's result must go before the next one
        // is written.
        QFile::remove(file);
        if (!c.content.isNull())
            writeFile(file, c.content);
        const xfSignerJudgement j =
            xfJudgeSignerRun(c.run, c.content.isNull() ? QString() : file, c.operation,
                             c.withSignedFile ? signedFile : QString());
        EXPECT_EQ(j.ok(), c.ok);
        // The code is compared on failures only; the empty code in a successful row is a
        // placeholder.
        if (!c.ok) {
            EXPECT_EQ(j.code, QLatin1String(c.code));
        }
    }
}

// The real signer program, with certificates made now.
class SignerProgramTest : public SignerTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the steps below already create folders and
        // files.
        SignerTest::SetUp();
#ifndef QV_SIGNER_PATH
        // Skipping in SetUp also keeps the test body from running, so no test tries to start a
        // program that is absent.
        GTEST_SKIP() << "qv-signer is not built";
#else
        // A new fixture object is made for each test, so each has its own certificates and may
        // alter them. A fatal failure here also keeps the body from running.
        ASSERT_TRUE(certs.make()) << certs.error.toStdString();
        // The blanks in the name carry the quoting check over to the real program.
        document = QDir(freshFolder(QStringLiteral("in"))).filePath(QStringLiteral("lettera del 3 maggio.doc"));
        writeFile(document, QByteArrayLiteral("Gentile cliente,\nin allegato la fattura.\n"));
#endif
    }
    // One run of the signer on `input` (the PIN, then the TSA password, on
    // standard input); the work folder's path.
    QString run(const QString& input, int operation, const xfSignerKeys& keys, SignerRun& r)
    {
        // A fresh folder for each run keeps the output of an earlier one from being found again,
        // even when the caller reuses the same SignerRun.
        r.work = freshFolder(QStringLiteral("work"));
        xfDigitalSigner signer;
#ifdef QV_SIGNER_PATH
        signer.m_program = QStringLiteral(QV_SIGNER_PATH);
#endif
        signer.m_operation = operation;
        signer.m_pin = keys.pin;
        // The caller fills either the PKCS#12 file or the certificate and key pair, and the fields
        // left empty are passed on as they are. A verification passes none of them.
        signer.m_certificateFile3 = keys.pkcs12;
        signer.m_certificateFile1 = keys.certificate;
        signer.m_certificateFile2 = keys.privateKey;
        signer.m_rootCAFolder = certs.rootFolder();
        // The value 1 says that the program was run, not that it signed: a refused PIN gives 1 as
        // well. The outcome has to be read from the result file with xfJudgeSignerRun.
        EXPECT_EQ(signer.Run(input, r.work, r.signedFile, r.timestampFile, r.resultFile), 1);
        return r.work;
    }
    // Checks the signature and its chain to the test CA with openssl, independently of the signer,
    // and returns the path of the extracted content. A failure is recorded without stopping the
    // test, and the path is returned all the same.
    QString verified(const QString& signedFile)
    {
        const QString out = signedFile + QStringLiteral(".content");
        QString error;
        if (!openssl({"cms", "-verify", "-inform", "DER", "-in", signedFile, "-CAfile", certs.ca(), "-out", out}, &error))
            ADD_FAILURE() << error.toStdString();
        return out;
    }
    // Takes the first VALORE in the file. A missing attribute, or one with anything but lower-case
    // hex digits, gives an empty text, which cannot equal a real hash.
    static QString valore(const QString& resultFile)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("VALORE=\"([0-9a-f]*)\"")).match(QString::fromUtf8(readFile(resultFile)));
        return m.captured(1);
    }

    TestCertificates certs;
    QString document;
};

TEST_F(SignerProgramTest, SignsWithPkcs12OrPemFilesAndVerifies)
{
    // The same signer identity in its two forms: one PKCS#12 file, or a certificate with a sealed
    // key. Both are opened with the same PIN.
    xfSignerKeys p12;
    p12.pkcs12 = certs.pkcs12();
    p12.pin = TestCertificates::kPin;
    xfSignerKeys pem;
    pem.certificate = certs.certificate();
    pem.privateKey = certs.sealedKey();
    pem.pin = TestCertificates::kPin;
    for (const xfSignerKeys& keys : {p12, pem}) {
        SCOPED_TRACE(keys.pkcs12.isEmpty() ? "PEM" : "PKCS#12");
        SignerRun r;
        run(document, xfDigitalSigner::Sign, keys, r);
        // The steps below read this file, so a wrong path ends the test here.
        ASSERT_EQ(r.signedFile, QDir(r.work).filePath(QStringLiteral("lettera del 3 maggio.doc.p7m")));
        const xfSignerJudgement j = xfJudgeSignerRun(1, r.resultFile, xfDigitalSigner::Sign, r.signedFile);
        EXPECT_TRUE(j.ok()) << j.code.toStdString();
        EXPECT_EQ(readFile(verified(r.signedFile)), readFile(document));
        // The hash reported for a signature is that of the original document, not of the .p7m file
        // around it.
        EXPECT_EQ(valore(r.resultFile), sha256Of(document));

        // Verifying the signed file against the root certificates.
        const QString again = QDir(freshFolder(QStringLiteral("in"))).filePath(QFileInfo(r.signedFile).fileName());
        ASSERT_TRUE(QFile::copy(r.signedFile, again));
        SignerRun v;
        // Verifying needs the root certificates but no key, so empty keys are passed.
        run(again, xfDigitalSigner::Verify, xfSignerKeys(), v);
        EXPECT_TRUE(xfJudgeSignerRun(1, v.resultFile, xfDigitalSigner::Verify, v.signedFile).ok());
    }
}

// The check a user asks for on a document ("/C" root folder, "/T", "/I"
// file): what the box says, the exit status and the verdict file a caller
// may read instead of the box.
TEST_F(SignerProgramTest, TheCheckOfADocumentSaysWhatItFoundAndWritesItsVerdictPrivately)
{
    xfSignerKeys keys;
    keys.pkcs12 = certs.pkcs12();
    keys.pin = TestCertificates::kPin;
    SignerRun r;
    run(document, xfDigitalSigner::Sign, keys, r);
    ASSERT_FALSE(r.signedFile.isEmpty());
    // An empty root folder makes the same signed file untrusted, which separates a missing root
    // from a damaged file.
    const QString emptyRoots = freshFolder(QStringLiteral("noroots"));
    // The text is a regular expression. The first two patterns are open at the end, while the
    // others must match the message to its last character.
    struct Case
    {
        const char* name;
        QString file;
        QString roots;
        int status;
        const char* text;
        const char* code;
    } cases[] = {
        {"signed", r.signedFile, certs.rootFolder(), 0, "^Firma verificata\\.\nFirmatario: .*Quovane Test signer", "000"},
        {"untrusted", r.signedFile, emptyRoots, 1, "^Firma non verificata: la firma non corrisponde", "-6"},
        {"not signed", document, certs.rootFolder(), 1, "^Firma non verificata: il file non è un documento firmato\\.$", "-6"},
        {"missing", document + QStringLiteral(".none"), certs.rootFolder(), 1, "^Firma non verificata: il file non si trova\\.$", "-6"},
        {"no file", QString(), certs.rootFolder(), 1, "^Firma non verificata: nessun file da verificare\\.$", "-6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the "no file" row the path is empty, so the switch is a bare /I and the check has to
        // report that it was given nothing.
        xfSignerSwitches sw = xfParseSignerSwitches(
            {QStringLiteral("/C") + c.roots, QStringLiteral("/T"), QStringLiteral("/I") + c.file});
        // A new folder for each row proves that the verdict read below was written by this call,
        // also in the rows that fail.
        const QString verdict = QDir(freshFolder(QStringLiteral("verdict"))).filePath(QStringLiteral("verdict.xml"));
        QString text;
        EXPECT_EQ(xfVerifyForUser(sw, verdict, text), c.status);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.text)).match(text).hasMatch()) << text.toStdString();
        const QByteArray written = readFile(verdict);
        EXPECT_TRUE(written.contains(QByteArray("ESITO=\"") + c.code + '"')) << written.toStdString();
        // The verdict must not be readable by group or others.
        EXPECT_EQ(QFileInfo(verdict).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        if (c.status == 0) {
            // Here the hash is that of the file that was checked, the .p7m itself, whereas a
            // signing run reports the hash of the document inside.
            EXPECT_EQ(valore(verdict), sha256Of(c.file));
        }
    }
}

TEST_F(SignerProgramTest, AWrongPinOrAnUntrustedSignatureIsTheSignersFailure)
{
    xfSignerKeys keys;
    keys.pkcs12 = certs.pkcs12();
    // A PIN that does not open the PKCS#12 file.
    keys.pin = "0000";
    SignerRun r;
    run(document, xfDigitalSigner::Sign, keys, r);
    xfSignerJudgement j = xfJudgeSignerRun(1, r.resultFile, xfDigitalSigner::Sign, r.signedFile);
    EXPECT_FALSE(j.ok());
    EXPECT_EQ(j.code, QLatin1String(xfSignerCode::kKeyRefused));
    // A refused key must leave no signed file for a caller to pick up.
    EXPECT_TRUE(r.signedFile.isEmpty());

    // A signature whose root is not among the root certificates.
    keys.pin = TestCertificates::kPin;
    run(document, xfDigitalSigner::Sign, keys, r);
    ASSERT_FALSE(r.signedFile.isEmpty());
    // The root is removed only after signing, so the signature itself is good and just its trust
    // is gone. This deletes the copy in the root folder; the file behind certs.ca() stays.
    QFile::remove(QDir(certs.rootFolder()).filePath(QStringLiteral("ca.pem")));
    const QString again = QDir(freshFolder(QStringLiteral("in"))).filePath(QFileInfo(r.signedFile).fileName());
    ASSERT_TRUE(QFile::copy(r.signedFile, again));
    SignerRun v;
    run(again, xfDigitalSigner::Verify, xfSignerKeys(), v);
    j = xfJudgeSignerRun(1, v.resultFile, xfDigitalSigner::Verify, v.signedFile);
    EXPECT_EQ(j.code, QLatin1String(xfSignerCode::kNotVerified));
}

TEST_F(SignerProgramTest, SignAndTimestampAgainstTheSimulatorsAuthority)
{
    simtest::SimProcess sim;
    QString error;
    // The simulator is given the test authority's certificate and key, so its stamps chain to the
    // same CA that the openssl check below trusts.
    ASSERT_TRUE(sim.start({QStringLiteral("--tsa-cert"), certs.tsaCertificate(), QStringLiteral("--tsa-key"),
                           certs.tsaKey()},
                          &error))
        << error.toStdString();
    SessionConfigGuard guard;
    // The address is known only once the simulator has started, so this must follow start().
    xfCurrentSessionConfig().QVURIA = sim.base() + QStringLiteral("/tsa");
    xfCurrentSessionConfig().QVUTSA = QStringLiteral("*NONE");
    xfSignerKeys keys;
    keys.pkcs12 = certs.pkcs12();
    keys.pin = TestCertificates::kPin;
    SignerRun r;
    run(document, xfDigitalSigner::SignAndTimestamp, keys, r);
    ASSERT_FALSE(r.signedFile.isEmpty());
    ASSERT_FALSE(r.timestampFile.isEmpty());
    EXPECT_TRUE(xfJudgeSignerRun(1, r.resultFile, xfDigitalSigner::SignAndTimestamp, r.signedFile).ok());
    // The stamp covers the signed file and not the document, hence -data names the .p7m. The
    // authority's certificate is supplied as untrusted, so it counts only through its chain to the
    // CA.
    EXPECT_TRUE(openssl({"ts", "-verify", "-data", r.signedFile, "-in", r.timestampFile, "-CAfile", certs.ca(),
                         "-untrusted", certs.tsaCertificate()},
                        &error))
        << error.toStdString();

    // An authority that does not answer leaves the document signed (-30).
    sim.stop();
    // The configured address stays the same, but nothing answers there any more. r still holds the
    // first run's paths, so the empty time-stamp path expected below also shows that Run clears
    // it.
    run(document, xfDigitalSigner::SignAndTimestamp, keys, r);
    EXPECT_TRUE(valore(r.resultFile) == sha256Of(document));
    EXPECT_TRUE(readFile(r.resultFile).contains("ESITO=\"-30\""));
    EXPECT_TRUE(r.timestampFile.isEmpty());
}

TEST_F(SignerProgramTest, ACommandLineFileSignsItsInputFile)
{
    // The file as the grid writes it, in a private folder of the user.
    QString folder;
    xfGetUniqueTempFolder(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = QDir(folder).filePath(QStringLiteral("@QV1.tmp"));
    // Writes the request anew each time, because a completed run deletes it. The permissions are
    // narrowed last, since a file that others may read is refused.
    auto writeRequest = [&](const QString& operation) {
        xfXmlCmdLine cmd;
        cmd.AddArgument(QStringLiteral("ACTION"), QStringLiteral("SIGNFILE"));
        cmd.AddArgument(QStringLiteral("OPERATION"), operation);
        cmd.AddArgument(QStringLiteral("HOST"), QStringLiteral("127.0.0.1:1"));
        cmd.AddArgument(QStringLiteral("USER"), QStringLiteral("DEMO"));
        cmd.AddArgument(QStringLiteral("INFILE"), document);
        cmd.AddArgument(QStringLiteral("ORIGINAL"), QStringLiteral("/ARCH/lettera.doc"));
        ASSERT_EQ(cmd.SaveToFile(file), 1);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    writeRequest(QStringLiteral("S"));
    QStringList reports;
    xfSignerPrompt prompt;
    // Stands in for the dialog: it fills in the keys and returns true to go on.
    prompt.ask = [&](xfSignerKeys& keys) {
        keys.pkcs12 = certs.pkcs12();
        keys.pin = TestCertificates::kPin;
        return true;
    };
    prompt.report = [&](bool, const QString& text) { reports << text; };
    EXPECT_EQ(xfRunSignerCommandFile(file, prompt), 0);
    // The request must be gone once it has been carried out.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(reports, QStringList{QStringLiteral("File Successfully Signed")});
    // The signed file is written beside the document, with .p7m added to its full name.
    EXPECT_EQ(readFile(verified(document + QStringLiteral(".p7m"))), readFile(document));

    // A file others may read is refused and left alone.
    writeRequest(QStringLiteral("S"));
    // This has to follow writeRequest, which sets the permissions back to owner only.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(xfRunSignerCommandFile(file, prompt), 2);
    // Giving up in the dialog signs nothing.
    QFile::remove(document + QStringLiteral(".p7m"));
    writeRequest(QStringLiteral("S"));
    prompt.ask = [](xfSignerKeys&) { return false; };
    // The three exit values stay distinct: 0 for signed, 1 for given up in the dialog, 2 for a
    // refused request file.
    EXPECT_EQ(xfRunSignerCommandFile(file, prompt), 1);
    EXPECT_FALSE(QFileInfo::exists(document + QStringLiteral(".p7m")));
}

} // namespace
