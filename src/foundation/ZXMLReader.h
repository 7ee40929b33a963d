#pragma once

#include "foundation/ZXMLReaderNode.h"

#include <QByteArray>
#include <QString>

#include <array>

// Reads an XML file or memory buffer in one pass with the library's event
// parser and turns its events into calls of the virtual handlers below. While
// an element is open its node (name, attributes, collected characters) is on
// a stack and reachable as GetCurrentNode(); at the end tag its text is
// filled, OnEndElement runs and the node is dropped. Only the five predefined
// entities resolve; no DTD or outside entity is ever read.
//
// Handlers must not let exceptions escape into the library: one that does is
// caught, recorded as the error text and ends the handling of that parse.
class ZXMLReader
{
public:
    ZXMLReader();
    ZXMLReader(const ZXMLReader&) = delete;
    ZXMLReader& operator=(const ZXMLReader&) = delete;
    virtual ~ZXMLReader();

    // Parses the file; returns the library's result (0 = success). A non-zero
    // result also becomes the error text.
    int ParseFile(const QString& path);
    // Parses the buffer; always returns 0: read GetResult() or GetErrorText().
    // The bytes are read a chunk at a time, not copied as a whole.
    int ParseMemory(const char* bytes, int length);
    int ParseMemory(const QByteArray& bytes);

    ZXMLReaderNode* GetCurrentNode() const { return m_current; }
    int GetResult() const { return m_result; }
    const QString& GetErrorText() const { return m_errorText; }
    const QString& GetFileName() const { return m_fileName; }
    bool IsDone() const { return m_done != 0; }

    // Used by the library's event table; not for callers.
    struct Events;
    friend struct Events;

protected:
    // Not called by the reader; kept for subclasses.
    virtual void OnStartDocument() {}
    virtual void OnEndDocument() {}
    // The new element's node is on the stack with its name and attributes.
    virtual void OnStartElement() {}
    // At the end tag, before the node's text is filled.
    virtual void OnEndTag() {}
    // After a chunk of characters was appended to the current node.
    virtual void OnCharacters() {}
    // After a CDATA block was appended to the current node.
    virtual void OnCData() {}
    // The parser's error reports; the default keeps the latest as error text.
    virtual void OnError(const QString& message);
    virtual void OnFatalError(const QString& message);
    // At the end tag, after the node's text is filled, before it is dropped.
    virtual void OnEndElement() {}

    // A reader that has no use for OnCharacters or OnEndTag clears these:
    // the calls are then not made at all (they come for every element).
    bool m_characterEvents = true;
    bool m_endTagEvents = true;

    // While set, every element, character and CDATA event is ignored (the
    // parse itself runs to the end of the input). Each parse clears it.
    int m_done = 0;
    QString m_errorText;

    // Sets the done flag and, unlike the flag alone, ends the parse itself
    // after the handler returns: the rest of the input is not even read, and
    // the parse counts as a success when no error came before.
    void StopParser();

private:
    int parse(struct _xmlParserCtxt* ctxt);
    // The length of an element name the parser's dictionary holds, or -1
    // for a name of its own.
    qsizetype sharedNameLength(const char* name);
    void dropNode();
    void clearStack();

    int m_result = 0;
    QString m_fileName;
    ZXMLReaderNode* m_current = nullptr;
    // The open elements are the first m_depth nodes; the nodes behind them
    // are kept for reuse by later elements.
    ZXMLReaderNodeArray m_stack;
    size_t m_depth = 0;
    struct _xmlParserCtxt* m_ctxt = nullptr;
    struct SharedName
    {
        const char* bytes = nullptr;
        qsizetype length = 0;
    };
    std::array<SharedName, 128> m_sharedNames{}; // of the running parse, by address

    bool m_stopAsked = false;
    bool m_stopped = false;
    bool m_wellFormedAtStop = true;
};
