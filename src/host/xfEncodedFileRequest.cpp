/*
 * Builds a complete XML request in memory around the Base64 text of one local file. The document
 * tree is owned by a smart pointer, so every return path frees it with all its nodes, and only the
 * serialized bytes leave the function.
 */
#include "host/xfEncodedFileRequest.h"

#include "foundation/CBase64Coder.h"
#include "host/xfXmlHelpers.h"

#include <QFile>

#include <memory>

QByteArray xfBuildEncodedFileRequest(const QString& user, const QString& company, const QString& group,
                                     const QString& language, const QString& action,
                                     const QList<QPair<QString, QString>>& extra, const QString& localFile)
{
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlNewDocument());
    if (!doc)
        return {};
    xmlNodePtr root = xfXmlNewDocNode(doc.get(), nullptr, "QVDOC", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr head = xfXmlNewChild(root, nullptr, "QVHEAD", QString());
    xfXmlNewTextChild(head, nullptr, "USER", user);
    xfXmlNewTextChild(head, nullptr, "COMPANYID", company);
    xfXmlNewTextChild(head, nullptr, "QVGRPID", group);
    xfXmlNewTextChild(head, nullptr, "QVLANGID", language);
    xfXmlNewTextChild(head, nullptr, "ACTION", action);
    for (const auto& [name, value] : extra)
        xfXmlNewTextChild(head, nullptr, name.toLatin1().constData(), value);
    QByteArray content;
    QFile local(localFile);
    // A file that cannot be opened is treated like an empty one: the request is still built, with
    // an empty ENCODEDXML and no encoding attribute, and the caller gets no sign of it.
    if (!localFile.isEmpty() && local.open(QIODevice::ReadOnly))
        content = local.readAll();
    if (content.isEmpty()) {
        xfXmlNewTextChild(head, nullptr, "ENCODEDXML", QString());
    } else {
        CBase64Coder coder;
        coder.Encode(reinterpret_cast<const unsigned char*>(content.constData()), content.size());
        xmlNodePtr encoded = xfXmlNewTextChild(head, nullptr, "ENCODEDXML", QString::fromLatin1(coder.EncodedText()));
        xfXmlSetProp(encoded, "encoding", "base64");
    }
    QByteArray buffer;
    // The empty result is thus reserved for a failure to create or serialize the document.
    if (xfXmlDocumentToBuffer(doc.get(), buffer) <= 0)
        return {};
    return buffer;
}
