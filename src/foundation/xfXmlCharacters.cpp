/*
 * Replaces what XML 1.0 cannot carry by blanks, in UTF-16 strings, in UTF-8 bytes and in a whole
 * libxml2 tree. xfIsXmlChar() is the one rule for code points; the string and byte versions differ
 * in how they cut the input into characters. Both build a copy only from the first fault on, and
 * otherwise return the input itself. The tree walk passes each suitable node's content through the
 * byte version.
 */
#include "foundation/xfXmlCharacters.h"

namespace {

constexpr char kBlank = ' ';

// Accepts the single bytes that need no decoding: 0x20 to 0x7F, tab, line feed and carriage
// return.
bool isPlainByte(unsigned char b)
{
    return b >= 0x20 ? b < 0x80 : (b == '\t' || b == '\n' || b == '\r');
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point;
// 0 when the bytes there are not one (overlong forms, encoded surrogates
// and values above U+10FFFF are not).
int decodeUtf8(const unsigned char* text, qsizetype size, qsizetype i, char32_t& codePoint)
{
    const unsigned char lead = text[i];
    int length = 0;
    // The smallest code point that needs this length; anything below it is an overlong form.
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is never read past
    // that end.
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = text[i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    // C1 81 decodes to 0x41, which is below the two-byte minimum of 0x80, and so is rejected.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// A cheap first pass that spares plain ASCII content the copy and the decoding; null text needs
// nothing.
bool needsCleaning(const xmlChar* text)
{
    for (const xmlChar* c = text; c && *c; ++c) {
        if (!isPlainByte(*c))
            return true; // a control or a multi-byte sequence: look closer
    }
    return false;
}

void cleanContent(xmlNodePtr node)
{
    if (!node->content || !needsCleaning(node->content))
        return;
    const QByteArray before(reinterpret_cast<const char*>(node->content));
    const QByteArray after = xfXmlSafeUtf8(before);
    if (after == before)
        return;
    // Text, CDATA, comment and PI content is stored as is (never parsed for
    // entity references), so the cleaned bytes can replace it directly.
    xmlNodeSetContentLen(node, reinterpret_cast<const xmlChar*>(after.constData()),
                         static_cast<int>(after.size()));
}

void cleanNodes(xmlNodePtr node)
{
    // Siblings are walked in the loop and only children by recursion, so the stack grows with the
    // depth of the tree, not its width.
    for (; node; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            cleanContent(node);
            break;
        case XML_ELEMENT_NODE:
            // An attribute's value is held in child nodes of its own, which the element's child
            // list does not contain.
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                cleanNodes(attr->children);
            cleanNodes(node->children);
            break;
        // Entity references end here: their children belong to the shared entity declaration, not
        // to this place in the tree.
        default:
            break;
        }
    }
}

} // namespace

bool xfIsXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    if (c < 0xD800)
        return true;
    if (c < 0xE000)
        return false;
    if (c < 0x10000)
        return c != 0xFFFE && c != 0xFFFF;
    return c <= 0x10FFFF;
}

QString xfXmlSafeText(const QString& text)
{
    QString out;
    bool changed = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        bool keep = false;
        qsizetype units = 1;
        // Only a high surrogate directly followed by a low one is a pair; any other surrogate
        // leaves keep false and becomes one blank.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            keep = true; // a pair: U+10000 and above are all allowed
            units = 2;
        } else if (!c.isSurrogate()) {
            keep = xfIsXmlChar(c.unicode());
        }
        // Until the first fault nothing is copied. For "A", U+0001, "B" the copy starts as "A",
        // gains a blank, then "B"; the number of UTF-16 units stays the same.
        if (!keep && !changed) {
            out = text.left(i); // the copy starts at the first fault
            changed = true;
        }
        if (changed) {
            if (keep)
                out += QStringView(text).mid(i, units);
            else
                out += QLatin1Char(kBlank);
        }
        i += units;
    }
    return changed ? out : text;
}

QByteArray xfXmlSafeUtf8(const QByteArray& utf8)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype n = utf8.size();
    QByteArray out;
    bool changed = false;
    for (qsizetype i = 0; i < n;) {
        if (isPlainByte(text[i])) {
            if (changed)
                out += char(text[i]);
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const int length = decodeUtf8(text, n, i, codePoint);
        // Two tests are needed: EF BF BE is well-formed UTF-8 but decodes to U+FFFE, which XML
        // does not allow.
        const bool keep = length > 0 && xfIsXmlChar(codePoint);
        if (!keep && !changed) {
            out = utf8.left(i);
            changed = true;
        }
        if (changed) {
            if (keep)
                out.append(utf8.constData() + i, length);
            else
                out += kBlank;
        }
        // A well-formed but forbidden character is skipped whole and gives one blank, while a
        // malformed start advances one byte. E2 82 41 thus becomes two blanks and "A", and the
        // valid byte after the broken sequence is kept.
        i += length > 0 ? length : 1;
    }
    return changed ? out : utf8;
}

QByteArray xfXmlUtf8(const QString& text)
{
    return xfXmlSafeText(text).toUtf8();
}

void xfXmlCleanTree(xmlDocPtr doc)
{
    // Starting at the document's children also reaches comments and processing instructions
    // outside the root element.
    if (doc)
        cleanNodes(doc->children);
}
