#include "FuzzModels.h"

#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZDFFile.h"
#include "model/xfDisplayFile.h"
#include "model/xfSubfileModelEx.h"

#include <QFile>

namespace qv::fuzz {

namespace {

// Stores `definition` as the container `folder`/DSPF.zdf; its path.
QString storeDefinition(const QString& folder, const QByteArray& definition)
{
    const QString document = folder + QStringLiteral("/DSPF.xml");
    const QString container = folder + QStringLiteral("/DSPF.zdf");
    QFile f(document);
    check(f.open(QIODevice::WriteOnly) && f.write(definition) == definition.size(), "a definition can be written");
    f.close();
    ZDFFile zdf;
    check(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite) && zdf.StoreContent(document) == 1,
          "a definition can be stored in a container");
    zdf.Close();
    return container;
}

std::unique_ptr<xfFormatModel> parseContainer(const QString& container)
{
    xfInstallSubfileModel();
    auto root = std::make_unique<xfFormatModel>();
    xfDisplayFile file;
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
        QFile f(qv::test::fixturePath(QStringLiteral("answers/ORDERS.xml")));
        check(f.open(QIODevice::ReadOnly), "the ORDERS definition is there");
        return storeDefinition(qv::test::freshFolder(QStringLiteral("orders")), f.readAll());
    }();
    auto root = parseContainer(container);
    check(root != nullptr, "the ORDERS definition reads");
    return root;
}

} // namespace qv::fuzz
