/*
 * Turns the gateway's XML answer into session configurations that the rest of the client reads as
 * plain members. A load sets the local path, fetches the file and parses it; each SESCFG element
 * becomes one object, whose child elements are dispatched by name through a static table of
 * decoders. Local test settings and the policy rule are applied after decoding, and only then is
 * the object added to the list. The holder lives in the environment and keeps the current
 * configuration as an object of its own beside that list.
 */
#include "environment/xfSessionConfig.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListCache.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfTrace.h"
#include "foundation/xfSplitString.h"
#include "host/xfXmlHelpers.h"

#include <QFileInfo>
#include <QHash>

#include <libxml/tree.h>

namespace {

// An empty text gives a null character, which matches neither letter. The flag helpers therefore
// fall to their other case: flagY and flagN give 0, flagNotN and flagNotY give 1. The comparison
// is case-sensitive, so "y" is not "Y".
QChar firstChar(const QString& t)
{
    return t.isEmpty() ? QChar() : t.at(0);
}
int flagY(const QString& t)
{
    return firstChar(t) == QLatin1Char('Y') ? 1 : 0;
}
int flagNotN(const QString& t)
{
    return firstChar(t) == QLatin1Char('N') ? 0 : 1;
}
int flagN(const QString& t)
{
    return firstChar(t) == QLatin1Char('N') ? 1 : 0;
}
int flagNotY(const QString& t)
{
    return firstChar(t) == QLatin1Char('Y') ? 0 : 1;
}
char charOf(const QString& t, char whenEmpty)
{
    if (t.isEmpty())
        return whenEmpty;
    const char16_t c = t.at(0).unicode();
    // Members of type char hold one byte, so a character above 255 cannot be kept and becomes a
    // question mark.
    return c < 256 ? char(c) : '?';
}
// Leading digits (with a sign) as a decimal number; anything else gives 0.
int intOf(const QString& t)
{
    qsizetype i = 0;
    const QString s = t.trimmed();
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    while (i < s.size() && s.at(i).isDigit())
        ++i;
    bool ok = false;
    // " -12ab" is trimmed, the scan stops after three characters and "-12" gives -12. Text without
    // digits, a lone sign and a number too large for int all fail the conversion and give 0.
    const int v = s.left(i).toInt(&ok);
    return ok ? v : 0;
}
// QVABGR/QVABFL character: "D" is stored as a blank, "S" as "Y".
char abChar(const QString& t)
{
    char c = charOf(t, ' ');
    if (c == 'D')
        c = ' ';
    else if (c == 'S')
        c = 'Y';
    return c;
}
QString withSlash(const QString& t)
{
    // An empty text also gets the slash and becomes "/".
    return t.endsWith(QLatin1Char('/')) ? t : t + QLatin1Char('/');
}
// Only the base name of a library the host names; "(SYSTEMDIR)" and any
// folder part are dropped, "." and ".." refused.
QString libraryBaseName(QString t)
{
    if (t.startsWith(QLatin1Char('('))) {
        const qsizetype close = t.indexOf(QLatin1Char(')'));
        // With "(systemdir)\x\LIB1" the bracket closes at index 10, the nine characters inside
        // match in any case, and "\x\LIB1" goes on to the folder cut, which leaves "LIB1". Another
        // word in brackets is not removed here.
        if (close > 0 && t.mid(1, close - 1).compare(QLatin1String("SYSTEMDIR"), Qt::CaseInsensitive) == 0)
            t = t.mid(close + 1);
    }
    const qsizetype cut = qMax(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        t = t.mid(cut + 1);
    // Trimming comes before the test for dots, so that " .. " is refused as well.
    t = t.trimmed();
    if (t == QLatin1String(".") || t == QLatin1String(".."))
        return QString();
    return t;
}

using Decoder = void (*)(xfSessionConfig&, const QString&);

// The member's name is also the XML element name, through #M. Renaming a member therefore changes
// which element fills it. The lambdas capture nothing, which lets them convert to the plain
// function pointer Decoder.
#define TEXT(M) {QStringLiteral(#M), [](xfSessionConfig& c, const QString& t) { c.M = t; }}
#define FLAG_Y(M) {QStringLiteral(#M), [](xfSessionConfig& c, const QString& t) { c.M = flagY(t); }}
#define FLAG_NOT_N(M) {QStringLiteral(#M), [](xfSessionConfig& c, const QString& t) { c.M = flagNotN(t); }}
#define CHAR(M, E) {QStringLiteral(#M), [](xfSessionConfig& c, const QString& t) { c.M = charOf(t, E); }}
#define INT(M) {QStringLiteral(#M), [](xfSessionConfig& c, const QString& t) { c.M = intOf(t); }}
// The element names count from 1 and the array from 0: ARRAY(QVNUMAN, 1) joins the two literals
// into "QVNUMAN1" and stores into QVNUMAN[0]. N must stay within 1 to 5, the size of the arrays.
#define ARRAY(P, N) {QStringLiteral(#P #N), [](xfSessionConfig& c, const QString& t) { c.P[N - 1] = t; }}

const QHash<QString, Decoder>& decoders()
{
    // Built once, at the first call, and only read afterwards. Members that need more than one of
    // the macro rules have their own lambda in the table.
    static const QHash<QString, Decoder> table = {
        TEXT(QVUSRI), TEXT(QVSESI), TEXT(QVAPPN), TEXT(QVALIB), TEXT(QVADLIB), TEXT(QVMNUN), TEXT(QVMNUL),
        TEXT(QVDFTM), TEXT(QVDFTL), TEXT(QVINPR), TEXT(QVINPL), TEXT(QVCMDF), TEXT(QVCLPRE), TEXT(QVCLPOS),
        TEXT(QVGSTYLE), CHAR(QVUSRAM, '2'), TEXT(QVREMIP), TEXT(QVLOCIP), TEXT(QVPDEV),
        {QStringLiteral("QVLANGID"),
         [](xfSessionConfig& c, const QString& t) { c.QVLANGID = t.startsWith(QLatin1Char('*')) ? QString() : t; }},
        {QStringLiteral("QVGRPID"),
         [](xfSessionConfig& c, const QString& t) {
             // Special values such as "*NONE" and the profile QPGMR count as no group at all, so
             // readers have just the empty string to test.
             c.QVGRPID = (t.startsWith(QLatin1Char('*')) || t == QLatin1String("QPGMR")) ? QString() : t;
         }},
        TEXT(QVCCSID), INT(QVSIN), FLAG_Y(QVINFSN), FLAG_Y(QVUSRPS), FLAG_Y(QVMSM), FLAG_Y(QVACNCT),
        {QStringLiteral("QVSCMD"),
         [](xfSessionConfig& c, const QString& t) {
             c.QVSCMD = flagNotN(t);
             // The flag knows only "N" or not; the character keeps the exact letter for readers
             // that tell more cases apart.
             c.QVSCMDChar = charOf(t, ' ');
         }},
        FLAG_NOT_N(QVDBLNKS), FLAG_Y(QVCPRMPT), FLAG_Y(QVDYNDFU), FLAG_Y(QVDYNSQLP), CHAR(QVDYNQRY, ' '),
        FLAG_NOT_N(QVSHRCTP), FLAG_Y(QVSHRCTM), FLAG_NOT_N(QVADDHLP),
        {QStringLiteral("QVDESIGN"),
         [](xfSessionConfig& c, const QString& t) {
             c.QVDESIGN = flagY(t);
             c.QVDESIGNChar = charOf(t, ' ');
         }},
        FLAG_NOT_N(QVENALLU), FLAG_Y(QVSQLEDT), FLAG_Y(QVADDHLS), TEXT(QVDSPA1O), TEXT(QVDSPAAO), TEXT(QVDSPA2O),
        TEXT(QVSBSE), TEXT(QVUIDL), TEXT(QVISPATH), TEXT(QVISDES), TEXT(QVSFPATH), TEXT(QVCALLIN), FLAG_Y(QVENWAJ),
        FLAG_NOT_N(QVENMSG), FLAG_Y(QVENDFTS), CHAR(QVENCHGU, '*'), FLAG_NOT_N(QVENCMDO), INT(QVENMENU),
        CHAR(QVENMSOS, '*'), INT(QVTELQRY), FLAG_Y(QVELPRO),
        {QStringLiteral("QVELCMD"),
         [](xfSessionConfig& c, const QString& t) {
             c.QVELCMD = flagY(t);
             c.QVELCMDChar = charOf(t, ' ');
         }},
        FLAG_Y(QVELENT), FLAG_Y(QVELCAR), FLAG_Y(QVELPGM), FLAG_Y(QVELMFM), FLAG_Y(QVELLOGO), FLAG_Y(QVELDBG),
        {QStringLiteral("QVELCID"), [](xfSessionConfig& c, const QString& t) { c.QVELCID = flagN(t); }},
        FLAG_NOT_N(QVELIPA), FLAG_NOT_N(QVELCOL), FLAG_NOT_N(QVCLCOL), FLAG_NOT_N(QVCSCOL), FLAG_NOT_N(QVENCPW),
        FLAG_NOT_N(QVENDUJ), FLAG_NOT_N(QVENEXC), INT(QVMICOL), FLAG_NOT_N(QVENINS), FLAG_NOT_N(QVENCLO),
        FLAG_NOT_N(QVENISS), FLAG_Y(QVENCS),
        {QStringLiteral("QVELKDP"), [](xfSessionConfig& c, const QString& t) { c.QVELKDP = flagNotY(t); }},
        FLAG_Y(QVEN1AP), TEXT(QVHPTH),
        {QStringLiteral("QVENINP"),
         [](xfSessionConfig& c, const QString& t) {
             c.QVENINP = flagNotN(t);
             // "N" gives an empty text, an empty input gives "Y", and another value such as "S" is
             // kept whole. The flag above is 0 in the first case and 1 in the other two.
             c.QVENINPText = t.startsWith(QLatin1Char('N')) ? QString() : (t.isEmpty() ? QStringLiteral("Y") : t);
         }},
        FLAG_Y(QVENRIE), FLAG_Y(QVENPFE), FLAG_Y(QVENPTV),
        {QStringLiteral("QVRTRY"),
         [](xfSessionConfig& c, const QString& t) {
             const int v = intOf(t);
             // Positive numbers are stored one lower: "3" gives 2 and "1" gives 0. Zero and
             // negative numbers stay as they are.
             c.QVRTRY = v > 0 ? v - 1 : v;
         }},
        {QStringLiteral("QVCHGC"), [](xfSessionConfig& c, const QString& t) { c.QVCHGC = flagN(t); }},
        CHAR(QVRPTD, 'N'), CHAR(QVPTFD, '\0'),
        {QStringLiteral("QVFMTD"),
         [](xfSessionConfig& c, const QString& t) {
             // An unknown format leaves the member alone, so it keeps its initial 1, the same as
             // "*DMY".
             if (t == QLatin1String("*YMD"))
                 c.QVFMTD = 0;
             else if (t == QLatin1String("*DMY"))
                 c.QVFMTD = 1;
             else if (t == QLatin1String("*MDY"))
                 c.QVFMTD = 2;
         }},
        FLAG_Y(QVMINRN), FLAG_Y(QVCMDCP),
        {QStringLiteral("QVABFL"),
         [](xfSessionConfig& c, const QString& t) {
             // The flag is taken from the raw text and the character from the mapped one: "D"
             // gives 1 and a blank, "S" gives 1 and "Y", "N" gives 0 and "N".
             c.QVABFL = flagNotN(t);
             c.QVABFLChar = abChar(t);
         }},
        {QStringLiteral("QVABGR"),
         [](xfSessionConfig& c, const QString& t) {
             c.QVABGR = flagNotN(t);
             c.QVABGRChar = abChar(t);
         }},
        TEXT(QVMEFI), TEXT(QVPFCE), TEXT(QVPKPR), TEXT(QVPPFX),
        {QStringLiteral("QVNRCT"),
         [](xfSessionConfig& c, const QString& t) { c.QVNRCT = t.isEmpty() ? QStringLiteral("0") : t; }},
        TEXT(QVURIA), TEXT(QVUTSA), TEXT(QVPTSA), TEXT(QVPDTK),
        {QStringLiteral("QVDLLN"), [](xfSessionConfig& c, const QString& t) { c.QVDLLN = libraryBaseName(t); }},
        {QStringLiteral("QVSPIN"),
         [](xfSessionConfig& c, const QString& t) { c.QVSPIN = t.isEmpty() ? QStringLiteral("0") : t; }},
        {QStringLiteral("QVOUTD"), [](xfSessionConfig& c, const QString& t) { c.QVOUTD = t.toUpper(); }},
        {QStringLiteral("QVPFFI"), [](xfSessionConfig& c, const QString& t) { c.QVPFFI = withSlash(t); }},
        {QStringLiteral("QVMATS"), [](xfSessionConfig& c, const QString& t) { c.QVMATS = withSlash(t); }},
        TEXT(QVPOTS), TEXT(QVCOTS), FLAG_Y(QVWRID), FLAG_NOT_N(QVNOTE), FLAG_NOT_N(QVRPDF), TEXT(QVPRCA),
        CHAR(QVELOPZ, ' '), FLAG_Y(QVENCBU), TEXT(QVENRMO), FLAG_Y(QVENBLC), FLAG_Y(QVENCUR),
        ARRAY(QVNUMAN, 1), ARRAY(QVNUMAN, 2), ARRAY(QVNUMAN, 3), ARRAY(QVNUMAN, 4), ARRAY(QVNUMAN, 5),
        ARRAY(QVDATVF, 1), ARRAY(QVDATVF, 2), ARRAY(QVDATVF, 3), ARRAY(QVDATVF, 4), ARRAY(QVDATVF, 5),
        ARRAY(QVDATVT, 1), ARRAY(QVDATVT, 2), ARRAY(QVDATVT, 3), ARRAY(QVDATVT, 4), ARRAY(QVDATVT, 5),
        FLAG_NOT_N(QVENSRN), TEXT(QVENESW), TEXT(QVPELPB), TEXT(QVPEPPB), TEXT(QVPELWA), TEXT(QVPEPWA),
        TEXT(QVPELDU), TEXT(QVPEPDU), TEXT(QVPELGM), TEXT(QVPEPGM), TEXT(QVPELMQ), TEXT(QVPEPMQ), FLAG_Y(QVENSCI),
        TEXT(QVIDFT), TEXT(QVNRST), TEXT(QVCMNT), TEXT(QVUSHD), TEXT(QVENNEH), FLAG_Y(QVENUFM), FLAG_Y(QVENSFS),
        FLAG_Y(QVENPSFS), FLAG_Y(QVDESCG), FLAG_Y(QVUSCG), FLAG_Y(QVRIUTV), FLAG_Y(QVTYCDF), FLAG_Y(QVENNUM),
        CHAR(QVENSIN, 'N'), FLAG_NOT_N(QVENAQ), TEXT(QVAQLIB), TEXT(QVAQCMD), CHAR(QVFDCS, ' '),
    };
    return table;
}

#undef TEXT
#undef FLAG_Y
#undef FLAG_NOT_N
#undef CHAR
#undef INT
#undef ARRAY

bool isBlankText(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

// The result may be a comment or an element as well as text, or null when there is nothing but
// blanks, so callers test the node type before they read it.
const xmlNode* firstNonBlankChild(const xmlNode* node)
{
    for (const xmlNode* c = node->children; c; c = c->next)
        if (!isBlankText(c))
            return c;
    return nullptr;
}

QString nodeName(const xmlNode* node)
{
    return node->name ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

} // namespace

// Names match exactly, including case. An unknown name changes nothing, and LoadXmlFile ignores
// the false it gets, so elements the table does not list are passed over.
bool xfSessionConfig::DecodeSetting(const QString& name, const QString& text)
{
    const auto it = decoders().constFind(name);
    if (it == decoders().constEnd())
        return false;
    (*it)(*this, text);
    return true;
}

bool xfSessionConfig::IsDesignEnabled() const
{
    // QVDESCG is enough by itself; the gateway library is asked for only when QVDESIGN is the flag
    // that is set.
    return QVDESCG != 0 || (QVDESIGN != 0 && xfGetEnvironment()->GetGatewayLibrary() == QLatin1String("QUOV4R0500"));
}

bool xfResolveSessionPolicy(xfSessionConfig& config)
{
    if (config.QVUTSA.compare(QLatin1String("*POLICY"), Qt::CaseInsensitive) != 0 || config.QVPOTS.isEmpty())
        return false;
    QStringList parts;
    // The text is split into its own list first, because QVPOTS is both the source and one of the
    // targets. From "a<&>b" QVUTSA gets "a" and QVPTSA "b", while QVPOTS keeps the whole "a<&>b".
    xfSplitString(config.QVPOTS, QStringLiteral("<&>"), parts, true);
    // Fewer than three parts leave the missing members as they were.
    if (parts.size() > 0)
        config.QVUTSA = parts.at(0);
    if (parts.size() > 1)
        config.QVPTSA = parts.at(1);
    if (parts.size() > 2)
        config.QVPOTS = parts.at(2);
    return true;
}

void xfQVXParmsConfiguration::FormatLocalPathName()
{
    m_localPath = xfFormatHostListPath(QStringLiteral("qvxparms.xml"), QString());
    xfTrace(QStringLiteral("xfQVXParmsConfiguration::FormatLocalPathName %1").arg(m_localPath));
}

// The path is formatted anew here and replaces one given to SetLocalPath. To read a file of one's
// own, set the path and call LoadXmlFile directly. The fetch result is not consulted; what counts
// is whether the file at the path parses.
int xfQVXParmsConfiguration::Load(const std::function<int(const QString&)>& fetch)
{
    xfTrace(QStringLiteral("xfQVXParmsConfiguration::Load"));
    FormatLocalPathName();
    xfFetchHostList(m_localPath, fetch);
    return LoadXmlFile();
}

// Stands in for a configuration when the answer holds other elements before any SESCFG was kept.
// The switches come from the command line and the application name instead of the host.
xfSessionConfig* xfQVXParmsConfiguration::appendDefault(const QString& app)
{
    auto config = std::make_unique<xfSessionConfig>();
    const bool prompt = xfGetEnvironment()->m_commandLine.contains(QLatin1String("/P"));
    config->QVCPRMPT = prompt ? 1 : 0;
    config->QVDYNSQLP = prompt ? 1 : 0;
    if (app == QLatin1String("QUOVANE400") || app == QLatin1String("QUOVANE400E"))
        config->QVSHRCTP = 0;
    m_configurations.push_back(std::move(config));
    // The local pointer is empty after the move, so the address is taken from the list. It
    // survives later growth of the vector, which moves the owners and not the objects.
    return m_configurations.back().get();
}

int xfQVXParmsConfiguration::LoadXmlFile()
{
    xfTrace(QStringLiteral("xfQVXParmsConfiguration::LoadXmlFile() "));
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(m_localPath));
    if (!doc) {
        xfTrace(QStringLiteral("xfQVXParmsConfiguration::LoadXmlFile() Parse Error"));
        return 0;
    }
    xfTrace(QStringLiteral("xfQVXParmsConfiguration::LoadXmlFile() Parse Ok"));
    const xmlNode* root = nullptr;
    // Comments and processing instructions may stand beside the root element, so the document's
    // children are searched by name. When no SRVCFGDOC is found, the loop below does not run and
    // the result is 1 with nothing added.
    for (const xmlNode* n = doc->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xfXmlStrCmp(n->name, "SRVCFGDOC") == 0) {
            root = n;
            break;
        }
    // The application name as it is now: finding the program folder may
    // settle it anew.
    const QString app = xfGetEnvironment()->GetSettingsSection();
    const QString testFile = xfGetEnvironment()->GetProgramDirectory() + QStringLiteral("/prova.ini");
    for (const xmlNode* child = root ? root->children : nullptr; child; child = child->next) {
        // Indentation must be skipped before the next test, or the first line break in the file
        // would already create a default configuration.
        if (isBlankText(child))
            continue;
        if (child->type != XML_ELEMENT_NODE || xfXmlStrCmp(child->name, "SESCFG") != 0) {
            // A comment is enough to get here, not just an element. The list is not cleared
            // between loads, so entries from an earlier load also prevent the default.
            if (m_configurations.empty())
                appendDefault(app);
            // This value belongs to the configuration kept last, so the order of the elements
            // matters: after a SESCFG that was dropped, it goes to the entry before it.
            if (child->type == XML_ELEMENT_NODE && xfXmlStrCmp(child->name, "MNUXCPNY") == 0) {
                const xmlNode* text = firstNonBlankChild(child);
                if (xfXmlIsTextNode(text))
                    m_configurations.back()->QVINFSN = flagY(xfXmlGetTextW(text));
            }
            continue;
        }
        auto config = std::make_unique<xfSessionConfig>();
        for (const xmlNode* e = child->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            const xmlNode* text = firstNonBlankChild(e);
            // An element that is empty or holds only blanks leaves the member at its initial
            // value; its decoder is not called.
            if (!xfXmlIsTextNode(text))
                continue;
            // Elements are decoded in document order, so a repeated element overwrites the earlier
            // value.
            config->DecodeSetting(nodeName(e), xfXmlGetTextW(text));
        }
        // The member starts at 1, so a SESCFG without this element is kept and one that begins
        // with "N" is dropped.
        if (!config->QVENALLU)
            continue; // not allowed for this user: dropped
        // When the file exists, it replaces all five members below. A key it lacks gives 0 or an
        // empty text, not the host's value, so this has to follow the decoding.
        if (QFileInfo(testFile).isFile()) {
            const QString section = QStringLiteral("TEST");
            config->QVENCBU = xfGetProfileBoolFromFile(testFile, section, QStringLiteral("Buffer"), false) ? 1 : 0;
            config->QVENRMO = xfGetProfileStringFromFile(testFile, section, QStringLiteral("Wheel"), QString());
            config->QVENBLC = xfGetProfileBoolFromFile(testFile, section, QStringLiteral("Freeze"), false) ? 1 : 0;
            // Only the text is replaced here; the flag QVENINP stays as the host set it.
            config->QVENINPText = xfGetProfileStringFromFile(testFile, section, QStringLiteral("SflInput"), QString());
            config->QVENCUR = xfGetProfileBoolFromFile(testFile, section, QStringLiteral("Focus"), false) ? 1 : 0;
        }
        // Runs after the whole element was read, because the rule needs QVUTSA and QVPOTS together
        // and the host may send them in either order.
        xfResolveSessionPolicy(*config);
        m_configurations.push_back(std::move(config));
    }
    xfTrace(QStringLiteral("xfQVXParmsConfiguration::LoadXmlFile() end"));
    return 1;
}

xfQVXParmsConfiguration& xfGetSessionConfiguration()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Created on first use and then kept by the environment, so later calls give the same object
    // and references to it last as long as the environment holds it.
    if (!env->m_sessionConfiguration)
        env->m_sessionConfiguration = std::make_shared<xfQVXParmsConfiguration>();
    return *env->m_sessionConfiguration;
}

xfSessionConfig& xfCurrentSessionConfig()
{
    // The current configuration is a separate value, so writing to it does not change the entries
    // of m_configurations.
    return xfGetSessionConfiguration().m_current;
}
