#include "FuzzModels.h"

#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZDFFile.h"
#include "model/xfDisplayFile.h"
#include "model/xfSubfileModelEx.h"

#include <QFile>

namespace qv::fuzz {

std::unique_ptr<xfFormatModel> loadDefinition(const QByteArray& definition)
{
    xfInstallSubfileModel();
    const QString folder = scratchFolder(QStringLiteral("definition"));
    const QString document = folder + QStringLiteral("/DSPF.xml");
    const QString container = folder + QStringLiteral("/DSPF.zdf");
    {
        QFile f(document);
        if (!f.open(QIODevice::WriteOnly) || f.write(definition) != definition.size())
            return nullptr;
    }
    {
        ZDFFile zdf;
        check(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite) && zdf.StoreContent(document) == 1,
              "a definition can be stored in a container");
        zdf.Close();
    }
    auto root = std::make_unique<xfFormatModel>();
    xfDisplayFile file;
    if (file.ParseFile(container, root.get()) != 1)
        return nullptr;
    return root;
}

std::unique_ptr<xfFormatModel> loadOrders()
{
    QFile f(qv::test::fixturePath(QStringLiteral("answers/ORDERS.xml")));
    check(f.open(QIODevice::ReadOnly), "the ORDERS definition is there");
    auto root = loadDefinition(f.readAll());
    check(root != nullptr, "the ORDERS definition reads");
    return root;
}

} // namespace qv::fuzz
