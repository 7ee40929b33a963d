#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class xfQuovane400Session;

// One session configuration of the gateway: which host application the
// client runs and the switches and values the rest of the client consults
// while it runs. Members are named after the elements of "qvxparms.xml";
// a member ending in "Char" keeps the first character of the element of
// that name, the "Text" member of QVENINP its text. Flags are 0 or 1.
// Request builders, menus, views and field controls read the current one
// directly (xfCurrentSessionConfig()).
struct xfSessionConfig
{
    QString QVUSRI, QVSESI, QVAPPN, QVALIB, QVADLIB, QVMNUN, QVMNUL, QVDFTM, QVDFTL, QVINPR, QVINPL, QVCMDF,
        QVCLPRE, QVCLPOS, QVGSTYLE;
    char QVUSRAM = '2';
    QString QVREMIP, QVLOCIP, QVPDEV, QVLANGID, QVGRPID, QVCCSID;
    int QVSIN = 99;
    int QVINFSN = 0, QVUSRPS = 0, QVMSM = 0, QVACNCT = 0;
    int QVSCMD = 1, QVDBLNKS = 1;
    int QVCPRMPT = 0, QVDYNDFU = 0, QVDYNSQLP = 0;
    char QVDYNQRY = ' ';
    int QVSHRCTP = 1, QVSHRCTM = 0, QVADDHLP = 1, QVDESIGN = 0;
    char QVDESIGNChar = ' ';
    int QVENALLU = 1;
    char QVSCMDChar = ' ';
    int QVSQLEDT = 0, QVADDHLS = 0;
    QString QVDSPA1O, QVDSPAAO, QVDSPA2O, QVSBSE, QVUIDL, QVISPATH, QVISDES, QVSFPATH, QVCALLIN;
    int QVENWAJ = 0, QVENMSG = 1, QVENDFTS = 0;
    char QVENCHGU = '*';
    int QVENCMDO = 1, QVENMENU = 0;
    char QVENMSOS = '*';
    int QVTELQRY = 0, QVELPRO = 0, QVELCMD = 0;
    char QVELCMDChar = ' ';
    int QVELENT = 0, QVELCAR = 0, QVELPGM = 0, QVELMFM = 0, QVELLOGO = 0, QVELDBG = 0;
    int QVELCID = 1, QVELIPA = 1, QVELCOL = 1, QVCLCOL = 1, QVCSCOL = 1, QVENCPW = 1, QVENDUJ = 1, QVENEXC = 1;
    int QVMICOL = -1;
    int QVENINS = 1, QVENCLO = 1, QVENISS = 1, QVENCS = 0, QVELKDP = 1, QVEN1AP = 0;
    QString QVHPTH;
    int QVENINP = 1, QVENRIE = 0, QVENPFE = 0, QVENPTV = 0, QVRTRY = 0, QVCHGC = 0;
    char QVRPTD = 'N';
    char QVPTFD = '\0';
    int QVFMTD = 1, QVMINRN = 0, QVCMDCP = 0, QVABFL = 1, QVABGR = 1;
    char QVABGRChar = ' ';
    char QVABFLChar = ' ';
    QString QVMEFI, QVPFCE, QVPKPR, QVPPFX, QVNRCT, QVURIA, QVUTSA, QVPTSA, QVPDTK;
    // Only a base name: the reader looks the library up inside the install
    // prefix, never at a path the host names.
    QString QVDLLN;
    QString QVSPIN, QVOUTD, QVPFFI, QVMATS, QVPOTS, QVCOTS;
    int QVWRID = 0, QVNOTE = 1, QVRPDF = 1;
    QString QVPRCA;
    char QVELOPZ = ' ';
    int QVENCBU = 0;
    QString QVENRMO;
    int QVENBLC = 0;
    QString QVENINPText;
    int QVENCUR = 0;
    QString QVNUMAN[5], QVDATVF[5], QVDATVT[5];
    int QVENSRN = 1;
    QString QVENESW;
    QString QVPELPB, QVPEPPB, QVPELWA, QVPEPWA, QVPELDU, QVPEPDU, QVPELGM, QVPEPGM, QVPELMQ, QVPEPMQ;
    int QVENSCI = 0;
    QString QVIDFT, QVNRST, QVCMNT, QVUSHD, QVENNEH;
    int QVENUFM = 0, QVENSFS = 0, QVENPSFS = 0, QVDESCG = 0, QVUSCG = 0, QVRIUTV = 0, QVTYCDF = 0, QVENNUM = 0;
    char QVENSIN = 'N';
    int QVENAQ = 1;
    QString QVAQLIB, QVAQCMD;
    char QVFDCS = ' ';

    void CopyFrom(const xfSessionConfig& other) { *this = other; }
    // Design mode: QVDESCG, or QVDESIGN on a gateway of library QUOV4R0500.
    bool IsDesignEnabled() const;
    // Decodes one element of a SESCFG; false when the name is not a setting.
    bool DecodeSetting(const QString& name, const QString& text);
};

// "*POLICY" in QVUTSA with a QVPOTS of "a<&>b<&>c": QVUTSA a, QVPTSA b,
// QVPOTS c. Parts that are missing leave their member as it was. True when
// the rule applied.
bool xfResolveSessionPolicy(xfSessionConfig& config);

// The session configurations of the signed-on user ("qvxparms.xml", the
// answer of GETSRVCFG) and the chosen one. Held by the environment.
class xfQVXParmsConfiguration
{
public:
    xfQVXParmsConfiguration() = default;

    // The user XML folder followed by "qvxparms.xml" (folder created).
    void FormatLocalPathName();
    // Fetches GETSRVCFG through `fetch` into the local file (replaced only
    // by a successful exchange), then reads the file. The result of
    // LoadXmlFile.
    int Load(const std::function<int(const QString&)>& fetch);
    // The same over the gateway session (GETSRVCFG).
    int Load(xfQuovane400Session& session);
    // Appends the configurations of the local file; 0 when it does not parse.
    int LoadXmlFile();

    const QString& GetLocalPath() const { return m_localPath; }
    void SetLocalPath(const QString& path) { m_localPath = path; }

    std::vector<std::unique_ptr<xfSessionConfig>> m_configurations;
    xfSessionConfig m_current;

private:
    xfSessionConfig* appendDefault(const QString& app);
    QString m_localPath;
};

// The environment's session configuration holder (created on first use).
xfQVXParmsConfiguration& xfGetSessionConfiguration();
// The current session configuration (all defaults until one is chosen).
xfSessionConfig& xfCurrentSessionConfig();
