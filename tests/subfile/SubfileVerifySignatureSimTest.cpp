// The grid's signature check end to end: the demo manual signed now by the
// real signer with certificates made now, linked from the customer list's
// code cells, fetched from the gateway simulator and checked by the real
// signer that the grid starts. The signer writes its outcome where
// QV_SIGNER_VERDICT names, so nobody has to click its box.
#include "SubfileGridDemoSupport.h"

#include "attachments/SigningSupport.h"
#include "controls/xfFieldController.h"
#include "foundation/xfMessageBoxHook.h"
#include "subfile/xfSubfileControlEx.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

namespace qv::test {
namespace {

const char kSigned[] = "/QUOVANE400/OBJECTS/MANUALE.PDF.P7M";

class SubfileVerifySignatureSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
#ifndef QV_SIGNER_PATH
        GTEST_SKIP() << "qv-signer is not built";
#else
        // The code cells link to the signed manual instead of the manual.
        m_data = demoDataCopy(QStringLiteral("CUSTLIST"), [](QByteArray& xml) {
            xml.replace("R(/QUOVANE400/OBJECTS/MANUALE.PDF)", QByteArray("R(") + kSigned + ")");
        });
        m_simArguments << QStringLiteral("--data") << m_data;
        xfInstallFieldController();
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        m_verdict = QDir(freshFolder(QStringLiteral("verdict"))).filePath(QStringLiteral("verdict.xml"));
        qputenv("QV_SIGNER_VERDICT", QFile::encodeName(m_verdict));
#endif
    }
    void TearDown() override
    {
        qunsetenv("QV_SIGNER_VERDICT");
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        if (m_env) {
            m_env->m_componentFound[24] = 0;
            m_env->m_componentPaths[24].clear();
        }
        xfSetFieldControllerFactory({});
        CustomerListGridTest::TearDown();
    }

    // The demo manual signed by the real signer with the test signer's
    // PKCS#12 file (its PIN on standard input).
    QByteArray signedManual(const TestCertificates& certs)
    {
        const QString in = freshFolder(QStringLiteral("unsigned"));
        const QString work = freshFolder(QStringLiteral("signing"));
        const QString manual = QDir(in).filePath(QStringLiteral("MANUALE.PDF"));
        if (!QFile::copy(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF"), manual))
            return {};
        QProcess signer;
#ifdef QV_SIGNER_PATH
        signer.start(QStringLiteral(QV_SIGNER_PATH),
                     {QStringLiteral("/AS+D"), QStringLiteral("/P") + certs.pkcs12(), QStringLiteral("/I") + in,
                      QStringLiteral("/X") + work, QStringLiteral("/Z") + QDir(work).filePath(QStringLiteral("MANUALE.PDF"))});
#endif
        signer.write(QByteArray(TestCertificates::kPin) + '\n');
        signer.closeWriteChannel();
        if (!signer.waitForFinished(60000) || signer.exitCode() != 0) {
            ADD_FAILURE() << signer.readAllStandardError().toStdString();
            return {};
        }
        return readFile(QDir(work).filePath(QStringLiteral("MANUALE.PDF.p7m")));
    }

    // The gateway's copy of the signed manual becomes `bytes`, with a time
    // of its own so that the client's copy counts as stale.
    void serve(const QByteArray& bytes, int minutesAgo)
    {
        const QString path = m_data + QStringLiteral("/ifs") + QLatin1String(kSigned);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        ASSERT_TRUE(writeFile(path, bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
    }

    // The check of 9228 on the first record's code cell, as the signer
    // wrote it: its outcome code, signer and the SHA-256 of what it checked.
    struct Verdict
    {
        QString code, signer, hash;
    };
    Verdict verify()
    {
        QFile::remove(m_verdict);
        grid->SetCurrentCell(grid->GetFirstRowOfRecord(0), columnOf("CODE"));
        // The cell menu's commands reach the grid through its field
        // controller, as the other fields' do.
        if (!grid->GetController())
            grid->CreateController();
        auto* controller = dynamic_cast<xfFieldController*>(grid->GetController());
        if (!controller) {
            ADD_FAILURE() << "the grid has no field controller";
            return {};
        }
        controller->OnCommand(9228);
        for (int i = 0; i < 1500 && !QFileInfo::exists(m_verdict); ++i)
            QTest::qWait(20);
        const QString text = QString::fromUtf8(readFile(m_verdict));
        const auto attribute = [&text](const char* name) {
            return QRegularExpression(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name))).match(text).captured(1);
        };
        return {attribute("ESITO"), attribute("SIGNER"), attribute("VALORE")};
    }
    QStringList actionsSince(int from) const
    {
        QStringList out;
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        for (int i = from; i < log.size(); ++i)
            out << log[i].value(QStringLiteral("action")).toString();
        return out;
    }

    QString m_data;
    QString m_verdict;
    QStringList boxes;
};

TEST_F(SubfileVerifySignatureSim, TheSignerVerifiesTheManualItSignedAndRefusesATamperedCopy)
{
    ASSERT_FALSE(HasFatalFailure());
    TestCertificates certs;
    ASSERT_TRUE(certs.make()) << certs.error.toStdString();
    const QByteArray signedBytes = signedManual(certs);
    ASSERT_FALSE(signedBytes.isEmpty());
    const QByteArray manual = readFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF"));
    const qsizetype inside = signedBytes.indexOf(manual);
    ASSERT_GE(inside, 0) << "the signed file carries the manual";
    // One byte of the manual changed inside the signed file: its structure
    // still reads, its signature no longer matches.
    QByteArray tampered = signedBytes;
    tampered[inside + manual.size() / 2] = char(tampered[inside + manual.size() / 2] ^ 0x20);

    // The demo CA among the client's root certificates; the real signer as
    // the verification component.
    ASSERT_TRUE(QFile::copy(certs.ca(), QDir(m_env->GetRootCADirectory()).filePath(QStringLiteral("demo-ca.pem"))));
    m_env->m_componentFound[24] = 1;
    m_env->m_componentPaths[24] = QStringLiteral(QV_SIGNER_PATH);

    struct Case
    {
        const char* name;
        QByteArray served;
        const char* code;
    } cases[] = {
        {"signed", signedBytes, "000"},
        {"tampered", tampered, "-6"},
    };
    int minutes = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.served, minutes--);
        const int from = int(simtest::readRequestLog(m_log).size());
        const Verdict v = verify();
        EXPECT_EQ(v.code, QLatin1String(c.code));
        // What the signer checked is what the gateway holds, fetched now.
        EXPECT_EQ(v.hash, QString::fromLatin1(QCryptographicHash::hash(c.served, QCryptographicHash::Sha256).toHex()));
        EXPECT_TRUE(actionsSince(from).contains(QStringLiteral("GETIFSOBJ"))) << actionsSince(from).join(u' ').toStdString();
        if (QLatin1String(c.code) == QLatin1String("000")) {
            EXPECT_TRUE(v.signer.contains(QStringLiteral("Quovane Test signer"))) << v.signer.toStdString();
        } else {
            EXPECT_TRUE(v.signer.isEmpty());
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

} // namespace
} // namespace qv::test
