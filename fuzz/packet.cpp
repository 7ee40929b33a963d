// Packet files. Any file reads without fault. Only an INI packet is
// rewritten on reading, into XML that reads back as the INI packet read
// (characters XML cannot carry become blanks); any other file keeps its
// bytes, and one that does not parse refuses a save. A packet read from any
// file, saved and read back, is the same packet.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/xfXmlCharacters.h"
#include "setup/core/CPacketFile.h"
#include "setup/core/CXPKTFile.h"

#include <QFile>

using qv::fuzz::check;

namespace {

QString summary(const CXPKTFile& p)
{
    QStringList names;
    for (int i = 0; i < p.GetComponentCount(); ++i)
        names << p.GetComponent(i)->m_name;
    return QStringList{p.GetProductCode(), p.GetDescription(), p.GetFileName(), p.GetProductVersion(),
                       p.GetInstallPath(), QString::number(p.GetLastUpdate()), names.join(QLatin1Char(';')),
                       QString::number(p.GetPostInstallCount()), QString::number(p.GetPreUninstallCount())}
        .join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString folder = qv::fuzz::scratchFolder(QStringLiteral("packet"));
    const QString path = folder + QStringLiteral("/product.pkt");
    if (!qv::test::writeFile(path, input))
        return 0;
    const bool declared = input.startsWith("<?xml");
    const bool ini = !declared && CPacketFile::IsPacket(path);
    const bool parses = ZXMLDocument().Load(path) == 0;
    const bool blank = input.trimmed().isEmpty();

    CXPKTFile packet(path);
    const QByteArray after = qv::test::readFile(path);
    if (!ini) {
        check(after == input, "only an INI packet is rewritten on reading");
    } else {
        check(ZXMLDocument().Load(path) == 0, "a converted packet is XML that parses");
        // The same INI packet read by itself, from a copy.
        const QString copy = folder + QStringLiteral("/copy.pkt");
        check(qv::test::writeFile(copy, input), "a copy of the input is written");
        const CPacketFile old(copy);
        QStringList names;
        for (int i = 0; i < old.GetComponentCount(); ++i)
            names << xfXmlSafeText(old.GetComponentName(i));
        QStringList got;
        for (int i = 0; i < packet.GetComponentCount(); ++i)
            got << packet.GetComponent(i)->m_name;
        check(packet.GetProductCode() == xfXmlSafeText(old.GetProductCode())
                  && packet.GetDescription() == xfXmlSafeText(old.GetDescription())
                  && packet.GetFileName() == xfXmlSafeText(old.GetFileName()) && got == names,
              "a converted packet reads back as the INI packet", summary(packet));
        const CXPKTFile again(path);
        check(qv::test::readFile(path) == after, "a converted packet is read without a rewrite");
        check(again == packet, "a converted packet reads back the same", summary(again) + QStringLiteral(" / ") + summary(packet));
    }

    if (!ini && !parses && !blank) {
        CXPKTFile changed(packet);
        changed.SetProductCode(QStringLiteral("QvFuzz"));
        check(changed.Save() == -1, "a file that does not parse refuses a save");
        check(qv::test::readFile(path) == input, "a file that does not parse is left as it was");
    }

    CXPKTFile copy(packet);
    copy.SetPath(folder + QStringLiteral("/saved.xml"));
    check(copy.Save() == 0, "a packet saves to a new file");
    const CXPKTFile back(copy.GetPath());
    check(back == packet, "a saved packet reads back the same", summary(back) + QStringLiteral(" / ") + summary(packet));
    return 0;
}
