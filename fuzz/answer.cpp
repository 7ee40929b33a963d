// Gateway answers through both decoders, each loading the format data into
// its own ORDERS format tree (a header format and a subfile): the tree
// decoder walks the parsed document, the streaming decoder reads it in one
// pass and again from the kept copy. Any answer decodes without fault, and
// each decoder reads an answer the same when it is used for it again. (The
// two decoders are not compared: they differ by design on answers the
// gateway never sends, such as text before QVHEAD.)
#include "FuzzSupport.h"
#include "FuzzModels.h"

#include "host/FormatDataTestSupport.h"

#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400ResponseEx.h"
#include "model/xfFormatModel.h"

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
    const int treeAction = answers::treeLoad(tree, qv::fuzz::bytes(data, size), *treeRoot);

    // Streaming decoder: once with the header only, then into the models.
    auto streamRoot = qv::fuzz::loadOrders();
    xfQuovane400ResponseEx stream;
    const int streamAction = stream.DecodeHostResponseBuffer(bytes, length, nullptr);
    const QString streamHeader = header(stream);
    stream.DecodeHostResponseModel(streamRoot.get());
    xfQuovane400ResponseEx direct;
    direct.DecodeHostResponseBuffer(bytes, length, streamRoot.get());

    // A decoder used again for the same answer reads the same again.
    const QString treeHeader = header(tree);
    check(tree.DecodeHostResponseBuffer(bytes, length) == treeAction && header(tree) == treeHeader,
          "the tree decoder reads an answer the same twice", treeHeader + QStringLiteral(" / ") + header(tree));
    check(stream.DecodeHostResponseBuffer(bytes, length, nullptr) == streamAction && header(stream) == streamHeader,
          "the streaming decoder reads an answer the same twice",
          streamHeader + QStringLiteral(" / ") + header(stream));
    return 0;
}
