// Stored subfile settings and filters as the host keeps them: a defaults
// answer whose ENCODEDXML holds the stored document in Base64, the stored
// document itself (SETTINGS/SETTING/S or ROWS/ROW/F) and the settings text
// it carries ("602=R(CUSNAM;);"), applied to the ORDERS subfile. Any bytes
// read without fault, at each of those levels.
#include "FuzzSupport.h"
#include "FuzzModels.h"

#include "common/TestSupport.h"
#include "foundation/CBase64Coder.h"
#include "model/xfFilterField.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSettingsManager.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    auto root = qv::fuzz::loadOrders();
    xfFormatModel* subfile = root->FindFormatByName(QStringLiteral("ORDSFL"));
    qv::fuzz::check(subfile != nullptr, "the ORDERS subfile is there");

    const QString folder = qv::fuzz::scratchFolder(QStringLiteral("sflsettings"));
    const QString raw = folder + QStringLiteral("/raw.xml");
    const QString wrapped = folder + QStringLiteral("/answer.xml");
    CBase64Coder coder;
    coder.Encode(data, qsizetype(size));
    if (!qv::test::writeFile(raw, input)
        || !qv::test::writeFile(wrapped, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ENCODEDXML>"
                                             + coder.EncodedText() + "</ENCODEDXML></QVHEAD></QVDOC>\n"))
        return 0;

    for (const QString& path : {raw, wrapped}) {
        xfSflSettingsManager manager(subfile, nullptr);
        xfFilterFieldRows rows;
        manager.ReadEncodedSettings(path, 1, &rows);
        manager.ReadEncodedSettings(path, 0, nullptr);
        subfile->ApplyAttributeText(manager.GetText());
    }
    subfile->ApplyAttributeText(QString::fromUtf8(input));
    return 0;
}
