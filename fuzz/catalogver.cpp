// Version files: any file reads without fault, never writes, and gives a
// number that is never negative; the XML form's number is the attribute's
// leading digits, and a file that gives no XML version reads as the INI one.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "setup/core/CAHCatalogVerReader.h"
#include "setup/core/xfSetupManager.h"

using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString path = qv::fuzz::scratchFolder(QStringLiteral("catalogver")) + QStringLiteral("/catalog.ver");
    if (!qv::test::writeFile(path, input))
        return 0;
    for (const QString& key : {QStringLiteral("QUOVANE400"), QStringLiteral("CATALOG")}) {
        CAHCatalogVerReader reader(path, key);
        check(qv::test::readFile(path) == input, "a read never writes");
        check(reader.m_version >= 0, "a version is never negative");
        check(reader.m_found == 0 || reader.m_found == 1, "the found flag is a flag");
        if (!reader.m_found)
            check(reader.m_version == xfSetupManager::ReadVersionNumber(path, key),
                  "without an XML version the INI one counts");
        else if (reader.m_versionText.isEmpty())
            check(reader.m_version == 1, "an empty XML version reads as 1");
    }
    return 0;
}
