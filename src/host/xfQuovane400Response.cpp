/*
 * Turns an XML answer of the gateway into the members callers read afterwards. Both decode entries
 * follow the same path: reset, load, walk the tree, write the timings and return the action code.
 * The walk needs a QVDOC whose first meaningful child is QVHEAD; header children go by name into
 * texts, numbers, flags and lists, and the elements after QVHEAD are kept as pointers or turned
 * into messages. The free functions read numbers and dates leniently, so malformed host text gives
 * 0 or -1 and does not stop a decode.
 */
#include "host/xfQuovane400Response.h"

#include "host/xfResponseHooks.h"
#include "model/xfDateUtils.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cstring>
#include <limits>

namespace {

// Accepts null and answers false, which DecodeDocument relies on when its search for the header
// runs off the end of the children. The type test keeps out text and comment nodes, whose name
// field does not hold a tag.
bool isNamed(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name
        && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The cast only fits the parameter type of xmlIsBlankNode, which reads the node without changing
// it.
bool isBlankText(const xmlNode* node)
{
    return (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

// Comments and processing instructions carry nothing an answer means.
bool isIgnorable(const xmlNode* node)
{
    return isBlankText(node) || node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
}

// The name of a format listed in the header: its "O" attribute, else its
// element name.
QString formatNameOf(const xmlNode* element)
{
    // Only a null "O" falls back to the element name; an empty text that is not null is returned
    // as it is.
    const QString o = xfXmlGetPropW(element, "O");
    if (!o.isNull())
        return o;
    return QString::fromUtf8(reinterpret_cast<const char*>(element->name));
}

// Pairs a host text with its code. The rows do not follow the numeric order of the enum, so the
// pairing matters and the position does not.
struct ActionName { const char* text; int code; };
constexpr ActionName kActions[] = {
    {"PROCEED", xfActionProceed},       {"NEWFORMAT", xfActionNewFormat},
    {"REWIND", xfActionRewind},         {"RETRY", xfActionRetry},
    {"QUIT", xfActionQuit},             {"PROGRAMERROR", xfActionProgramError},
    {"ENOENT", xfActionNoEntry},        {"ENOREC", xfActionNoRecord},
    {"EDISUSR", xfActionDisabledUser},  {"ECHPWD", xfActionChangePassword},
};

} // namespace

int xfActionCodeOf(const QString& action)
{
    for (const ActionName& a : kActions)
        if (action == QLatin1String(a.text))
            return a.code;
    return xfActionNone;
}

// Skips the indentation before the value, then decides on the first child left. An element in that
// place gives an empty text even when text follows it, so the text of nested elements is never
// gathered.
QString xfResponseElementText(const xmlNode* element)
{
    if (!element)
        return {};
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (isBlankText(child))
            continue;
        return xfXmlIsTextNode(child) ? xfXmlGetTextW(child) : QString();
    }
    return {};
}

// Reads as much as makes a number and ignores the rest: " -12abc" gives -12, while "abc" and an
// empty text give 0. A result of 0 therefore does not tell a real zero from unreadable text.
int xfResponseDecimal(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // The limit is tested after each digit, so the 64-bit value stays far from overflow however
    // long the text is. "2147483648" passes the limit at its last digit and gives 0. The sign is
    // applied afterwards, so the same limit holds for negative numbers.
    qint64 value = 0;
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return 0; // out of range: not a number this answer can mean
    }
    return static_cast<int>(negative ? -value : value);
}

int xfResponseDecimal(QByteArrayView bytes)
{
    // One byte outside ASCII anywhere sends the whole text through the QString overload, which
    // knows Unicode white space. Plain ASCII, the usual case for numbers, is read in place without
    // a conversion.
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return xfResponseDecimal(QString::fromUtf8(bytes)); // other blanks than ASCII's
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // The range from tab to carriage return covers the five ASCII control characters that count as
    // white space, matching what isSpace accepts in the other overload.
    while (i < n && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-')) {
        negative = bytes[i] == '-';
        ++i;
    }
    qint64 value = 0;
    for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        value = value * 10 + (bytes[i] - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

double xfResponseDouble(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    // The longest prefix that reads as a number: sign, digits, point,
    // digits, exponent.
    qsizetype end = i;
    if (end < n && (text.at(end) == u'+' || text.at(end) == u'-'))
        ++end;
    // Set by a digit on either side of the point, so ".5" counts as a number while "-" or "."
    // alone gives 0. The test against 128 keeps out digits of other scripts, which isDigit accepts
    // too.
    bool digits = false;
    while (end < n && text.at(end).isDigit() && text.at(end).unicode() < 128) {
        ++end;
        digits = true;
    }
    if (end < n && text.at(end) == u'.') {
        ++end;
        while (end < n && text.at(end).isDigit() && text.at(end).unicode() < 128) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent is scanned with its own index and taken over only when a digit follows. For
    // "3e+x" the end stays behind the 3 and the result is 3.
    if (end < n && (text.at(end) == u'e' || text.at(end) == u'E')) {
        qsizetype e = end + 1;
        if (e < n && (text.at(e) == u'+' || text.at(e) == u'-'))
            ++e;
        if (e < n && text.at(e).isDigit() && text.at(e).unicode() < 128) {
            while (e < n && text.at(e).isDigit() && text.at(e).unicode() < 128)
                ++e;
            end = e;
        }
    }
    bool ok = false;
    const double value = text.mid(i, end - i).toDouble(&ok);
    // A number too large for a double, such as "1e999", fails the conversion and gives 0 instead
    // of infinity.
    return ok ? value : 0;
}

// Takes year, month and day, then hour, minute and second, as pairs of digits: "240315" and
// "143005" give 15 March 2024, 14:30:05 local time. Unreadable pairs become 0, and a month or day
// of 0 makes the date invalid, so such a date ends in -1.
qint64 xfDisplayFileTimeStamp(const QString& date, const QString& time)
{
    if (date.size() < 2 || time.size() < 2)
        return -1;
    // The client's one two-digit year window (00-69 is 20xx, 70-99 19xx).
    const int year = xfExpandTwoDigitYear(xfResponseDecimal(date.left(2)));
    const int month = xfResponseDecimal(date.mid(2, 2));
    const int day = xfResponseDecimal(date.right(2));
    const int hour = xfResponseDecimal(time.left(2));
    const int minute = xfResponseDecimal(time.mid(2, 2));
    const int second = xfResponseDecimal(time.right(2));
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return -1;
    const QDateTime local(d, t, Qt::LocalTime);
    if (!local.isValid())
        return -1;
    return local.toSecsSinceEpoch();
}

// A virtual call in a constructor runs this class's Reset, not an override. A derived class must
// initialise its own state itself.
xfQuovane400Response::xfQuovane400Response()
{
    Reset();
}

void xfQuovane400Response::Reset()
{
    m_actionCode = xfActionNone;
    m_errorCode = 0;
    m_displayFileCcsid = 0;
    m_isWindow = 0;
    m_hasSubfile = 0;
    m_decodeTime = 0;
    m_hostTime = 0;
    // Here -1 means that the answer gave no value, since 0 is a possible number of days; the time
    // stamp below uses -1 the same way.
    m_passwordExpiryDays = -1;
    m_displayFileTimeStamp = -1;
    m_formatNames.clear();
    m_stack.clear();
    // These pointers refer to nodes the loaded document owns, so they are dropped, not freed.
    m_docElement = m_headElement = m_dataElement = nullptr;
    m_formatsElement = m_lastMessageElement = m_userDataElement = nullptr;
    m_message.clear();
    m_errorCodeText.clear();
}

int xfQuovane400Response::DecodeHostResponse(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // Must come before the load: the element pointers are valid only until the next one. It also
    // sets the action code to none, which is what a failed load returns.
    Reset();
    if (LoadFile(path))
        DecodeDocument();
    // Runs after a failed load too, and the time covers loading as well as walking the tree.
    WriteTimes(timer.elapsed());
    return m_actionCode;
}

int xfQuovane400Response::DecodeHostResponseBuffer(const char* bytes, qsizetype length,
                                                   xfFormatModel*)
{
    QElapsedTimer timer;
    timer.start();
    Reset();
    // The walk reads the loaded document, not the bytes, so everything after this call is the same
    // as for a file.
    if (LoadBuffer(bytes, length))
        DecodeDocument();
    WriteTimes(timer.elapsed());
    return m_actionCode;
}

// Must be called after the walk, which sets the host's time; without a QVDCT element the first
// line logs 0. Milliseconds become seconds, so 1250 is logged as 1.250.
void xfQuovane400Response::WriteTimes(qint64 elapsedMs)
{
    m_decodeTime = static_cast<double>(elapsedMs) / 1000.0;
    xfWriteTimesLog(QString::asprintf("xfQuovane400ResponseEx::DecodeHostResponse(QVDCT: %6.3f)",
                                      m_hostTime));
    xfWriteTimesLog(QString::asprintf("xfQuovane400ResponseEx::DecodeHostResponse(%6.3f)",
                                      m_decodeTime));
}

// Each early return leaves the action code and element pointers as Reset set them, so a document
// without the expected frame decodes to "none".
void xfQuovane400Response::DecodeDocument()
{
    m_message.clear();
    m_errorCodeText.clear();
    m_hostTime = 0;

    xmlDocPtr doc = Document();
    if (!doc)
        return;
    xmlNodePtr root = nullptr;
    for (xmlNodePtr node = doc->children; node; node = node->next)
        if (isNamed(node, "QVDOC")) {
            root = node;
            break;
        }
    if (!root)
        return;
    xmlNodePtr head = root->children;
    // Only blanks, comments and processing instructions may stand before QVHEAD. Any other node
    // there ends the decode, even if a QVHEAD follows later.
    while (head && isIgnorable(head))
        head = head->next;
    if (!isNamed(head, "QVHEAD"))
        return;
    m_docElement = root;
    m_headElement = head;

    // Date and time arrive as two separate elements in either order, so they are collected during
    // the loop and combined after it. If one is missing, the time stamp stays -1.
    QString dspfDate, dspfTime;
    bool haveDate = false, haveTime = false;
    for (xmlNodePtr child = head->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            StoreHeaderValue(child, dspfDate, dspfTime, haveDate, haveTime);
    if (haveDate && haveTime)
        m_displayFileTimeStamp = xfDisplayFileTimeStamp(dspfDate, dspfTime);

    // Begins behind QVHEAD, so the QVFMTS found here is the one beside the header, not the list of
    // names inside it. When an element is repeated the last one is kept, except for QVMSG, where
    // each one adds a message.
    for (xmlNodePtr sibling = head->next; sibling; sibling = sibling->next) {
        if (sibling->type != XML_ELEMENT_NODE)
            continue;
        if (isNamed(sibling, "QVDATA"))
            m_dataElement = sibling;
        else if (isNamed(sibling, "QVUSRDTA"))
            m_userDataElement = sibling;
        else if (isNamed(sibling, "QVFMTS"))
            m_formatsElement = sibling;
        else if (isNamed(sibling, "QVMSG"))
            AddMessageElement(sibling);
        else if (isNamed(sibling, "QVDCT"))
            m_hostTime = xfResponseDouble(xfXmlNodeGetContentW(sibling));
    }

    if (!m_action.isEmpty())
        m_actionCode = xfActionCodeOf(m_action);
}

// Handles the two headers that hold a list of child elements and passes the others on as a single
// text. A name that StoreHeaderText does not know is ignored, because its result is not used here.
void xfQuovane400Response::StoreHeaderValue(const xmlNode* element, QString& dspfDate,
                                            QString& dspfTime, bool& haveDate, bool& haveTime)
{
    const char* name = reinterpret_cast<const char*>(element->name);
    if (!name)
        return;

    if (std::strcmp(name, "QVFMTS") == 0) {
        for (const xmlNode* c = element->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                m_formatNames.append(formatNameOf(c));
        return;
    }
    if (std::strcmp(name, "STACK") == 0) {
        for (const xmlNode* c = element->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) {
                const QString entry = xfXmlNodeGetContentW(c);
                // An empty child still adds an entry, so positions in the list match the order of
                // the elements in the answer.
                m_stack.append(entry.isNull() ? QString() : entry);
            }
        return;
    }

    StoreHeaderText(name, xfResponseElementText(element), dspfDate, dspfTime, haveDate, haveTime);
}

bool xfQuovane400Response::StoreHeaderText(const char* name, const QString& text, QString& dspfDate,
                                           QString& dspfTime, bool& haveDate, bool& haveTime)
{
    struct TextSlot { const char* name; QString xfQuovane400Response::*member; };
    // Maps an element name to the member that takes its text unchanged. A further plain text
    // header needs only a row here; values that are converted belong in the chain below.
    static constexpr TextSlot kTexts[] = {
        {"ACTION", &xfQuovane400Response::m_action},
        {"SVRDATE", &xfQuovane400Response::m_serverDate},
        {"SVRTIME", &xfQuovane400Response::m_serverTime},
        {"SVRSYSNAME", &xfQuovane400Response::m_serverSystemName},
        {"SVRUSER", &xfQuovane400Response::m_serverUser},
        {"K18", &xfQuovane400Response::m_jobKey},
        {"KPGM18", &xfQuovane400Response::m_programKey},
        {"DSPFNAME", &xfQuovane400Response::m_displayFileName},
        {"QVDSPFLIB", &xfQuovane400Response::m_displayFileLibrary},
        {"MSTFMTN", &xfQuovane400Response::m_masterFormatName},
        {"QVSFLROLL", &xfQuovane400Response::m_subfileRoll},
        {"QVSFLROLLTOP", &xfQuovane400Response::m_subfileRollTop},
        {"MESSAGE", &xfQuovane400Response::m_message},
        {"EXCEPTION_ID", &xfQuovane400Response::m_exceptionId},
        {"EXCEPTION_MESSAGE", &xfQuovane400Response::m_exceptionMessage},
        {"ERRORCODE", &xfQuovane400Response::m_errorCodeText},
        {"JOBNUMBER", &xfQuovane400Response::m_jobNumber},
        {"JOBNAME", &xfQuovane400Response::m_jobName},
        {"OBJNAME", &xfQuovane400Response::m_objectName},
        {"STATUS", &xfQuovane400Response::m_status},
        {"CMDRES", &xfQuovane400Response::m_commandResult},
        {"SAVEPATH", &xfQuovane400Response::m_savePath},
        {"RDYPATH", &xfQuovane400Response::m_readyPath},
        {"WRKGLIB", &xfQuovane400Response::m_workingLibrary},
        {"WRKGSBS", &xfQuovane400Response::m_workingSubsystem},
        {"WTDBLIB", &xfQuovane400Response::m_wtdbLibrary},
        {"QVQUERY", &xfQuovane400Response::m_query},
    };
    for (const TextSlot& slot : kTexts)
        if (std::strcmp(name, slot.name) == 0) {
            // An element that is present but empty overwrites the earlier value with an empty
            // text.
            this->*slot.member = text;
            return true;
        }

    if (std::strcmp(name, "DSPFCCSID") == 0) {
        m_displayFileCcsid = xfResponseDecimal(text);
    } else if (std::strcmp(name, "PWDEXPDAYS") == 0) {
        // An empty element stores 0 here, which differs from the -1 that stays when the element is
        // absent.
        m_passwordExpiryDays = xfResponseDecimal(text);
    } else if (std::strcmp(name, "FMTISWIN") == 0) {
        // Only the first character counts, and its case matters: "YES" sets the flag, "y" does
        // not.
        m_isWindow = text.startsWith(u'Y') ? 1 : 0;
    } else if (std::strcmp(name, "DSPHAVESFL") == 0) {
        m_hasSubfile = text.startsWith(u'Y') ? 1 : 0;
    } else if (std::strcmp(name, "QVIND24") == 0) {
        const QByteArray bytes = text.toLatin1();
        // Clearing all 25 bytes first removes indicators of an earlier answer and leaves the final
        // NUL in place, as at most 24 bytes are copied. A text of three characters leaves 22 NULs
        // behind it.
        std::memset(m_indicators, 0, sizeof m_indicators);
        std::memcpy(m_indicators, bytes.constData(),
                    static_cast<size_t>(std::min<qsizetype>(bytes.size(), 24)));
    } else if (std::strcmp(name, "PWDCHGDATE") == 0) {
        xfParseHostDateTime(m_passwordChangeDate, text, true);
    } else if (std::strcmp(name, "DSPFDATE") == 0) {
        dspfDate = text;
        haveDate = true;
    } else if (std::strcmp(name, "DSPFTIME") == 0) {
        dspfTime = text;
        haveTime = true;
    } else {
        return false;
    }
    return true;
}

// Called in document order, so the pointer ends on the last QVMSG. A null or empty type or
// severity attribute reads as 0.
void xfQuovane400Response::AddMessageElement(const xmlNode* element)
{
    m_lastMessageElement = const_cast<xmlNode*>(element);
    const int type = xfResponseDecimal(xfXmlGetPropW(element, "msgtype"));
    const int severity = xfResponseDecimal(xfXmlGetPropW(element, "msgsev"));
    const QString text = xfXmlGetTextW(element->children);
    // Ownership of the new message passes to the sorting function, which is given both lists to
    // place it in.
    xfSortHostMessage(std::make_unique<xfQuovane400Message>(type, severity, text), m_messages,
                      m_actionMessages);
}
