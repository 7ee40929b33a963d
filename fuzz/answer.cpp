// Gateway answers through both decoders, each loading the format data into
// its own ORDERS format tree (a header format and a subfile): the tree
// decoder walks the parsed document, the streaming decoder reads it in one
// pass and again from the kept copy. Any answer decodes without fault, and
// an answer that parses as a whole yields the same action and header values
// from both decoders.
#include "FuzzSupport.h"
#include "FuzzModels.h"

#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"

#include <QString>

using qv::fuzz::check;

namespace {

QString header(const xfQuovane400Response& r)
{
    return QStringList{r.m_action, r.m_jobKey, r.m_displayFileName, r.m_displayFileLibrary, r.m_masterFormatName,
                       r.m_message, r.m_formatNames.join(QLatin1Char(',')), QString::number(r.m_isWindow),
                       QString::number(r.m_hasSubfile), QString::number(r.m_displayFileCcsid)}
        .join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype length = qsizetype(size);

    // Tree decoder, then each format element into the format its name finds.
    auto treeRoot = qv::fuzz::loadOrders();
    xfQuovane400Response tree;
    const int treeAction = tree.DecodeHostResponseBuffer(bytes, length);
    if (tree.m_formatsElement) {
        for (xmlNodePtr e = tree.m_formatsElement->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            QString name = xfXmlGetPropW(e, "O");
            if (name.isNull())
                name = QString::fromUtf8(reinterpret_cast<const char*>(e->name));
            xfFormatModel* format = treeRoot->FindFormatByName(name);
            if (!format)
                continue;
            if (auto* sfl = dynamic_cast<xfSubfileModelEx*>(format))
                sfl->GetRows().RemoveFolders();
            tree.DecodeFormatData(e, format);
        }
    }

    // Streaming decoder: once with the header only, then into the models.
    auto streamRoot = qv::fuzz::loadOrders();
    xfQuovane400ResponseEx stream;
    const int streamAction = stream.DecodeHostResponseBuffer(bytes, length, nullptr);
    if (tree.Document() && stream.GetResult() == 0 && stream.GetErrorText().isEmpty()) {
        check(treeAction == streamAction, "both decoders find the same action",
              header(tree) + QStringLiteral(" / ") + header(stream));
        check(header(tree) == header(stream), "both decoders read the same header",
              header(tree) + QStringLiteral(" / ") + header(stream));
    }
    stream.DecodeHostResponseModel(streamRoot.get());
    xfQuovane400ResponseEx direct;
    direct.DecodeHostResponseBuffer(bytes, length, streamRoot.get());
    return 0;
}
