/*
 * Builds the names, revisions and command texts used for stored attachments and reads two kinds of
 * host answer. For a new link the stem, stamp, revision and extension are worked out separately
 * and joined by StoredLinkPath; ReplaceRevisionInPath can later swap the revision inside such a
 * path. Revisions are compared and advanced as whole numbers through RevisionNumber. Both answer
 * readers start from answerHead, which parses the file and checks its outer elements. The
 * functions share only constant tables and markers, so they need no order of calls.
 */
#include "attachments/core/xfAttachmentRules.h"

#include "attachments/core/xfLinkClass.h"
#include "environment/xfGatewayNames.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDateUtils.h"

#include <libxml/tree.h>

void xfChangeCharCaseAt(QString& text, int index)
{
    if (index < 0 || index >= text.size())
        return;
    // The string form of toUpper can return more than one character, which is what lets the size
    // test notice such a letter; the QChar form maps one to one.
    const QString upper = QString(text.at(index)).toUpper();
    // A letter whose capital is longer (ß) stays as it is: the position of
    // every later character must not move.
    if (upper.size() == 1)
        text[index] = upper.at(0);
}

namespace xfAttachmentRules {

namespace {

// `word` is what KindOf matches in host data, `caption` the text used for display. They differ for
// KindDelete, so one can't stand in for the other.
struct KindText {
    const char* word;
    int kind;
    int captionId;
    const char* caption;
};
const KindText kKinds[] = {
    {"MODIFICA", KindChange, 58152, "MODIFICA"},
    {"AGGIUNTA", KindAdd, 58151, "AGGIUNTA"},
    {"NUOVA REVISIONE", KindNewRevision, 58153, "NUOVA REVISIONE"},
    {"ANNULLAMENTO", KindDelete, 58154, "ELIMINAZIONE"},
};

// Searches by value because the rows are not in the order of the enum: KindChange is 0 and KindAdd
// is 1, but KindNewRevision comes before KindDelete only by position. KindNone has no row and
// gives null.
const KindText* kindEntry(int kind)
{
    for (const KindText& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The name of a path after its last "/" (or backslash).
QString baseName(const QString& path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is
    // returned. A path ending in a separator gives an empty name.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// The extension of a name, without the dot; empty without one.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Only the last extension goes: "x.pdf.p7m" becomes "x.pdf", which lets LinkExtension look at the
// inner one.
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

const xmlNode* firstElement(const xmlNode* node)
{
    // A null node is accepted, so the result of a failed answerHead can be passed straight in.
    for (const xmlNode* n = node ? node->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// The text of the element's first child node that is not blank.
QString fieldText(const xmlNode* element)
{
    // Only direct text is looked at, not text inside nested elements. The result keeps its outer
    // blanks; a caller that minds them must trim.
    for (const xmlNode* n = element->children; n; n = n->next) {
        if (n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE)
            continue;
        const QString text = xfXmlGetTextW(n);
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QString();
}

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// The QVHEAD of an answer file (the first element of its QVDOC root), or
// null; `doc` keeps the tree.
const xmlNode* answerHead(const QString& path, std::unique_ptr<xmlDoc, DocDeleter>& doc)
{
    // The returned node points into the tree held by `doc`, so the caller has to keep `doc` alive
    // for as long as it uses the node.
    doc.reset(xfXmlParseFile(path));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!named(root, "QVDOC"))
        return nullptr;
    const xmlNode* head = firstElement(root);
    return named(head, "QVHEAD") ? head : nullptr;
}

void fillClassField(xfLinkClass& c, const QByteArray& name, const QString& value)
{
    // Only the first character decides: "S" and "SI" give 1, while "s", "N" and empty text give 0.
    const auto flag = [&value] { return value.startsWith(QLatin1Char('S')) ? 1 : 0; };
    if (name == "XCLSDO")
        c.m_XCLSDO = value;
    else if (name == "XCLSDS")
        c.m_XCLSDS = value;
    else if (name == "XP1LNK")
        c.m_XP1LNK = value;
    else if (name == "XP2LNK")
        c.m_XP2LNK = value;
    else if (name == "XM1LNK")
        c.m_XM1LNK = value;
    else if (name == "XP3LNK")
        c.m_XP3LNK = value;
    else if (name == "XBLPDF")
        c.m_XBLPDF = flag();
    else if (name == "XBLZIP")
        c.m_XBLZIP = flag();
    else if (name == "XSSFP7")
        c.m_XSSFP7 = flag();
    else if (name == "XSSFPO")
        c.m_XSSFPO = flag();
    else if (name.startsWith("XLICD")) {
        bool ok = false;
        const int n = name.mid(5).toInt(&ok);
        // The number is written back and compared so that only its plain form is accepted:
        // "XLICD1" fills index 0, while "XLICD01" is passed over although it also converts to 1.
        // The range test keeps the index inside the array.
        if (ok && n >= 1 && n <= xfLinkClass::kDataSources && name.mid(5) == QByteArray::number(n))
            c.m_XLICD[n - 1] = value;
    }
}

} // namespace

int KindOf(const QString& text)
{
    for (const KindText& k : kKinds)
        if (text == QLatin1String(k.word))
            return k.kind;
    return KindNone;
}

int KindCaptionId(int kind)
{
    const KindText* k = kindEntry(kind);
    return k ? k->captionId : 0;
}

QString KindCaptionDefault(int kind)
{
    const KindText* k = kindEntry(kind);
    return k ? QString::fromLatin1(k->caption) : QString();
}

void ReplaceAccentedLetters(QString& text)
{
    xfReplaceCommonAccents(text);
    text.replace(QChar(u'é'), QLatin1Char('e'));
}

void MakeNameFromTitle(QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    text.remove(0, first);
    // Accents must go before the ASCII filter, which would drop the letter and capitalise the next
    // one: "réseau" would end as "RSeau" instead of "Reseau".
    ReplaceAccentedLetters(text);
    xfChangeCharCaseAt(text, 0);
    QString out;
    out.reserve(text.size());
    bool upperNext = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        // A dropped run sets the flag once and the next kept character uses it up, even a digit:
        // "rev. 2a" gives "Rev2a".
        if (!keep) {
            upperNext = true;
            continue;
        }
        out += upperNext ? c.toUpper() : c;
        upperNext = false;
    }
    text = out;
}

int RevisionNumber(const QString& revision)
{
    // The value is made of the digits, not of the decimal place, so "1.5" is 15 and ranks below
    // "1.05", which is 105. Comparisons hold only for texts with two decimals.
    QString digits = revision;
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString NextRevision(const QString& hostRevision)
{
    QString digits = hostRevision;
    digits.remove(QLatin1Char('.'));
    // Blank text is caught first because RevisionNumber reads it as 0, which would lead to "0.01"
    // instead of "1.00".
    if (digits.trimmed().isEmpty())
        return QStringLiteral("1.00");
    const int next = RevisionNumber(hostRevision) + 1;
    // The field holds one digit, a point and two digits.
    if (next > 999 || next < 1)
        return QString();
    // Padding to three digits keeps the point at position 1: 1.05 is 105, then "106" and "1.06";
    // 0.05 is 5, then "006" and "0.06".
    QString text = QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
    text.insert(1, QLatin1Char('.'));
    return text;
}

bool RevisionAbove(const QString& revision, const QString& hostRevision)
{
    return RevisionNumber(revision) > RevisionNumber(hostRevision);
}

QString ReplaceRevisionInPath(const QString& path, const QString& revision)
{
    static const QString marker = QStringLiteral("-Rev(");
    const qsizetype at = path.indexOf(marker);
    if (at < 0)
        return path;
    // The probe only decides whether the revision is empty; the text put into the path is the
    // revision as it was given.
    QString probe = revision;
    probe.remove(QLatin1Char('.'));
    qsizetype lead = 0;
    while (lead < probe.size() && probe.at(lead) == QLatin1Char(' '))
        ++lead;
    const bool empty = lead >= probe.size();
    QString out = path;
    // Exactly four characters are replaced, so the path must already hold a "d.dd" revision:
    // "A-Rev(1.05).doc" with "1.06" gives "A-Rev(1.06).doc". A shorter one would let the cut take
    // the closing bracket as well.
    out.replace(at + marker.size(), 4, empty ? QString() : revision);
    return out;
}

QString LinkStem(const QString& title, const QString& chosenName)
{
    if (!title.isEmpty()) {
        QString stem = title;
        MakeNameFromTitle(stem);
        return stem;
    }
    return chosenName.section(QLatin1Char('-'), 0, 0).toUpper();
}

QString LinkExtension(const QString& workingFile, bool* signedName)
{
    // Cleared before any return so that the caller's flag never keeps an old value; a null pointer
    // is allowed.
    if (signedName)
        *signedName = false;
    const QString name = baseName(workingFile);
    const QString extension = extensionOf(name).toUpper();
    if (extension != QLatin1String("P7M"))
        return extension;
    const QString inner = withoutExtension(name);
    const QString innerExtension = extensionOf(inner);
    // A stored name such as "X-Rev(1.00).p7m" leaves "X-Rev(1.00)", whose last dot belongs to the
    // revision. Without the bracket test "00)" would be taken for the inner extension.
    if (inner.endsWith(QLatin1Char(')')) || innerExtension.isEmpty())
        return extension;
    if (signedName)
        *signedName = true;
    return innerExtension;
}

QString LinkStamp(const QDateTime& when)
{
    // MM is the month and mm the minute: 5 March 2024, 14:07 gives "-Id(20240305.1407)". Two links
    // with the same stem and revision in the same minute get the same name.
    return QStringLiteral("-Id(%1)").arg(when.toString(QStringLiteral("yyyyMMdd.HHmm")));
}

QString StoredLinkPath(const QString& folder, const QString& stem, const QString& stamp, const QString& revision,
                       const QString& extension, bool signedName)
{
    QString base = folder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // All values go into one arg call, so a "%1" inside a folder or stem stays plain text; chained
    // calls would replace it.
    QString path = QStringLiteral("%1/Rev/%2%3-Rev(%4).%5").arg(base, stem, stamp, revision, extension);
    if (signedName)
        path += QStringLiteral(".p7m");
    return path;
}

QString ModelDocumentExtension(const QString& modelPath)
{
    const qsizetype dot = modelPath.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? QString() : modelPath.mid(dot + 1).toUpper();
    if (extension == QLatin1String("DOT"))
        extension = QStringLiteral("DOC");
    else if (extension == QLatin1String("XLT"))
        extension = QStringLiteral("XLS");
    else if (extension == QLatin1String("POT"))
        extension = QStringLiteral("PPT");
    return extension;
}

QString CopyTarget(const QString& folder, const QString& storedLinkPath, const QString& copyPath)
{
    const QString linkName = baseName(storedLinkPath);
    const QString linkExtension = extensionOf(linkName).toLower();
    const QString copyExtension = extensionOf(baseName(copyPath)).toLower();
    // The stored link is tested first, so a link that is already ".p7m" keeps its name whatever
    // the copy is. For a link "A.doc", a ".p7m" copy becomes "A.doc.p7m" and a ".pdf" copy
    // "A.pdf".
    if (linkExtension == QLatin1String("p7m"))
        return QStringLiteral("%1/%2").arg(folder, linkName);
    if (copyExtension == QLatin1String("p7m"))
        return QStringLiteral("%1/%2.p7m").arg(folder, linkName);
    if (copyExtension == QLatin1String("pdf"))
        return QStringLiteral("%1/%2.pdf").arg(folder, withoutExtension(linkName));
    return QString();
}

QString CallCommand(const QString& program, const QStringList& parameters)
{
    // Each value is quoted on its own and the quotes are added after the doubling, so that an
    // apostrophe in a value can't end it early. The program name goes in as given.
    QStringList quoted;
    for (const QString& p : parameters)
        quoted << QStringLiteral("'%1'").arg(xfQuoteLiteralText(p));
    return QStringLiteral("CALL PGM(%1) PARM(%2)").arg(program, quoted.join(QLatin1Char(' ')));
}

int ReadClassList(const QString& path, std::vector<std::unique_ptr<xfLinkClass>>& out)
{
    std::unique_ptr<xmlDoc, DocDeleter> doc;
    const xmlNode* head = answerHead(path, doc);
    // A file that can't be parsed or has another root arrives here as null and fails the one test
    // below; `out` is then left as it was.
    const xmlNode* records = firstElement(head);
    if (!named(records, "QVRECORDS"))
        return 0;
    for (const xmlNode* r = records->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE)
            continue;
        auto c = std::make_unique<xfLinkClass>();
        for (const xmlNode* f = r->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE)
                fillClassField(*c, QByteArray(reinterpret_cast<const char*>(f->name)), fieldText(f));
        out.push_back(std::move(c));
    }
    return 1;
}

QString ReadLastRevision(const QString& path)
{
    std::unique_ptr<xmlDoc, DocDeleter> doc;
    const xmlNode* head = answerHead(path, doc);
    // The first XLIVME decides, even when it is blank; later ones are not looked at.
    for (const xmlNode* n = head ? head->children : nullptr; n; n = n->next)
        if (named(n, "XLIVME"))
            return fieldText(n).trimmed();
    return QString();
}

} // namespace xfAttachmentRules
