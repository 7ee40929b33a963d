#pragma once

#include "SetupTestSupport.h"

#include "common/SigningKey.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "setup/core/CApplicationHandler.h"
#include "setup/core/xfInstallHelpers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

// The engine with a transport that copies from a folder of the test: the
// host path's base name is looked up there.
class FolderEngine : public CApplicationHandler
{
public:
    explicit FolderEngine(const QString& source) : m_source(source) {}

    int DownloadFile(const QString& hostPath, const QString& localPath) override
    {
        requests << hostPath;
        const QString from = m_source + QLatin1Char('/') + QFileInfo(hostPath).fileName();
        QFile::remove(localPath);
        return QFile::exists(from) && QFile::copy(from, localPath) ? 1 : 0;
    }

    QStringList requests;

private:
    QString m_source;
};

// Install roots, a publisher key in the settings and a folder of signed
// files that the test engine downloads from.
class InstallTest : public SetupFiles
{
protected:
    void SetUp() override
    {
        SetupFiles::SetUp();
        xfForgetScheduledReplacements();
        xfSetSetupRestartNeeded(false);
        QFile::remove(xfPendingReplacementsFile());
        host = base + QStringLiteral("/host");
        download = base + QStringLiteral("/download");
        QDir().mkpath(host);
        ASSERT_TRUE(key.make(base + QStringLiteral("/key")));
        xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                             QString::fromLatin1(xfComponentPublisherKeySetting), key.publicPem);
        xfGetSharedComponentsFolder(shared);
        xfGetLogFolder(logFolder);
        QDir(logFolder).removeRecursively();
    }

    // A file of the host folder (the remote catalog describes it).
    void hostFile(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(qv::test::writeFile(host + QLatin1Char('/') + name, bytes));
    }

    // A catalog file holding `components` (COMPONENT elements).
    QString catalogFile(const QString& name, const QString& components)
    {
        const QString path = base + QLatin1Char('/') + name;
        qv::test::writeFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<CATALOG Version=\"1\"><MENU><NODE NAME=\"QUOVANE\" "
                                                 "ENGLISH=\"Quovane Applications\"/></MENU>%1</CATALOG>\n")
                                      .arg(components)
                                      .toUtf8());
        return path;
    }

    // The remote catalog: the publisher's, verified when it arrived. An
    // entry that gives no hash is given the size and SHA-256 of its file in
    // the host folder as it is now (a file changed later is not the one the
    // catalog describes).
    void loadRemote(CApplicationHandler& engine, const QString& components)
    {
        engine.GetRemoteCatalog().SetPath(catalogFile(QStringLiteral("remote.xml"), components));
        engine.GetRemoteCatalog().Load();
        for (int i = 0; i < engine.GetRemoteCatalog().GetCount(); ++i) {
            CAHComponentInfo* entry = engine.GetRemoteCatalog().GetComponent(i);
            QFile file(host + QLatin1Char('/') + entry->m_fileName);
            if (!entry->m_sha256.isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (entry->m_size == 0)
                entry->m_size = bytes.size();
            entry->m_sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }

    void loadLocal(CApplicationHandler& engine, const QString& components)
    {
        const QString path = engine.GetLocalCatalog().GetPath();
        QFile::remove(path);
        QFile::rename(catalogFile(QStringLiteral("local.xml"), components), path);
        engine.GetLocalCatalog().Load();
    }

    // A packet file: a PRODUCT element with `attributes` around `children`.
    QString packetFile(const QString& attributes, const QString& children)
    {
        const QString path = base + QStringLiteral("/product.pkt");
        qv::test::writeFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRODUCT %1>%2</PRODUCT>\n")
                                      .arg(attributes, children)
                                      .toUtf8());
        return path;
    }

    QString installLog() const
    {
        return QString::fromLocal8Bit(qv::test::readFile(logFolder + QStringLiteral("/ZSetupMgr.log")));
    }

    static QByteArray contents(const QString& path) { return qv::test::readFile(path); }

    QString host, download, shared, logFolder;
    SigningKey key;
};
