// Publishing a standard document with the real converter: qv-convert and
// LibreOffice turn a document made here into a page the host then keeps.
#include "help/HelpSimFixture.h"

#include "platform/RegistryHive.h"

#include <QProcess>
#include <QStandardPaths>

using namespace helptest;

namespace {

// Runs qv-convert once; true when it left the ready marker.
bool runConverter(const QString& source, const QString& output)
{
    QProcess p;
    p.start(QStringLiteral(QV_CONVERT_PATH), {QLatin1String("/F") + source, QLatin1String("/O") + output,
                                              QStringLiteral("/Rt.rdy"), QStringLiteral("/Et.err")});
    p.waitForFinished(180000);
    const QString marker = QFileInfo(source).absolutePath() + QStringLiteral("/t.rdy");
    const bool ready = QFile::exists(marker);
    QFile::remove(marker);
    QFile::remove(QFileInfo(source).absolutePath() + QStringLiteral("/t.err"));
    return ready;
}

bool officeInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

} // namespace

TEST_F(HelpSimTest, ConverterPublishesADocumentAsAPage)
{
    const QFileInfo program(QStringLiteral(QV_CONVERT_PATH));
    ASSERT_TRUE(qv::platform::RegistryHive(qv::platform::Hive::Machine).createKey(xfGetProductRootPath()));
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSHTMLCNV"), program.absolutePath(), program.fileName()));
    editor.m_keys.m_standard = 1;
    editor.m_keys.m_userSelected = 0;

    // A spreadsheet made here (the converter's own other direction).
    const QString folder = qv::test::freshFolder(QStringLiteral("doc"));
    qv::test::writeFile(folder + QStringLiteral("/listino.csv"), "Articolo,Prezzo\nOrdini clienti,10\n");
    const QString document = folder + QStringLiteral("/listino.xls");
    const bool made = runConverter(folder + QStringLiteral("/listino.csv"), document);
    if (!officeInstalled()) {
        // Without LibreOffice nothing is converted and publishing says so.
        EXPECT_FALSE(made);
        qv::test::writeFile(document, "not converted");
        pick(QStringLiteral("Listino"), document);
        EXPECT_FALSE(editor.Archive());
        EXPECT_EQ(boxes, QStringList{text(57403)});
        return;
    }
    ASSERT_TRUE(made);
    pick(QStringLiteral("Listino"), document);
    const QString name = QFileInfo(editor.m_workingPath).completeBaseName();
    ASSERT_TRUE(editor.Archive()) << boxes.join(QLatin1Char('|')).toStdString();
    const QString page = hostFile(QStringLiteral("/QVHQVDEMO/1/") + name + QStringLiteral(".HTM"));
    EXPECT_TRUE(qv::test::readFile(page).contains("Ordini clienti"));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), page});
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // The master went to the edit folder; no marker and no local copy is left.
    EXPECT_TRUE(QFile::exists(hostFile(QStringLiteral("/EQVHQVDEMO/1/") + name + QStringLiteral(".XLS"))));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("listino.csv")});
}
