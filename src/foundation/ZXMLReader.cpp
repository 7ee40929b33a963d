#include "foundation/ZXMLReader.h"
#include "foundation/ZXMLReaderInput.h"

#include <QFile>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <exception>

// The library calls these with the reader as its user data.
struct ZXMLReader::Events
{
    template <typename F>
    static void guarded(ZXMLReader* reader, F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            reader->m_errorText = QString::fromUtf8(e.what());
            reader->m_done = 1;
        } catch (...) {
            reader->m_errorText = QStringLiteral("exception in an XML event handler");
            reader->m_done = 1;
        }
    }

    static xmlEntityPtr getEntity(void*, const xmlChar* name)
    {
        return xmlGetPredefinedEntity(name);
    }

    static void startDocument(void*) {}
    static void endDocument(void*) {}

    static void startElement(void* ctx, const xmlChar* name, const xmlChar** atts)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_done)
            return;
        ZXMLReaderNode* started = nullptr;
        guarded(reader, [&] {
            if (reader->m_depth == reader->m_stack.size())
                reader->m_stack.push_back(std::make_unique<ZXMLReaderNode>());
            ZXMLReaderNode* node = reader->m_stack[reader->m_depth].get();
            started = node;
            // Element names live in the parser's dictionary for the whole
            // parse: the node points at them instead of copying each.
            // A node mostly meets the same element again (the same cell of
            // the next row): the same dictionary name needs no new look.
            const char* const* attributes = reinterpret_cast<const char* const*>(atts);
            const char* bytes = reinterpret_cast<const char*>(name);
            if (bytes && node->HasSharedName(bytes))
                node->StartAgain(attributes);
            else if (const qsizetype length = reader->sharedNameLength(bytes); length >= 0)
                node->StartWithSharedName(bytes, length, attributes);
            else
                node->Start(bytes, attributes);
            ++reader->m_depth;
            reader->m_current = node;
            reader->OnStartElement();
            node->KeepAttributes();
        });
        // The parser's attributes go with this event, kept or not.
        if (started)
            started->DropAttributes();
        stopWhenAsked(reader);
    }

    // A handler asked for the end: the library stops reading.
    static void stopWhenAsked(ZXMLReader* reader)
    {
        if (reader->m_stopAsked && !reader->m_stopped && reader->m_ctxt) {
            reader->m_stopped = true;
            reader->m_wellFormedAtStop = reader->m_ctxt->wellFormed != 0;
            xmlStopParser(reader->m_ctxt);
        }
    }

    static void endElement(void* ctx, const xmlChar*)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_done)
            return;
        guarded(reader, [&] {
            if (reader->m_endTagEvents)
                reader->OnEndTag();
            if (reader->m_current)
                reader->m_current->FillText();
            reader->OnEndElement();
        });
        reader->dropNode();
        stopWhenAsked(reader);
    }

    static void characters(void* ctx, const xmlChar* bytes, int length)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_done)
            return;
        guarded(reader, [&] {
            if (reader->m_current)
                reader->m_current->AppendCharacters(reinterpret_cast<const char*>(bytes), length);
            if (reader->m_characterEvents)
                reader->OnCharacters();
        });
        stopWhenAsked(reader);
    }

    static void cdataBlock(void* ctx, const xmlChar* bytes, int length)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_done)
            return;
        guarded(reader, [&] {
            if (reader->m_current)
                reader->m_current->AppendCData(reinterpret_cast<const char*>(bytes), length);
            reader->OnCData();
        });
        stopWhenAsked(reader);
    }

    static QString format(const char* msg, va_list ap)
    {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof buffer, msg ? msg : "", ap);
        return QString::fromUtf8(buffer);
    }

    static void error(void* ctx, const char* msg, ...)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_stopped)
            return; // the stop itself is no error
        va_list ap;
        va_start(ap, msg);
        const QString text = format(msg, ap);
        va_end(ap);
        guarded(reader, [&] { reader->OnError(text); });
    }

    static void fatalError(void* ctx, const char* msg, ...)
    {
        auto* reader = static_cast<ZXMLReader*>(ctx);
        if (reader->m_stopped)
            return;
        va_list ap;
        va_start(ap, msg);
        const QString text = format(msg, ap);
        va_end(ap);
        guarded(reader, [&] { reader->OnFatalError(text); });
    }

    // A first-generation (SAX1) table: element names arrive as written,
    // prefix included, and namespace declarations as ordinary attributes.
    static xmlSAXHandler table()
    {
        xmlSAXHandler sax {};
        sax.getEntity = getEntity;
        sax.startDocument = startDocument;
        sax.endDocument = endDocument;
        sax.startElement = startElement;
        sax.endElement = endElement;
        sax.characters = characters;
        // Blanks between elements are characters like any other.
        sax.ignorableWhitespace = characters;
        sax.cdataBlock = cdataBlock;
        sax.error = error;
        sax.fatalError = fatalError;
        sax.initialized = 1;
        return sax;
    }
};

ZXMLReader::ZXMLReader() = default;

ZXMLReader::~ZXMLReader()
{
    clearStack();
}

void ZXMLReader::OnError(const QString& message)
{
    m_errorText = message;
}

void ZXMLReader::OnFatalError(const QString& message)
{
    m_errorText = message;
}

void ZXMLReader::StopParser()
{
    m_done = 1;
    m_stopAsked = true;
}

qsizetype ZXMLReader::sharedNameLength(const char* name)
{
    if (!name)
        return -1;
    // An answer has a few dozen element names, met again and again: each
    // is looked up in the parser's dictionary and measured once a parse,
    // then found again by its address.
    const quintptr address = quintptr(name);
    SharedName& slot = m_sharedNames[((address >> 3) ^ (address >> 11)) % m_sharedNames.size()];
    if (slot.bytes == name)
        return slot.length;
    if (!m_ctxt || !m_ctxt->dict || xmlDictOwns(m_ctxt->dict, reinterpret_cast<const xmlChar*>(name)) != 1)
        return -1;
    slot.bytes = name;
    slot.length = qsizetype(std::strlen(name));
    return slot.length;
}

void ZXMLReader::dropNode()
{
    if (m_depth > 0)
        --m_depth;
    m_current = m_depth > 0 ? m_stack[m_depth - 1].get() : nullptr;
}

void ZXMLReader::clearStack()
{
    m_current = nullptr;
    m_depth = 0;
}

int ZXMLReader::parse(xmlParserCtxtPtr ctxt)
{
    if (!ctxt)
        return -1;
    // Our table in the context's own handler, which the context frees.
    *ctxt->sax = Events::table();
    ctxt->userData = this;
    // Entity references are resolved (so "&amp;" in an attribute arrives as
    // "&"), yet only the five predefined entities exist for this reader: no
    // other entity, declared or outside, is ever looked up or read.
    ctxt->replaceEntities = 1;
    m_ctxt = ctxt;
    m_sharedNames.fill({});
    m_stopAsked = m_stopped = false;
    m_wellFormedAtStop = true;
    xmlParseDocument(ctxt);
    // Elements a failed parse left open outlive the parser's dictionary;
    // the nodes kept for reuse forget the names they pointed at in it.
    for (size_t i = 0; i < m_stack.size(); ++i) {
        if (i < m_depth)
            m_stack[i]->KeepName();
        else
            m_stack[i]->ForgetSharedName();
    }
    int result = ctxt->wellFormed ? 0 : (ctxt->errNo != 0 ? ctxt->errNo : -1);
    if (m_stopped && m_wellFormedAtStop)
        result = 0;
    m_ctxt = nullptr;
    m_sharedNames.fill({}); // they go with the dictionary
    xmlFreeParserCtxt(ctxt);
    return result;
}

int ZXMLReader::ParseFile(const QString& path)
{
    m_done = 0;
    // Elements left open by an earlier failed parse must not become parents
    // of this one's.
    clearStack();
    m_fileName = path;
    m_result = path.isEmpty() ? -1 : parse(xmlCreateFileParserCtxt(QFile::encodeName(path).constData()));
    if (m_result != 0)
        m_errorText = QString::asprintf("xmlSAXUserParseFile returned error %d\n", m_result);
    return m_result;
}

int ZXMLReader::ParseMemory(const char* bytes, int length)
{
    m_done = 0;
    clearStack();
    ZXMLReaderInput input{bytes, bytes && length > 0 ? size_t(length) : 0};
    m_result = input.left > 0 ? parse(xmlCreateIOParserCtxt(nullptr, nullptr, ZXMLReaderInput::read,
                                                           ZXMLReaderInput::close, &input, XML_CHAR_ENCODING_NONE))
                              : -1;
    if (m_result != 0)
        m_errorText = QString::asprintf("xmlSAXUserParseMemory returned error %d\n", m_result);
    return 0;
}

int ZXMLReader::ParseMemory(const QByteArray& bytes)
{
    return ParseMemory(bytes.constData(), static_cast<int>(qMin<qsizetype>(bytes.size(), INT_MAX)));
}
