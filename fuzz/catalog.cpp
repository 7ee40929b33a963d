// Component catalogs: any file loads without fault and loading never writes.
// A save keeps the file being replaced as the first backup, also one that
// does not parse (its bytes are not lost and it no longer blocks the save),
// and the saved catalog loads back equal: version, menu texts and every
// field of every component.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLDocument.h"
#include "setup/core/CAHCatalog.h"

#include <QFileInfo>

#include <algorithm>

using qv::fuzz::check;

namespace {

// Flattens a component into one line, so that equality is a text comparison and a mismatch can be
// printed. The flags end it as a run of digits: with only m_system and m_autoVersion set,
// 10100000. A field left out here is not covered by the save and load check.
QString describe(const CAHComponentInfo& c)
{
    return QStringList{c.m_name, QString::number(c.m_type), c.m_fileName, c.m_fileVersion, c.m_productName,
                       c.m_productVersion, c.m_description, c.m_lastUpdate, QString::number(c.m_size),
                       QString::number(c.m_mtime), c.m_menuName, c.m_filePath, c.m_remotePath,
                       c.m_suggestedInstallPath, c.m_destinationSubdir, c.m_catalogName, c.m_autoRunComponent,
                       c.m_autoRunParams,
                       QStringLiteral("%1%2%3%4%5%6%7%8")
                           .arg(c.m_system)
                           .arg(c.m_shared)
                           .arg(c.m_autoVersion)
                           .arg(c.m_updateIfExist)
                           .arg(c.m_addToMenu)
                           .arg(c.m_addToQuickLaunch)
                           .arg(c.m_addToDesktop)
                           .arg(c.m_allowCustomPath)}
        .join(QLatin1Char('|'));
}

QStringList describe(const CAHCatalog& catalog)
{
    QStringList out;
    for (int i = 0; i < catalog.GetCount(); ++i)
        out << describe(*catalog.GetComponent(i));
    // Only the component lines are sorted, so their order in the catalog does not count. Menus are
    // appended afterwards in index order, so a changed menu order does make two descriptions
    // differ.
    std::sort(out.begin(), out.end());
    const CAHMenuManager& menus = catalog.GetMenuManager();
    for (int i = 0; i < menus.GetCount(); ++i) {
        const CAHMenuNode* node = menus.GetNode(i);
        out << QStringLiteral("menu %1 %2 %3")
                   .arg(node->GetName(), node->GetText(QStringLiteral("ENGLISH")),
                        node->GetText(QStringLiteral("ITALIANO")));
    }
    out << QStringLiteral("version ") + catalog.GetVersion();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString path = qv::fuzz::scratchFolder(QStringLiteral("catalog")) + QStringLiteral("/catalog.xml");
    if (!qv::test::writeFile(path, input))
        return 0;
    // Taken before the catalog touches the file, as an independent verdict for the check on the
    // count below.
    const bool parses = ZXMLDocument().Load(path) == 0;

    CAHCatalog catalog;
    catalog.SetPath(path);
    const int count = catalog.Load();
    check(count == catalog.GetCount(), "a load answers its count");
    check(qv::test::readFile(path) == input, "a load never writes");
    // Holds one way only: a file that parses may still give no components.
    check(parses || count == 0, "a file that does not parse loads empty");
    CAHMenuManager& menus = catalog.GetMenuManager();
    // The texts are discarded; the lookups need only survive odd menus, with a named language and
    // with an empty one.
    for (const QString& language : {QStringLiteral("ITALIANO"), QString()}) {
        menus.SetLanguage(language);
        for (int i = 0; i < menus.GetCount(); ++i)
            (void)menus.GetMenuText(menus.GetNode(i)->GetName());
    }

    // Values chosen to show narrowing: cut to 32 bits on the way through the file, 5000000000
    // would come back as 705032704 and fail the last comparison. 70000 likewise exceeds 65535, the
    // 16-bit limit.
    auto added = std::make_unique<CAHComponentInfo>();
    added->m_name = QStringLiteral("QvFuzzAdded");
    added->m_fileVersion = QStringLiteral("1, 2, 3, 70000");
    added->m_size = 5000000000LL;
    added->m_autoVersion = true;
    catalog.AddComponent(std::move(added));
    const int saved = catalog.Save();
    check(saved == 0, "a catalog takes a save");
    // The scratch folder was emptied for this input, so the backup can only come from this save.
    check(qv::test::readFile(path + QStringLiteral(".1.bak")) == input, "the replaced file is the first backup");
    for (int i = 0; i < catalog.GetCount(); ++i)
        check(!catalog.GetComponent(i)->m_name.isEmpty(), "a saved catalog holds no nameless entry");

    // A second object, so that what is compared comes from the file and not from memory.
    CAHCatalog again;
    again.SetPath(path);
    again.Load();
    // Described after the save, so anything Save changes in memory has to be in the file as well.
    const QStringList before = describe(catalog);
    const QStringList after = describe(again);
    check(before == after, "a saved catalog loads back equal",
          before.join(QLatin1Char('\n')) + QStringLiteral("\n--- now ---\n") + after.join(QLatin1Char('\n')));
    return 0;
}
