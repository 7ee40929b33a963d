// The installed-products list: any file loads without fault and loading
// never writes. A list that does not parse is never overwritten (a save
// fails and leaves its bytes); any other list, with one product replaced
// and one added, saves and loads back the same products in the same order.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/xfProductFolders.h"
#include "setup/core/CXPGMFile.h"

#include <QDir>
#include <QFile>

using qv::fuzz::check;

namespace {

QString codes(const CXPGMFile& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetProduct(i)->GetProductCode();
    return out.join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list lives in the application-data folder: one for every input.
    static const QString folder = [] {
        const QString f = qv::test::isolatedRoot() + QStringLiteral("/pgmlist-appdata");
        QDir().mkpath(f);
        xfSetMainAppDataFolder(f);
        return f;
    }();
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString path = folder + QStringLiteral("/zqdpgm.xml");
    QFile::remove(path);
    if (!qv::test::writeFile(path, input))
        return 0;
    const bool parses = ZXMLDocument().Load(path) == 0;
    const bool blank = input.trimmed().isEmpty();

    CXPGMFile list;
    check(list.GetPath() == path, "the list is the application-data folder's");
    check(qv::test::readFile(path) == input, "a load never writes");
    check(parses || list.GetCount() == 0, "a list that does not parse loads empty");

    if (list.GetCount() > 0) {
        const CXPKTFile first(*list.GetProduct(0));
        list.ReplaceProduct(first);
        check(list.GetCurrentProduct() && list.GetCurrentProduct()->GetProductCode() == first.GetProductCode(),
              "a replaced product is current");
    }
    CXPKTFile added;
    added.SetProductCode(QStringLiteral("QvFuzzAdded"));
    auto command = std::make_unique<CXPKTFileCommand>();
    command->m_action = QStringLiteral("unzip");
    added.AddPostInstallCommand(std::move(command));
    list.AddProduct(added);

    const int saved = list.Save();
    if (!parses && !blank) {
        check(saved == -1, "a list that does not parse refuses a save");
        check(qv::test::readFile(path) == input, "a list that does not parse is left as it was");
        return 0;
    }
    check(saved == 0, "a list that parses takes a save");
    CXPGMFile again;
    bool same = again.GetCount() == list.GetCount();
    for (int i = 0; same && i < list.GetCount(); ++i)
        same = *again.GetProduct(i) == *list.GetProduct(i);
    check(same, "a saved list loads back the same", codes(list) + QStringLiteral(" / ") + codes(again));
    return 0;
}
