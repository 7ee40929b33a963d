/*
 * Carries dragged subfile rows from one part of the client to another by way of an XML file, and
 * turns the dropped rows into host batch text. On the drag side WriteDocument stores the document
 * and MakeMimeData wraps its path. On the drop side ReadDraggedPath must accept the data first;
 * its path then goes to ReadDocument and at the end to RemoveDocument, which do no ownership
 * checks themselves. BuildBatchText works on values prepared from the commands read, and the
 * process token is the one piece of state both sides share.
 */
#include "bars/xfCommandDrag.h"

#include "environment/xfEnvironmentHelpers.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/ZXMLNode.h"
#include "foundation/xfFileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRandomGenerator>

#include <unistd.h>

namespace xfCommandDrag {

namespace {

// The token and the path travel as "<token hex>\n<path>" in the private
// format.
QByteArray tokenPayload(const QString& path)
{
    // Hex digits contain no line feed, so the first one in the payload is the separator even when
    // the path has one of its own.
    return ProcessToken().toHex() + '\n' + path.toUtf8();
}

bool isElement(const ZXMLNode& node, const char* name)
{
    // The null test comes first because GetHandle() is dereferenced next; callers may therefore
    // pass the FirstChild() of an empty element.
    if (node.IsNull() || node.GetHandle()->type != XML_ELEMENT_NODE)
        return false;
    QString n;
    node.GetName(n);
    return n == QLatin1String(name);
}

QString textOf(const ZXMLNode& node)
{
    QString text;
    node.GetText(text);
    return text;
}

} // namespace

QByteArray ProcessToken()
{
    // Filled on the first call and kept until the process ends, so a drag begun in another running
    // client carries a different token and is refused.
    static const QByteArray token = [] {
        QByteArray bytes(32, '\0');
        // The count is in 32-bit words: 8 words fill the 32 bytes.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
        return bytes;
    }();
    return token;
}

QString WriteDocument(const QByteArray& document)
{
    const QString folder = xfGetPrivateTempFolder();
    if (folder.isEmpty())
        return {};
    const QString path = xfCreateUniqueTempFile(folder, QStringLiteral("QVC"));
    if (path.isEmpty())
        return {};
    QFile file(path);
    // A short write counts as a failure just like a failed open. The file already exists by then,
    // so it is removed before the empty path is returned.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size()) {
        file.close();
        QFile::remove(path);
        return {};
    }
    return path;
}

QMimeData* MakeMimeData(const QString& path)
{
    auto* data = new QMimeData;
    data->setText(path);
    data->setData(QLatin1String(kMimeType), tokenPayload(path));
    return data;
}

bool ReadDraggedPath(const QMimeData* data, QString& path)
{
    // Cleared before the checks, so a refused drop leaves no old path behind.
    path.clear();
    if (!data || !data->hasFormat(QLatin1String(kMimeType)))
        return false;
    const QByteArray payload = data->data(QLatin1String(kMimeType));
    const qsizetype line = payload.indexOf('\n');
    // Covers a missing separator (-1) and an empty token (0), and compares the token before the
    // path is looked at.
    if (line <= 0 || payload.left(line) != ProcessToken().toHex())
        return false;
    const QString named = QString::fromUtf8(payload.mid(line + 1));
    // Only a plain file of ours that this client put in its own folder.
    const QFileInfo info(named);
    // Both folders are compared in canonical form, so two spellings of one folder match while a
    // subfolder does not. The link test is needed besides isFile(), which follows links.
    const QString folder = xfGetPrivateTempFolder();
    if (folder.isEmpty() || named.isEmpty() || info.isSymLink() || !info.isFile()
        || !info.fileName().startsWith(QLatin1String("QVC"))
        || QDir(info.absolutePath()).canonicalPath() != QDir(folder).canonicalPath()
        || info.ownerId() != ::getuid())
        return false;
    path = info.absoluteFilePath();
    return true;
}

// Commands are appended to what the vector already holds. When the answer is false, neither output
// has been touched.
bool ReadDocument(const QString& path, std::vector<xfDnDCommands>& commands, QString& fieldData)
{
    ZXMLDocument document;
    if (path.isEmpty() || document.Load(path) != 0)
        return false;
    const ZXMLNode root = document.GetRootNode();
    if (!isElement(root, "CMDS"))
        return false;
    for (ZXMLNode child = root.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
        if (isElement(child, "CMD")) {
            xfDnDCommands command;
            // The inner CMD holds the command text, the outer one the row. A missing part stays
            // empty, a repeated one overwrites the former, and other elements are skipped.
            for (ZXMLNode part = child.FirstChild(); !part.IsNull(); part = part.NextSibling()) {
                if (isElement(part, "KEY"))
                    command.m_key = textOf(part);
                else if (isElement(part, "CMD"))
                    command.m_command = textOf(part);
                else if (isElement(part, "PRE"))
                    command.m_pre = textOf(part);
                else if (isElement(part, "POST"))
                    command.m_post = textOf(part);
            }
            commands.push_back(command);
        } else if (isElement(child, "FIELD")) {
            // ENV_DATA counts just as the first child; with several FIELD elements the last one
            // that has it wins.
            const ZXMLNode first = child.FirstChild();
            if (isElement(first, "ENV_DATA"))
                fieldData = textOf(first);
        }
    }
    return true;
}

void RemoveDocument(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

QString BuildBatchText(const std::vector<xfDnDCommandValues*>& batch, const QString& format,
                       const std::function<QString(const xfDnDCommandValues&)>& mode, QString& afterKey,
                       int total)
{
    const auto expandKeywords = [&format](QString& text) { xfExpandRequestKeywords(text, 1, QString(), format, 1); };
    QString text;
    QString postText;
    const int count = int(batch.size());
    afterKey.clear();
    for (const xfDnDCommandValues* value : batch)
        if (!value->m_afterKey.isEmpty()) {
            afterKey = value->m_afterKey;
            break;
        }
    for (int k = 1; k <= count; ++k) {
        const xfDnDCommandValues& value = *batch[size_t(k - 1)];
        QString pre = value.m_commandBefore;
        QString command = value.m_command;
        expandKeywords(pre);
        expandKeywords(command);
        // The post text is picked up here together with a non-empty pre text of the first value;
        // later values' pre and post texts are not written out.
        if (k == 1 && !pre.isEmpty()) {
            QString post = value.m_commandAfter;
            expandKeywords(post);
            text += QStringLiteral("<PRE>") + pre + QStringLiteral("</PRE>");
            postText = post;
        }
        const qsizetype at = command.indexOf(QLatin1String("('*DS'"));
        if (at >= 0) {
            // With 3 values and no total, the second value's block begins "003002"; with a total
            // of 5 it begins "005002". It is then cut or padded to exactly 100 characters.
            QString block = QStringLiteral("%1%2").arg(total >= 0 ? total : count, 3, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0'))
                + (mode ? mode(value) : QString());
            block = block.left(100).leftJustified(100, QLatin1Char(' '));
            // Skips the "('" and replaces the three characters *DS, so the quotes stay around the
            // block.
            command.replace(at + 2, 3, block);
        }
        text += QStringLiteral("<CMD%1>").arg(k) + command + QStringLiteral("</CMD%1>").arg(k);
    }
    // The closing part carries the batch's post text; an empty one adds
    // nothing for the host to run.
    if (count > 0 && !batch.back()->m_commandAfter.isEmpty() && !postText.isEmpty())
        text += QStringLiteral("<POST>") + postText + QStringLiteral("</POST>");
    return text;
}

QString DraggedValue(const QString& descriptor)
{
    const qsizetype open = descriptor.indexOf(QLatin1Char('<'));
    if (open < 0)
        return {};
    const qsizetype close = descriptor.indexOf(QLatin1Char('>'), open);
    // "<NAME;A;B>" gives "A;B", since the first semicolon divides name and value. Without a
    // closing bracket the rest of the text is taken; without a semicolon the value is empty.
    const QString pair = descriptor.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const qsizetype semi = pair.indexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : pair.mid(semi + 1);
}

} // namespace xfCommandDrag
