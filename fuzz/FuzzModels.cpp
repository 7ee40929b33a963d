/*
 * Turns definition bytes into a format tree by way of the disk: they are written as DSPF.xml,
 * stored in DSPF.zdf beside it, and the container is parsed. A failed write or store aborts as a
 * finding, while a failed parse gives null. Both loaders share these two steps and differ in how
 * often they store.
 */
#include "FuzzModels.h"

#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZDFFile.h"
#include "model/xfDisplayFile.h"
#include "model/xfSubfileModelEx.h"


namespace qv::fuzz {

namespace {

// Stores `definition` as the container `folder`/DSPF.zdf; its path.
QString storeDefinition(const QString& folder, const QByteArray& definition)
{
    const QString document = folder + QStringLiteral("/DSPF.xml");
    const QString container = folder + QStringLiteral("/DSPF.zdf");
    check(qv::test::writeFile(document, definition), "a definition can be written");
    ZDFFile zdf;
    check(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite) && zdf.StoreContent(document) == 1,
          "a definition can be stored in a container");
    // Closed before the path is handed out, because parseContainer reads the same file by name.
    zdf.Close();
    return container;
}

std::unique_ptr<xfFormatModel> parseContainer(const QString& container)
{
    xfInstallSubfileModel();
    auto root = std::make_unique<xfFormatModel>();
    xfDisplayFile file;
    // Any result but 1 counts as unreadable; a partly filled root is freed here.
    if (file.ParseFile(container, root.get()) != 1)
        return nullptr;
    return root;
}

} // namespace

std::unique_ptr<xfFormatModel> loadDefinition(const QByteArray& definition)
{
    return parseContainer(storeDefinition(scratchFolder(QStringLiteral("definition")), definition));
}

std::unique_ptr<xfFormatModel> loadOrders()
{
    // Stored once; every input gets a fresh tree read from it.
    static const QString container = [] {
        const QByteArray definition = qv::test::readFile(qv::test::fixturePath(QStringLiteral("answers/ORDERS.xml")));
        check(!definition.isEmpty(), "the ORDERS definition is there");
        return storeDefinition(qv::test::freshFolder(QStringLiteral("orders")), definition);
    }();
    auto root = parseContainer(container);
    // Null aborts here, so callers may dereference the result unchecked.
    check(root != nullptr, "the ORDERS definition reads");
    return root;
}

} // namespace qv::fuzz
