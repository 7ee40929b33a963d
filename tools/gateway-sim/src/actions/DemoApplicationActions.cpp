// The demo application the simulator runs: START begins a job that shows the
// menu DEMOMENU; display requests (PROCEED, REFRESH, ROLLNEXT, ROLLPREV,
// SFLDNLD) carry the key that ended the screen (DSPAID, a 5250 AID code;
// Enter when absent) and the changed fields under QVFMTS. Choice 1 shows the
// customer list CUSTLIST with its first page; 90, F3 and F12 on the menu end
// the job; F12 on the list goes back to the menu, F3 ends the job. A wrong
// choice shows the menu again with a host message. Option 4 on a customer
// row asks for a confirmation in a window format over the list (Enter
// carries the option out, F12 leaves it, F4 opens a detail window over the
// confirmation); REFRESH with MSTFMTN answers the screen of that record, so
// that the display stack of a window answer can be shown again. DEMOWIN
// starts on that confirmation window, with no screen under it. Option 7
// shows the attachment display file DEMOATT (record QVT2) of the customer:
// a PROCEED with function key 1 (K01) or 5 (K05) set in QVIND24 leaves it
// for the list (the log notes which), any other request shows it again.
// DEMOATT starts on that display file and ends the job when it is left.
// Choice 2 shows DEMOINFO (record QVINFO): a frame around a picture of the
// IFS (/QVDEMO/IMMAGINI/BLOCCHI.JPG, four colour blocks), a strip of icon
// codes and a link; a chart field whose data document is
// /QUOVANE400/QVDEMO/GRAFICI/VENDITE.XML (its movie QVCHART.SWF in
// /QUOVANE400/Res, where a one-use document QVRESI.XML lies too), a
// news ticker with two anchors, and a small sales list (QVINFOSFL, four
// months) charted beside its grid. F12 goes back to the menu, F3 ends the
// job, anything else shows it again.
// Choice 3 shows DEMOCHOICE (record QVCHOICE), a screen of buttons, a check
// box and push, radio and check groups: Enter shows it again with the
// values received in its message line (and the log's note), F5 (its push
// button's key) notes the key, F12 goes back to the menu, F3 ends the job.
// Choice 4 shows the customer cards CUSTCARD (control record QVCARDCTL, its
// subfile QVCARDSFL): every customer over two lines with a status icon and
// its tip, a picture of its own under /QUOVANE400/QVDEMO/CLIENTI and a class
// whose list comes with the record; pages of eight customers roll as the
// list's do, F12 goes back to the menu, F3 ends the job.
// Choice 6 shows DEMOSQL (record QVSQLFMT): a dynamic SQL field over the
// demo table whose statement declares the updatable columns NAME and CITY
// (the client runs it itself); F12 goes back to the menu, F3 ends the job,
// F6 shows DEMOSQLCIT, anything else shows it again.
// DEMOSQLCIT (control record QVCITCTL, its subfile QVCITSFL) lists five
// cities above a dynamic SQL field (record QVCITSQL) whose statement names
// the list's selected row (&CITSFL.CITY): the grid shows that city's
// customers. F12 goes back to DEMOSQL, F3 ends the job.
// Choice 7 shows the first of three software notices on DEMONEWS (control
// record QVNEWSCTL, its subfile QVNEWSSFL holds the title and the text
// lines); each PROCEED shows the next one, and after the third the menu
// returns. The seen mark NWVISTO sent as "V" is noted in the log
// ("NWVISTO=V"). DEMONEWS started as a program ends the job after the last
// notice.
// Choice 5 shows DEMODOCS (record QVDOCFMT): a tab folder (QVDOCTAB) of
// three dynamic SQL fields over the demo table, the second hidden, so that
// two tabs show the customers of Milano and of Roma; a browser field naming
// the gateway's page /quovane400/doc/info.html and one naming the MHTML
// page /quovane400/doc/guida.mht (the HTTP server shows the documents
// folder); and a large object (QLOB_NOTE) sent as the text file NOTE.TXT.
// A request that brings the file back keeps it and notes its first line in
// the log ("QLOB_NOTE=..."). Three file fields: an upload chooser
// (QVDOCFMTUPL, K:U), a local file chooser (QVDOCFMTLOC) and an IFS file
// chooser starting in /home/demo (QVDOCFMTIFS); each value a request brings
// is kept and noted ("QVDOCFMTUPL=..."). F7 sends the call field
// (QVDOCFMTCALL) the command "CALLTO;TEL;0123456;A;;" (noted "CALLTO"),
// otherwise it is sent empty. F12 goes back to the menu, F3 ends the job,
// anything else shows it again. Field and
// format names are those of the display files in dspf/QVDEMO.
#include "ActionTable.h"
#include "Attachments.h"
#include "ClCommand.h"
#include "DemoScreens.h"
#include "DisplayFiles.h"
#include "SimData.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <atomic>

namespace qvsim {

namespace {

constexpr int kAidEnter = 0xF1;
constexpr int kAidPageUp = 0xF4;
constexpr int kAidPageDown = 0xF5;
constexpr int kAidF3 = 0x33;
constexpr int kAidF4 = 0x34;
constexpr int kAidF5 = 0x35;
constexpr int kAidF6 = 0x36;
constexpr int kAidF7 = 0x37;
constexpr int kAidF8 = 0x38;
constexpr int kAidF12 = 0x3C;

// Indicators of the demo screens.
constexpr int kIndErrorMessage = 40;  // QVMENUFMTERRMSG shown in reverse image
// The list's control record names 90 its roll-up indicator (condition N90:
// the list may roll forward while 90 is off) and 91 its roll-down indicator
// (condition 91). As a host program paging its list does, the answer sets
// 91 only when a page lies before the one written: on the first page the
// list cannot roll back, and a client that reads the list's pages itself
// reads it page by page rather than whole.
constexpr int kIndSubfileEmpty = 90;  // the subfile is shown when it is off
constexpr int kIndSubfileRollBack = 91;

struct DemoJobs {
    QMutex mutex;
    QMap<QString, DemoJob> jobs;
};

DemoJobs& jobs()
{
    static DemoJobs j;
    return j;
}

QString randomHex(int length)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(digits[QRandomGenerator::global()->bounded(16)]);
    return s;
}

void storeJob(const DemoJob& job)
{
    QMutexLocker lock(&jobs().mutex);
    jobs().jobs.insert(job.jobKey, job);
}

void endJob(const QString& key)
{
    QMutexLocker lock(&jobs().mutex);
    jobs().jobs.remove(key);
}

// Function keys 1-24 enabled on a screen, as QVIND24 characters.
QString functionKeys(std::initializer_list<int> keys)
{
    QString s(24, QLatin1Char('0'));
    for (int k : keys)
        s[k - 1] = QLatin1Char('1');
    return s;
}

// The header of a screen answer.
void screenHeader(ActionContext& c, const DemoJob& job, const QString& dspf, const QString& master, bool subfile,
                  const QString& keys)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("JOBNAME"), job.jobName);
    c.answer.setHeader(QStringLiteral("JOBNUMBER"), job.jobNumber);
    c.answer.setHeader(QStringLiteral("K18"), job.jobKey);
    c.answer.setHeader(QStringLiteral("KPGM18"), job.programKey);
    c.answer.setHeader(QStringLiteral("DSPFNAME"), dspf);
    c.answer.setHeader(QStringLiteral("QVDSPFLIB"), kDemoLibrary);
    const QDateTime stamp = displayFileStamp(c, kDemoLibrary, dspf);
    c.answer.setHeader(QStringLiteral("DSPFDATE"), stamp.toString(QStringLiteral("yyMMdd")));
    c.answer.setHeader(QStringLiteral("DSPFTIME"), stamp.toString(QStringLiteral("HHmmss")));
    c.answer.setHeader(QStringLiteral("DSPFCCSID"), QStringLiteral("280"));
    c.answer.setHeader(QStringLiteral("MSTFMTN"), master);
    c.answer.setHeader(QStringLiteral("FMTISWIN"), QStringLiteral("N"));
    c.answer.setHeader(QStringLiteral("DSPHAVESFL"), subfile ? QStringLiteral("Y") : QStringLiteral("N"));
    c.answer.setHeader(QStringLiteral("QVIND24"), keys);
}

QByteArray formatElement(const QString& format, const QSet<int>& indicators, const QByteArray& inner)
{
    const QByteArray n = format.toLatin1();
    return "<" + n + " O=\"" + n + "\">" + fieldElement(format + QStringLiteral("IND99"), QString::fromLatin1(packedIndicators(indicators)))
           + inner + "</" + n + ">";
}

void answerMenu(ActionContext& c, DemoJob& job, const QString& error = QString(), const QString& choice = QString())
{
    job.screen = DemoJob::Screen::Menu;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("DEMOMENU"), QStringLiteral("QVMENUFMT"), false, functionKeys({3, 12}));
    c.answer.addHeaderFormatName(QStringLiteral("QVMENUFMT"));
    QSet<int> indicators;
    if (!error.isEmpty())
        indicators.insert(kIndErrorMessage);
    QByteArray inner = formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTTITLE"), QStringLiteral("Menu dimostrativo"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPT1"), QStringLiteral("1. Elenco clienti"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTDEMOINFO"), QStringLiteral("2. Immagini e grafici"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTDEMOCHOICE"), QStringLiteral("3. Pulsanti e scelte"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTCUSTCARD"), QStringLiteral("4. Schede clienti"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTDEMODOCS"), QStringLiteral("5. Documenti e collegamenti"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTDEMOSQL"), QStringLiteral("6. Query dinamica"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPTDEMONEWS"), QStringLiteral("7. Novità software"))
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTOPT2"), QStringLiteral("90. Fine lavoro"))
                       + fieldElement(QStringLiteral("CHOICE"), choice)
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTERRMSG"), error)
                       + formatFieldElement(QStringLiteral("QVMENUFMT"), QStringLiteral("QVMENUFMTKEYS"), QStringLiteral("F3=Fine F12=Annulla"));
    c.answer.setFormatsXml(formatElement(QStringLiteral("QVMENUFMT"), indicators, inner));
    if (!error.isEmpty())
        c.answer.addMessage(0, 30, error);
}

std::atomic<int>& listPageSize()
{
    static std::atomic<int> rows{0};
    return rows;
}

void answerList(ActionContext& c, DemoJob& job, bool whole)
{
    const QList<DemoCustomer>& all = demoCustomers();
    const int total = int(all.size());
    job.screen = DemoJob::Screen::List;
    const int pageSize = demoListPageSize();
    job.top = qBound(1, job.top, qMax(1, total - pageSize + 1));
    // The program writes its subfile anew, every customer in code order.
    job.subfileOrder.clear();
    storeJob(job);
    screenHeader(c, job, QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTCTL"), true, functionKeys({3, 12}));
    for (const char* f : {"QVCUSTHDR", "QVCUSTCTL", "QVCUSTSFL", "QVCUSTFTR"})
        c.answer.addHeaderFormatName(QLatin1String(f));
    const int first = whole ? 1 : job.top;
    const int count = whole ? total : qMin(pageSize, total - first + 1);
    QByteArray x;
    x += formatElement(QStringLiteral("QVCUSTHDR"), {},
                       formatFieldElement(QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTHDRTITLE"), QStringLiteral("Elenco clienti"))
                           + fieldElement(QStringLiteral("SYSDATE"),
                                          QDate::currentDate().toString(QStringLiteral("dd/MM/yy"))));
    QSet<int> control;
    if (first > 1)
        control.insert(kIndSubfileRollBack);
    if (total == 0)
        control.insert(kIndSubfileEmpty);
    x += formatElement(QStringLiteral("QVCUSTCTL"), control,
                       formatFieldElement(QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTCTLLEGEND"), QStringLiteral("1=Visualizza 2=Modifica 4=Elimina 7=Allegati"))
                           + formatFieldElement(QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTCTLPOS"), QString()));
    x += formatElement(QStringLiteral("QVCUSTSFL"), {},
                       customerRows(all.mid(first - 1, count), first)
                           + subfileValues(first, count, total, QStringLiteral("QVCUSTSFL"), pageSize));
    // Pages after the first also write a line naming the page, so a roll
    // changes the set of records on the screen.
    if (first > 1) {
        c.answer.addHeaderFormatName(QStringLiteral("QVCUSTSEG"));
        x += formatElement(QStringLiteral("QVCUSTSEG"), {},
                           formatFieldElement(QStringLiteral("QVCUSTSEG"), QStringLiteral("QVCUSTSEGTEXT"),
                                              QStringLiteral("Segue da cliente %1").arg(first)));
    }
    x += formatElement(QStringLiteral("QVCUSTFTR"), {},
                       formatFieldElement(QStringLiteral("QVCUSTFTR"), QStringLiteral("QVCUSTFTRKEYS"), QStringLiteral("F3=Fine F12=Annulla")));
    c.answer.setFormatsXml(x);
}

void answerQuit(ActionContext& c, const DemoJob& job)
{
    endJob(job.jobKey);
    c.answer.setAction(QLatin1String(action::Quit));
    c.answer.setHeader(QStringLiteral("JOBNAME"), job.jobName);
    c.answer.setHeader(QStringLiteral("K18"), job.jobKey);
    c.answer.setHeader(QStringLiteral("KPGM18"), job.programKey);
    c.answer.addMessage(0, 0, QStringLiteral("Job %1 ended.").arg(job.jobName));
}

// The changed values of the request: format -> field -> value, and the
// changed subfile rows (record number -> field -> value).
struct RequestValues {
    QHash<QString, QHash<QString, QString>> fields;
    QMap<int, QHash<QString, QString>> rows;
};

// The name an element of the request stands for: its "O" attribute, the
// element name without one.
QString originalName(const QXmlStreamReader& xr)
{
    const QString name = xr.attributes().value(QLatin1String("O")).toString();
    return name.isEmpty() ? xr.name().toString() : name;
}

// The value of the definition field `field` of format `format` among the
// values of that format. The client's definition reader drops a leading
// format name from field names, so it sends "POS" for QVCUSTCTLPOS and
// "OPT" for QVCUSTSFLOPT; both forms name the field.
QString fieldValue(const QHash<QString, QString>& values, const QString& format, const QString& field)
{
    auto it = values.constFind(field);
    if (it == values.constEnd() && field.startsWith(format) && field.size() > format.size())
        it = values.constFind(field.mid(format.size()));
    return it == values.constEnd() ? QString() : it.value();
}

RequestValues requestValues(const ActionContext& c)
{
    RequestValues out;
    if (!c.document)
        return out;
    QXmlStreamReader xr(c.document->xml);
    if (!xr.readNextStartElement())
        return out;
    while (xr.readNextStartElement()) {
        if (xr.name() != QLatin1String("QVFMTS")) {
            xr.skipCurrentElement();
            continue;
        }
        while (xr.readNextStartElement()) {
            QString format = xr.attributes().value(QLatin1String("O")).toString();
            if (format.isEmpty())
                format = xr.name().toString();
            while (xr.readNextStartElement()) {
                if (xr.name() == QLatin1String("QVROW")) {
                    int record = 0;
                    QHash<QString, QString> cells;
                    while (xr.readNextStartElement()) {
                        const QString name = originalName(xr);
                        const QString text = xr.readElementText(QXmlStreamReader::IncludeChildElements);
                        if (name == format + QLatin1String("RRN"))
                            record = text.trimmed().toInt();
                        else
                            cells.insert(name, text);
                    }
                    if (record > 0)
                        out.rows.insert(record, cells);
                    continue;
                }
                const QString name = originalName(xr);
                out.fields[format].insert(name, xr.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        }
    }
    return out;
}

// The program a CL command calls: the value of PGM(...), else the word
// after CALL; without its library.
QString programOf(const QString& command)
{
    QString text = command.trimmed().toUpper();
    QString program;
    const qsizetype pgm = text.indexOf(QLatin1String("PGM("));
    if (pgm >= 0) {
        const qsizetype end = text.indexOf(QLatin1Char(')'), pgm);
        program = text.mid(pgm + 4, end < 0 ? -1 : end - pgm - 4);
    } else if (text.startsWith(QLatin1String("CALL "))) {
        program = text.mid(5).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    } else {
        program = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    }
    program = program.trimmed().section(QLatin1Char('/'), -1);
    // The program launcher QVLAUNCH runs the program its one parameter
    // names: 'EX program company' (a menu item's 'QUOVANE400/EX program
    // company' alike).
    if (program == QLatin1String("QVLAUNCH")) {
        const qsizetype open = text.indexOf(QLatin1Char('\''));
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('\''), open + 1);
        QString parameter = close > open ? text.mid(open + 1, close - open - 1) : QString();
        parameter.remove(QLatin1String("QUOVANE400/"));
        if (parameter.startsWith(QLatin1String("EX ")))
            return parameter.mid(3).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    }
    return program;
}

// The demo application's programs: DEMOMENU (also called DEMO), the batch
// program DEMOBATCH and any other name holding "DEMO".
bool isDemoProgram(const QString& command)
{
    return programOf(command).contains(QLatin1String("DEMO"));
}

int aidOf(const ActionContext& c)
{
    bool ok = false;
    const int aid = c.param(QStringLiteral("DSPAID")).trimmed().toInt(&ok, 16);
    return ok && aid > 0 ? aid : kAidEnter;
}

// START: a new job of the requesting user, on the menu. The answer echoes
// the command and the parameters (MENUKEY) it was started with; the batch
// demo program DEMOBATCH ends at once and shows no display file.
void startJob(ActionContext& c)
{
    const QString command = c.param(QStringLiteral("CMD"));
    c.answer.setHeader(QStringLiteral("QVSIMCMD"), command);
    c.answer.setHeader(QStringLiteral("QVSIMMENUKEY"), c.param(QStringLiteral("MENUKEY")));
    // The PTF loader submits its work to batch and its interactive job ends
    // at once, without a display file and without an error code: the
    // client says the request ended normally.
    if (programOf(command) == QLatin1String("QVPTFLOAD")) {
        c.answer.setAction(QLatin1String(action::Quit));
        return;
    }
    // The host's customisation programs are noted, never run: their job
    // ends at once.
    ClCall call;
    QString error;
    if (parseClCall(command, &call, &error) && isCustomisationProgram(call.program)) {
        setLogNote(command);
        c.answer.setAction(QLatin1String(action::Quit));
        return;
    }
    if (!isDemoProgram(command)) {
        // No such program on this host: the start ends at once with the
        // error code of a program that cannot be called.
        c.answer.setAction(QLatin1String(action::Quit));
        c.answer.setHeader(QStringLiteral("ERRORCODE"), QStringLiteral("CPD0170"));
        c.answer.setHeader(QStringLiteral("MESSAGE"),
                           QStringLiteral("Programma %1 non trovato").arg(programOf(command)));
        return;
    }
    startDemoJob(c);
}

// --- The choices screen DEMOCHOICE -------------------------------------------

// Its input fields and the values they start with.
const QList<QPair<QString, QString>>& choiceFields()
{
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("CONFERMA"), QStringLiteral("N")}, {QStringLiteral("COLORE"), QStringLiteral("1")},
        {QStringLiteral("EXTRA"), QStringLiteral("0")},    {QStringLiteral("CTL1"), QStringLiteral("0")},
        {QStringLiteral("CTL2"), QStringLiteral("0")},     {QStringLiteral("CTL3"), QStringLiteral("0")},
        {QStringLiteral("CTL4"), QStringLiteral("0")},     {QStringLiteral("AZIONE"), QStringLiteral("0")},
        {QStringLiteral("ZONE"), QString()},               {QStringLiteral("VETTORE"), QString()},
    };
    return fields;
}

QString choiceValue(const DemoJob& job, const QString& field)
{
    for (const auto& f : choiceFields())
        if (f.first == field)
            return job.choiceValues.value(field, f.second);
    return QString();
}

void answerChoices(ActionContext& c, DemoJob& job, const QString& message)
{
    job.screen = DemoJob::Screen::Choice;
    storeJob(job);
    const QString format = QStringLiteral("QVCHOICE");
    screenHeader(c, job, QStringLiteral("DEMOCHOICE"), format, false, functionKeys({3, 5, 12}));
    c.answer.addHeaderFormatName(format);
    QByteArray inner = formatFieldElement(format, QStringLiteral("TITLE"), QStringLiteral("Pulsanti e scelte"))
                       + formatFieldElement(format, QStringLiteral("GBCOLORE"), QStringLiteral("Colore"))
                       + formatFieldElement(format, QStringLiteral("GBEXTRA"), QStringLiteral("Servizi aggiuntivi"))
                       + formatFieldElement(format, QStringLiteral("GBAZIONE"), QStringLiteral("Azione"))
                       + formatFieldElement(format, QStringLiteral("AGGIORNA"), QStringLiteral(">Aggiorna"))
                       // The two value lists: the zones (several, two letters
                       // each) and the carriers (one); each list comes in a
                       // field of its own.
                       + formatFieldElement(format, QStringLiteral("LBLZONE"), QStringLiteral("Zone di consegna"))
                       + formatFieldElement(format, QStringLiteral("ZONELST"),
                                            QStringLiteral(":NO:Nord;:CE:Centro;:SU:Sud;:IS:Isole;"))
                       + formatFieldElement(format, QStringLiteral("LBLVETT"), QStringLiteral("Vettore"))
                       + formatFieldElement(format, QStringLiteral("VETTLST"),
                                            QStringLiteral(":BRT:Bartolini;:DHL:DHL Express;:GLS:GLS Italia;:SDA:SDA Poste;"));
    for (const auto& f : choiceFields())
        inner += formatFieldElement(format, f.first, choiceValue(job, f.first));
    inner += formatFieldElement(format, QStringLiteral("MSG"), message)
             + formatFieldElement(format, QStringLiteral("KEYS"), QStringLiteral("Invio=Conferma F5=Aggiorna F12=Indietro"));
    c.answer.setFormatsXml(formatElement(format, {}, inner));
}

void choiceRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    const int aid = aidOf(c);
    if (aid == kAidF3) {
        answerQuit(c, job);
        return;
    }
    if (aid == kAidF12) {
        answerMenu(c, job);
        return;
    }
    const QHash<QString, QString> sent = values.fields.value(QStringLiteral("QVCHOICE"));
    for (const auto& f : choiceFields()) {
        const QString v = fieldValue(sent, QStringLiteral("QVCHOICE"), f.first);
        if (sent.contains(f.first))
            job.choiceValues.insert(f.first, v.trimmed());
    }
    if (aid == kAidF5) {
        setLogNote(QStringLiteral("K05"));
        answerChoices(c, job, QStringLiteral("Aggiornato con F5."));
        return;
    }
    const auto orDash = [](const QString& v) { return v.isEmpty() ? QStringLiteral("-") : v; };
    const QString received =
        QStringLiteral("Colore %1, servizi %2 (%3%4%5%6), conferma %7, azione %8, zone %9, vettore %10")
            .arg(choiceValue(job, QStringLiteral("COLORE")), choiceValue(job, QStringLiteral("EXTRA")),
                 choiceValue(job, QStringLiteral("CTL1")), choiceValue(job, QStringLiteral("CTL2")),
                 choiceValue(job, QStringLiteral("CTL3")), choiceValue(job, QStringLiteral("CTL4")),
                 choiceValue(job, QStringLiteral("CONFERMA")), choiceValue(job, QStringLiteral("AZIONE")),
                 orDash(choiceValue(job, QStringLiteral("ZONE"))))
            .arg(orDash(choiceValue(job, QStringLiteral("VETTORE"))));
    setLogNote(received);
    answerChoices(c, job, received);
}

// --- Pictures and charts DEMOINFO -------------------------------------------

// The rows of a small subfile sent whole on one page: each record's fields
// (`records`) with its record number, no indicators and a blank READC, then
// the paging values and the end-of-file mark.
QByteArray wholeSubfileRows(const QString& subfile, const QList<QByteArray>& records)
{
    QByteArray rows;
    const QByteArray noIndicators = packedIndicators({});
    const int n = int(records.size());
    for (int i = 0; i < n; ++i)
        rows += "<QVROW>" + fieldElement(subfile + QStringLiteral("RRN"), QString::number(i + 1))
                + fieldElement(subfile + QStringLiteral("IND99"), QString::fromLatin1(noIndicators))
                + fieldElement(subfile + QStringLiteral("READC"), QStringLiteral(" ")) + records.at(i) + "</QVROW>";
    for (const auto& [name, value] : {std::pair{"SFLTOPRRN", 1}, std::pair{"SFLROLLTOP", 1}, std::pair{"SFLLASTRRN", n},
                                      std::pair{"SFLLASTRSNT", n}, std::pair{"SFLLASTREC", n},
                                      std::pair{"SFLAVAILRECS", n}, std::pair{"SFLPAG", n}})
        rows += fieldElement(QLatin1String(name), QString::number(value));
    rows += fieldElement(subfile + QStringLiteral("EOF"), QStringLiteral("Y"));
    return rows;
}

// The sales list: month, sales, returns.
struct DemoSales {
    const char* month;
    int sales;
    int returns;
};

const DemoSales kDemoSales[] = {{"Gennaio", 120, 20}, {"Febbraio", 180, 35}, {"Marzo", 750, 60}, {"Aprile", 240, 15}};

void answerInfo(ActionContext& c, DemoJob& job)
{
    job.screen = DemoJob::Screen::Info;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("DEMOINFO"), QStringLiteral("QVINFOCTL"), true, functionKeys({3, 12}));
    for (const char* f : {"QVINFO", "QVINFOCTL", "QVINFOSFL", "QVINFOFTR"})
        c.answer.addHeaderFormatName(QLatin1String(f));
    const QString info = QStringLiteral("QVINFO");
    const QByteArray top =
        formatFieldElement(info, QStringLiteral("TITLE"), QStringLiteral("Immagini e grafici"))
        + formatFieldElement(info, QStringLiteral("IMMAGINE"), QStringLiteral("/QVDEMO/IMMAGINI/BLOCCHI.JPG"))
        + formatFieldElement(info, QStringLiteral("ICONE"), QStringLiteral("#0001;#0002;#0003"))
        + formatFieldElement(info, QStringLiteral("COLLEG"), QStringLiteral("www.quovane400.it"))
        + formatFieldElement(info, QStringLiteral("GRAFICO"), QStringLiteral("QVCHART.SWF;/QVDEMO/GRAFICI/VENDITE.XML"))
        + formatFieldElement(info, QStringLiteral("NOTIZIE"),
                             QStringLiteral("<A HREF=\"www.quovane400.it/listino\" tc=\"RED\" bc=\"YLW\">Nuovo listino "
                                            "prezzi</A><A HREF=\"www.quovane400.it/orari\">Orari delle feste</A>"));
    QList<QByteArray> records;
    for (const DemoSales& sales : kDemoSales)
        records << fieldElement(QStringLiteral("QVGRAPHIDX"), QString::fromLatin1(sales.month))
                       + fieldElement(QStringLiteral("QVGRAPHS1"), QString::number(sales.sales))
                       + fieldElement(QStringLiteral("QVGRAPHS2"), QString::number(sales.returns));
    const QByteArray rows = wholeSubfileRows(QStringLiteral("QVINFOSFL"), records);
    c.answer.setFormatsXml(
        formatElement(info, {}, top)
        + formatElement(QStringLiteral("QVINFOCTL"), {},
                        formatFieldElement(QStringLiteral("QVINFOCTL"), QStringLiteral("QVINFOCTLTEXT"),
                                           QStringLiteral("Vendite del trimestre")))
        + formatElement(QStringLiteral("QVINFOSFL"), {}, rows)
        + formatElement(QStringLiteral("QVINFOFTR"), {},
                        formatFieldElement(QStringLiteral("QVINFOFTR"), QStringLiteral("QVINFOFTRKEYS"),
                                           QStringLiteral("F3=Fine F12=Indietro"))));
}

void infoRequest(ActionContext& c, DemoJob& job)
{
    const int aid = aidOf(c);
    if (aid == kAidF3)
        answerQuit(c, job);
    else if (aid == kAidF12)
        answerMenu(c, job);
    else
        answerInfo(c, job);
}

// --- The dynamic SQL screen DEMOSQL ------------------------------------------

// The statement of its grid: the demo table, NAME and CITY updatable.
const char* const kDemoSqlStatement = "SELECT * FROM QVDEMO/CUSTOMERS  <?650=(QVDEMO/CUSTOMERS:NAME,CITY;)?>";

void answerDynamicSql(ActionContext& c, DemoJob& job)
{
    job.screen = DemoJob::Screen::Sql;
    storeJob(job);
    const QString format = QStringLiteral("QVSQLFMT");
    screenHeader(c, job, QStringLiteral("DEMOSQL"), format, true, functionKeys({3, 6, 12}));
    c.answer.addHeaderFormatName(format);
    const QByteArray inner = formatFieldElement(format, QStringLiteral("QVSQLFMTTITLE"), QStringLiteral("Query dinamica"))
                             + formatFieldElement(format, QStringLiteral("QVSQLFMTSQLF"), QLatin1String(kDemoSqlStatement))
                             + formatFieldElement(format, QStringLiteral("QVSQLFMTKEYS"), QStringLiteral("F3=Fine F6=Per citta' F12=Indietro"));
    c.answer.setFormatsXml(formatElement(format, {}, inner));
}

// --- Customers by city DEMOSQLCIT -------------------------------------------

// The cities of its list; the grid below it shows the customers of the
// selected one, through a statement that names the list's row.
const char* const kDemoSqlCities[] = {"MILANO", "ROMA", "TORINO", "NAPOLI", "BOLOGNA"};
const char* const kDemoSqlCityStatement = "SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = '&CITSFL.CITY'";

void answerDynamicSqlByCity(ActionContext& c, DemoJob& job)
{
    job.screen = DemoJob::Screen::SqlCity;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("DEMOSQLCIT"), QStringLiteral("QVCITCTL"), true, functionKeys({3, 12}));
    for (const char* f : {"QVCITTOP", "QVCITCTL", "QVCITSFL", "QVCITSQL", "QVCITFTR"})
        c.answer.addHeaderFormatName(QLatin1String(f));
    QList<QByteArray> records;
    for (const char* city : kDemoSqlCities)
        records << fieldElement(QStringLiteral("CITY"), QString::fromLatin1(city));
    const QByteArray rows = wholeSubfileRows(QStringLiteral("QVCITSFL"), records);
    c.answer.setFormatsXml(
        formatElement(QStringLiteral("QVCITTOP"), {},
                      formatFieldElement(QStringLiteral("QVCITTOP"), QStringLiteral("TITLE"),
                                         QStringLiteral("Clienti per citta'")))
        + formatElement(QStringLiteral("QVCITCTL"), {},
                        formatFieldElement(QStringLiteral("QVCITCTL"), QStringLiteral("QVCITCTLTEXT"),
                                           QStringLiteral("Citta'")))
        + formatElement(QStringLiteral("QVCITSFL"), {}, rows)
        + formatElement(QStringLiteral("QVCITSQL"), {},
                        formatFieldElement(QStringLiteral("QVCITSQL"), QStringLiteral("SQLF"),
                                           QLatin1String(kDemoSqlCityStatement)))
        + formatElement(QStringLiteral("QVCITFTR"), {},
                        formatFieldElement(QStringLiteral("QVCITFTR"), QStringLiteral("QVCITFTRKEYS"),
                                           QStringLiteral("F3=Fine F12=Indietro"))));
}

void dynamicSqlByCityRequest(ActionContext& c, DemoJob& job)
{
    const int aid = aidOf(c);
    if (aid == kAidF3)
        answerQuit(c, job);
    else if (aid == kAidF12)
        answerDynamicSql(c, job);
    else
        answerDynamicSqlByCity(c, job);
}

void dynamicSqlRequest(ActionContext& c, DemoJob& job)
{
    const int aid = aidOf(c);
    if (aid == kAidF3)
        answerQuit(c, job);
    else if (aid == kAidF6)
        answerDynamicSqlByCity(c, job);
    else if (aid == kAidF12)
        answerMenu(c, job);
    else
        answerDynamicSql(c, job);
}

// --- Documents and links DEMODOCS -------------------------------------------

// The statements of the tab folder's pages, in the display file's order.
const char* const kDocumentStatements[] = {
    "SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'MILANO'",
    "SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'TORINO'",
    "SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'",
};
const char* const kDocumentFolderFields[] = {"QVDOCTABMILANO", "QVDOCTABTORINO", "QVDOCTABROMA"};
// The demo's note, a text in the host's single-byte code page.
const char* const kDocumentNote = "Note del cliente\r\nConsegna al mattino.\r\n";

void answerDocuments(ActionContext& c, DemoJob& job, const QString& call = QString())
{
    job.screen = DemoJob::Screen::Documents;
    storeJob(job);
    const QString format = QStringLiteral("QVDOCFMT");
    screenHeader(c, job, QStringLiteral("DEMODOCS"), format, true, functionKeys({3, 7, 12}));
    c.answer.addHeaderFormatName(format);
    QByteArray folder;
    for (size_t i = 0; i < std::size(kDocumentFolderFields); ++i)
        folder += formatFieldElement(QStringLiteral("QVDOCTAB"), QLatin1String(kDocumentFolderFields[i]),
                                     QLatin1String(kDocumentStatements[i]));
    const QByteArray note = job.documentNote.isEmpty() ? QByteArray(kDocumentNote) : job.documentNote;
    const QByteArray inner =
        formatFieldElement(format, QStringLiteral("QVDOCFMTTITLE"), QStringLiteral("Documenti e collegamenti"))
        + formatFieldElement(format, QStringLiteral("QVDOCFMTUPLL"), QStringLiteral("Da inviare:"))
        + formatFieldElement(format, QStringLiteral("QVDOCFMTUPL"), job.documentUpload)
        + formatFieldElement(format, QStringLiteral("QVDOCFMTLOCL"), QStringLiteral("File locale:"))
        + formatFieldElement(format, QStringLiteral("QVDOCFMTLOC"), job.documentLocal)
        + formatFieldElement(format, QStringLiteral("QVDOCFMTIFSL"), QStringLiteral("File IFS:"))
        + formatFieldElement(format, QStringLiteral("QVDOCFMTIFS"), job.documentHostFile)
        + formatFieldElement(format, QStringLiteral("QVDOCFMTCALL"), call)
        + formatFieldElement(format, QStringLiteral("QVDOCFMTINFO"), QStringLiteral("/quovane400/doc/info.html"))
        + formatFieldElement(format, QStringLiteral("QVDOCFMTGUIDA"), QStringLiteral("/quovane400/doc/guida.mht"))
        + "<QLOB_NOTE O=\"QLOB_NOTE\" name=\"NOTE.TXT\" encoding=\"base64\">" + note.toBase64() + "</QLOB_NOTE>"
        + formatFieldElement(format, QStringLiteral("QVDOCFMTKEYS"), QStringLiteral("F3=Fine F7=Chiama F12=Indietro"));
    c.answer.setFormatsXml(formatElement(format, {}, inner) + formatElement(QStringLiteral("QVDOCTAB"), {}, folder));
}

void documentsRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    // The file fields come back when the user chose a file; each one
    // brought is noted in the log ("QVDOCFMTUPL=/qvprivate/...").
    QStringList notes;
    for (auto it = values.fields.constBegin(); it != values.fields.constEnd(); ++it) {
        for (const auto& [name, kept] : {std::pair{QStringLiteral("QVDOCFMTUPL"), &job.documentUpload},
                                         std::pair{QStringLiteral("QVDOCFMTLOC"), &job.documentLocal},
                                         std::pair{QStringLiteral("QVDOCFMTIFS"), &job.documentHostFile}}) {
            // The client sends the name without its format's ("UPL").
            const QString shortName = name.mid(QStringLiteral("QVDOCFMT").size());
            if (!it.value().contains(name) && !it.value().contains(shortName))
                continue;
            *kept = fieldValue(it.value(), QStringLiteral("QVDOCFMT"), name).trimmed();
            notes << name + QLatin1Char('=') + *kept;
        }
    }
    // The large object comes back when the user changed it.
    for (auto it = values.fields.constBegin(); it != values.fields.constEnd(); ++it) {
        const auto note = it.value().constFind(QStringLiteral("QLOB_NOTE"));
        if (note == it.value().constEnd())
            continue;
        const QByteArray bytes = QByteArray::fromBase64(note.value().trimmed().toLatin1());
        job.documentNote = bytes;
        const QString text = bytes.startsWith("\xFF\xFE")
            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
            : QString::fromLatin1(bytes);
        notes << QStringLiteral("QLOB_NOTE=") + text.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    if (!notes.isEmpty())
        setLogNote(notes.join(QLatin1Char(' ')));
    const int aid = aidOf(c);
    if (aid == kAidF3)
        answerQuit(c, job);
    else if (aid == kAidF12)
        answerMenu(c, job);
    else if (aid == kAidF7) {
        // The program asks the user's telephone to call the demo's number.
        setLogNote(QStringLiteral("CALLTO"));
        answerDocuments(c, job, QStringLiteral("CALLTO;TEL;0123456;A;;"));
    } else
        answerDocuments(c, job);
}

// --- Software notices DEMONEWS ----------------------------------------------

struct DemoNotice {
    const char* date;
    const char* release;
    const char* sector;
    QStringList lines; // the title first
};

const QList<DemoNotice>& demoNotices()
{
    static const QList<DemoNotice> notices{
        {"15/12/2026", "R5.0.1", "Contabilita'",
         {QStringLiteral("Nuova stampa del bilancio"), QStringLiteral("  La stampa del bilancio riporta ora  "),
          QStringLiteral("i saldi dell'esercizio precedente"), QStringLiteral("   accanto a quelli correnti.")}},
        {"16/12/2026", "R5.0.2", "Magazzino",
         {QStringLiteral("Giacenze per lotto"), QStringLiteral("L'elenco articoli mostra le giacenze"),
          QStringLiteral("  suddivise per lotto.  ")}},
        {"17/12/2026", "R5.0.3", "Generale", {QStringLiteral("Manutenzione programmata sabato alle 8")}},
    };
    return notices;
}

void answerNotice(ActionContext& c, DemoJob& job)
{
    job.screen = DemoJob::Screen::News;
    storeJob(job);
    const DemoNotice& notice = demoNotices().at(qBound(1, job.notice, int(demoNotices().size())) - 1);
    screenHeader(c, job, QStringLiteral("DEMONEWS"), QStringLiteral("QVNEWSCTL"), true, functionKeys({}));
    c.answer.addHeaderFormatName(QStringLiteral("QVNEWSCTL"));
    c.answer.addHeaderFormatName(QStringLiteral("QVNEWSSFL"));
    QByteArray rows;
    const QByteArray noIndicators = packedIndicators({});
    for (int i = 0; i < notice.lines.size(); ++i) {
        rows += "<QVROW>";
        rows += fieldElement(QStringLiteral("QVNEWSSFLRRN"), QString::number(i + 1));
        rows += fieldElement(QStringLiteral("QVNEWSSFLIND99"), QString::fromLatin1(noIndicators));
        rows += fieldElement(QStringLiteral("QVNEWSSFLREADC"), QStringLiteral(" "));
        rows += fieldElement(QStringLiteral("NWTESTO"), notice.lines.at(i));
        rows += fieldElement(QStringLiteral("NWID"), QStringLiteral("NEWS%1").arg(job.notice));
        rows += fieldElement(QStringLiteral("NWPART"), QString::number(i + 1));
        rows += "</QVROW>";
    }
    const int n = int(notice.lines.size());
    for (const auto& [name, value] : {std::pair{"SFLTOPRRN", 1}, std::pair{"SFLROLLTOP", 1}, std::pair{"SFLLASTRRN", n},
                                      std::pair{"SFLLASTRSNT", n}, std::pair{"SFLLASTREC", n},
                                      std::pair{"SFLAVAILRECS", n}, std::pair{"SFLPAG", n}})
        rows += fieldElement(QLatin1String(name), QString::number(value));
    rows += fieldElement(QStringLiteral("QVNEWSSFLEOF"), QStringLiteral("Y"));
    c.answer.setFormatsXml(
        formatElement(QStringLiteral("QVNEWSCTL"), {},
                      fieldElement(QStringLiteral("NWDATA"), QString::fromLatin1(notice.date))
                          + fieldElement(QStringLiteral("NWREL"), QString::fromLatin1(notice.release))
                          + fieldElement(QStringLiteral("NWSETT"), QString::fromLatin1(notice.sector))
                          + fieldElement(QStringLiteral("NWVISTO"), QString()))
        + formatElement(QStringLiteral("QVNEWSSFL"), {}, rows));
}

// Each request goes on to the next notice; the seen mark is noted.
void newsRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    const QString seen = fieldValue(values.fields.value(QStringLiteral("QVNEWSCTL")), QStringLiteral("QVNEWSCTL"),
                                    QStringLiteral("NWVISTO"))
                             .trimmed();
    if (c.action == QLatin1String("PROCEED") && seen == QLatin1String("V"))
        setLogNote(QStringLiteral("NWVISTO=V"));
    if (c.action != QLatin1String("PROCEED")) {
        answerNotice(c, job);
        return;
    }
    if (job.notice < int(demoNotices().size())) {
        ++job.notice;
        answerNotice(c, job);
        return;
    }
    job.notice = 0;
    if (job.startedOnNews)
        answerQuit(c, job);
    else
        answerMenu(c, job);
}

void answerCards(ActionContext& c, DemoJob& job);

void menuRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    const int aid = aidOf(c);
    if (aid == kAidF3 || aid == kAidF12) {
        answerQuit(c, job);
        return;
    }
    if (aid != kAidEnter) {
        answerMenu(c, job, QStringLiteral("Tasto funzione non valido."));
        return;
    }
    const QString choice =
        fieldValue(values.fields.value(QStringLiteral("QVMENUFMT")), QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"))
            .trimmed();
    bool ok = false;
    const int n = choice.toInt(&ok);
    if (ok && n == 1) {
        job.top = 1;
        answerList(c, job, false);
    } else if (ok && n == 2) {
        answerInfo(c, job);
    } else if (ok && n == 3) {
        job.choiceValues.clear();
        answerChoices(c, job, QString());
    } else if (ok && n == 4) {
        job.top = 1;
        answerCards(c, job);
    } else if (ok && n == 5) {
        answerDocuments(c, job);
    } else if (ok && n == 6) {
        answerDynamicSql(c, job);
    } else if (ok && n == 7) {
        job.notice = 1;
        answerNotice(c, job);
    } else if (ok && n == 90) {
        answerQuit(c, job);
    } else if (choice.isEmpty()) {
        answerMenu(c, job, QStringLiteral("Immettere una scelta."));
    } else {
        answerMenu(c, job, QStringLiteral("La scelta %1 non è valida.").arg(choice), choice);
    }
}

// --- Window formats over the customer list ---------------------------------

// A display-stack entry: KPGM18, a blank, then DSPFNAME, MSTFMTN, library and
// "N" for a full screen or "Y" for a window.
QString stackEntry(const DemoJob& job, const QString& master, bool window)
{
    return job.programKey.leftJustified(18, QLatin1Char(' '), true) + QLatin1Char(' ')
           + QStringLiteral("CUSTLIST,%1,%2,%3").arg(master, kDemoLibrary, window ? QStringLiteral("Y") : QStringLiteral("N"));
}

// The stack of the list and the windows over it, up to `depth` windows.
void addWindowStack(ActionContext& c, const DemoJob& job, int depth)
{
    c.answer.addStackEntry(stackEntry(job, QStringLiteral("QVCUSTCTL"), false));
    if (depth >= 1)
        c.answer.addStackEntry(stackEntry(job, QStringLiteral("QVCUSTCNF"), true));
    if (depth >= 2)
        c.answer.addStackEntry(stackEntry(job, QStringLiteral("QVCUSTDET"), true));
}

void answerConfirmWindow(ActionContext& c, DemoJob& job)
{
    const DemoCustomer& customer = demoCustomers().at(job.windowRecord - 1);
    job.screen = DemoJob::Screen::Confirm;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTCNF"), false, functionKeys({4, 12}));
    c.answer.setHeader(QStringLiteral("FMTISWIN"), QStringLiteral("Y"));
    c.answer.addHeaderFormatName(QStringLiteral("QVCUSTCNF"));
    addWindowStack(c, job, 1);
    const QString code = QString::number(customer.code);
    c.answer.setFormatsXml(formatElement(
        QStringLiteral("QVCUSTCNF"), {},
        formatFieldElement(QStringLiteral("QVCUSTCNF"), QStringLiteral("QVCUSTCNFTITLE"), QStringLiteral("Conferma opzione %1").arg(job.windowOption))
            + formatFieldElement(QStringLiteral("QVCUSTCNF"), QStringLiteral("QVCUSTCNFTEXT"), QStringLiteral("Cliente %1 %2").arg(code, customer.name))
            + formatFieldElement(QStringLiteral("QVCUSTCNF"), QStringLiteral("QVCUSTCNFCODE"), QString())
            + formatFieldElement(QStringLiteral("QVCUSTCNF"), QStringLiteral("QVCUSTCNFKEYS"), QStringLiteral("Invio=Conferma F4=Dettaglio F12=Annulla"))));
}

void answerDetailWindow(ActionContext& c, DemoJob& job, bool rewind)
{
    const DemoCustomer& customer = demoCustomers().at(job.windowRecord - 1);
    job.screen = DemoJob::Screen::Detail;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTDET"), false, functionKeys({5, 12}));
    if (rewind)
        c.answer.setAction(QLatin1String(action::Rewind));
    c.answer.setHeader(QStringLiteral("FMTISWIN"), QStringLiteral("Y"));
    c.answer.addHeaderFormatName(QStringLiteral("QVCUSTDET"));
    addWindowStack(c, job, 2);
    c.answer.setFormatsXml(formatElement(
        QStringLiteral("QVCUSTDET"), {},
        formatFieldElement(QStringLiteral("QVCUSTDET"), QStringLiteral("QVCUSTDETNAME"), customer.name)
            + formatFieldElement(QStringLiteral("QVCUSTDET"), QStringLiteral("QVCUSTDETCITY"), customer.city)));
}

// The screen of a record of the display stack, as it stands now.
void answerStackedScreen(ActionContext& c, DemoJob& job, const QString& master)
{
    const bool haveRecord = job.windowRecord >= 1 && job.windowRecord <= demoCustomers().size();
    if (master == QLatin1String("QVCUSTCNF") && haveRecord)
        answerConfirmWindow(c, job);
    else if (master == QLatin1String("QVCUSTDET") && haveRecord)
        answerDetailWindow(c, job, false);
    else
        answerList(c, job, false);
}

void windowRequest(ActionContext& c, DemoJob& job)
{
    const int aid = aidOf(c);
    const QString master = c.param(QStringLiteral("MSTFMTN")).trimmed();
    if (c.action == QLatin1String("REFRESH") && !master.isEmpty()) {
        answerStackedScreen(c, job, master);
        return;
    }
    if (job.screen == DemoJob::Screen::Detail) {
        if (aid == kAidF5)
            answerDetailWindow(c, job, true);
        else
            answerConfirmWindow(c, job);
        return;
    }
    if (aid == kAidF4) {
        answerDetailWindow(c, job, false);
        return;
    }
    const DemoCustomer& customer = demoCustomers().at(job.windowRecord - 1);
    const QString note = aid == kAidF12
                             ? QStringLiteral("Opzione %1 sul cliente %2 annullata.").arg(job.windowOption).arg(customer.code)
                             : QStringLiteral("Opzione %1 sul cliente %2 eseguita.").arg(job.windowOption).arg(customer.code);
    job.windowRecord = 0;
    job.windowOption.clear();
    answerList(c, job, false);
    c.answer.addMessage(0, 0, note);
    // Which customer the window acted on, for walks that follow the rows.
    setLogNote(note);
}

// The attachment display file of the customer job.windowRecord; called
// from the list it comes as a new display file (NEWFORMAT).
void answerAttachScreen(ActionContext& c, DemoJob& job, bool newFormat = false)
{
    job.screen = DemoJob::Screen::Attach;
    storeJob(job);
    screenHeader(c, job, QStringLiteral("DEMOATT"), QStringLiteral("QVT2"), false, functionKeys({}));
    if (newFormat)
        c.answer.setAction(QLatin1String(action::NewFormat));
    c.answer.addHeaderFormatName(QStringLiteral("QVT2"));
    c.answer.setFormatsXml(formatElement(QStringLiteral("QVT2"), {}, attachmentRecordXml(c, job.windowRecord)));
}

// K01 confirms, K05 discards (both leave the display file); anything else
// shows it again.
void attachRequest(ActionContext& c, DemoJob& job)
{
    const QString keys = c.param(QStringLiteral("QVIND24"));
    const bool confirm = keys.size() >= 1 && keys.at(0) == QLatin1Char('1');
    const bool discard = keys.size() >= 5 && keys.at(4) == QLatin1Char('1');
    if (c.action != QLatin1String("PROCEED") || (!confirm && !discard)) {
        answerAttachScreen(c, job);
        return;
    }
    setLogNote(confirm ? QStringLiteral("K01=1") : QStringLiteral("K05=1"));
    if (job.startedOnAttach) {
        answerQuit(c, job);
        return;
    }
    const int record = job.windowRecord;
    job.windowRecord = 0;
    answerList(c, job, false);
    const DemoCustomer& customer = demoCustomers().at(qBound(1, record, int(demoCustomers().size())) - 1);
    c.answer.addMessage(0, 0, confirm ? QStringLiteral("Allegati del cliente %1 aggiornati.").arg(customer.code)
                                      : QStringLiteral("Allegati del cliente %1 invariati.").arg(customer.code));
}

void listRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    const QString request = c.action;
    const int aid = aidOf(c);
    if (aid == kAidF3) {
        answerQuit(c, job);
        return;
    }
    if (aid == kAidF12) {
        answerMenu(c, job);
        return;
    }
    if (request == QLatin1String("SFLDNLD")) {
        answerList(c, job, true);
        return;
    }
    if (request == QLatin1String("ROLLNEXT") || aid == kAidPageDown)
        job.top += demoListPageSize();
    else if (request == QLatin1String("ROLLPREV") || aid == kAidPageUp)
        job.top -= demoListPageSize();
    // "Position to": the first customer whose name is not below the text.
    const QString position =
        fieldValue(values.fields.value(QStringLiteral("QVCUSTCTL")), QStringLiteral("QVCUSTCTL"),
                   QStringLiteral("QVCUSTCTLPOS"))
            .trimmed()
            .toUpper();
    // "#n" positions to the n-th customer (benchmarks page deep in a long
    // list this way).
    bool byNumber = false;
    const int wanted = position.startsWith(QLatin1Char('#')) ? position.mid(1).toInt(&byNumber) : 0;
    if (byNumber && wanted > 0) {
        job.top = wanted;
    } else if (!position.isEmpty()) {
        const QList<DemoCustomer>& all = demoCustomers();
        int best = 0;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].name >= position && (best == 0 || all[i].name < all[best - 1].name))
                best = i + 1;
        if (best > 0)
            job.top = best;
    }
    if (request == QLatin1String("REFRESH") && !c.param(QStringLiteral("MSTFMTN")).trimmed().isEmpty()) {
        answerStackedScreen(c, job, c.param(QStringLiteral("MSTFMTN")).trimmed());
        return;
    }
    QStringList notes;
    int confirmRecord = 0;
    int attachRecord = 0;
    int firstOptionRecord = 0;
    for (auto it = values.rows.constBegin(); it != values.rows.constEnd(); ++it) {
        const QString option =
            fieldValue(it.value(), QStringLiteral("QVCUSTSFL"), QStringLiteral("QVCUSTSFLOPT")).trimmed();
        if (option.isEmpty())
            continue;
        // A changed record is read by its relative record number, whichever
        // page it came with; after a READSUBFILE that selected or sorted the
        // list the number counts in that list.
        const QList<DemoCustomer>& all = demoCustomers();
        const int rrn = it.key();
        const int record = job.subfileOrder.isEmpty()
                               ? rrn
                               : (rrn >= 1 && rrn <= job.subfileOrder.size() ? job.subfileOrder.at(rrn - 1) + 1 : 0);
        if (record < 1 || record > all.size()) {
            notes << QStringLiteral("Record %1 non esiste.").arg(rrn);
            continue;
        }
        const bool valid = option == QLatin1String("1") || option == QLatin1String("2")
            || option == QLatin1String("4") || option == QLatin1String("7");
        // Only a record the program acted on moves the page; a refused
        // option leaves the page the request asked for (position-to).
        if (valid && firstOptionRecord == 0 && job.subfileOrder.isEmpty())
            firstOptionRecord = record;
        if (!valid)
            notes << QStringLiteral("Opzione %1 non valida.").arg(option);
        else if (option == QLatin1String("7") && attachRecord == 0)
            attachRecord = record; // the attachments of that customer
        else if (option == QLatin1String("4") && confirmRecord == 0)
            confirmRecord = record; // asked in a window first
        else
            notes << QStringLiteral("Opzione %1 sul cliente %2 eseguita.").arg(option).arg(all[record - 1].code);
    }
    // The program shows again the page of the first record it handled
    // (its subfile record number): a list that reads its own pages comes
    // back where the user typed the option.
    if (firstOptionRecord > 0 && (firstOptionRecord < job.top || firstOptionRecord >= job.top + demoListPageSize()))
        job.top = firstOptionRecord;
    if (attachRecord > 0 && confirmRecord == 0 && notes.isEmpty()) {
        job.windowRecord = attachRecord;
        answerAttachScreen(c, job, true);
        return;
    }
    if (confirmRecord > 0 && notes.isEmpty()) {
        job.windowRecord = confirmRecord;
        job.windowOption = QStringLiteral("4");
        answerConfirmWindow(c, job);
        return;
    }
    answerList(c, job, false);
    for (const QString& n : notes)
        c.answer.addMessage(0, n.contains(QLatin1String("eseguita")) ? 0 : 30, n);
    // What the options did, for walks that follow which record a row held.
    if (!notes.isEmpty())
        setLogNote(notes.join(QLatin1Char(' ')));
}

// --- The customer cards CUSTCARD ---------------------------------------------

// The cards' rows: each customer over two lines, a status icon with its
// tip, a picture of the customer's own and a class chosen from a list of
// the customer's own (the classes its balance allows).
QByteArray cardRows(const QList<DemoCustomer>& customers, int firstRecord)
{
    static const char* const pictures[] = {"/QUOVANE400/QVDEMO/CLIENTI/ROSSO.BMP", "/QUOVANE400/QVDEMO/CLIENTI/VERDE.BMP",
                                           "/QUOVANE400/QVDEMO/CLIENTI/BLU.BMP"};
    const QString f = QStringLiteral("QVCARDSFL");
    QByteArray x;
    const QByteArray noIndicators = packedIndicators({});
    for (int i = 0; i < customers.size(); ++i) {
        const DemoCustomer& customer = customers[i];
        const bool inOrder = customer.balanceCents >= 0;
        x += "<QVROW>";
        x += fieldElement(f + QStringLiteral("RRN"), QString::number(firstRecord + i));
        x += fieldElement(f + QStringLiteral("IND99"), QString::fromLatin1(noIndicators));
        x += fieldElement(f + QStringLiteral("READC"), QStringLiteral(" "));
        x += formatFieldElement(f, f + QStringLiteral("OPT"), QString());
        x += formatFieldElement(f, f + QStringLiteral("CODE"), QString::number(customer.code));
        x += formatFieldElement(f, f + QStringLiteral("NAME"), customer.name);
        // A click on the status icon asks for the customer (option 1).
        x += formatFieldElement(f, f + QStringLiteral("ICON"),
                                inOrder ? QStringLiteral("OK.ZDF:Cliente in regola:OPT=1")
                                        : QStringLiteral("PLAIN.ZDF:Saldo da riscuotere:OPT=1"));
        x += formatFieldElement(f, f + QStringLiteral("CITY"), customer.city);
        x += formatFieldElement(f, f + QStringLiteral("PICT"),
                                QString::fromLatin1(pictures[customer.code % 3]));
        x += formatFieldElement(f, f + QStringLiteral("CLASS"), inOrder ? QStringLiteral("A") : QStringLiteral("C"));
        x += formatFieldElement(f, f + QStringLiteral("CLASSLST"),
                                inOrder ? QStringLiteral(":A:Ottimo;:B:Buono;:C:Da seguire;") : QStringLiteral(":C:Da seguire;:D:Bloccato;"));
        x += "</QVROW>";
    }
    return x;
}

void answerCards(ActionContext& c, DemoJob& job)
{
    QList<DemoCustomer> all = demoCustomers();
    if (job.cardsByCity)
        std::stable_sort(all.begin(), all.end(),
                         [](const DemoCustomer& a, const DemoCustomer& b) { return a.city < b.city; });
    const int total = int(all.size());
    // Grouped, the program writes the whole subfile at once: the list's
    // folders hold every customer of their city.
    const int pageSize = job.cardsByCity ? qMax(1, total) : kDemoCardPageSize;
    job.screen = DemoJob::Screen::Cards;
    job.top = qBound(1, job.top, qMax(1, total - pageSize + 1));
    storeJob(job);
    screenHeader(c, job, QStringLiteral("CUSTCARD"), QStringLiteral("QVCARDCTL"), true, functionKeys({3, 8, 12}));
    for (const char* f : {"QVCARDHDR", "QVCARDCTL", "QVCARDSFL", "QVCARDFTR"})
        c.answer.addHeaderFormatName(QLatin1String(f));
    const int first = job.top;
    const int count = qMin(pageSize, total - first + 1);
    QByteArray x;
    x += formatElement(QStringLiteral("QVCARDHDR"), {},
                       formatFieldElement(QStringLiteral("QVCARDHDR"), QStringLiteral("QVCARDHDRTITLE"), QStringLiteral("Schede clienti"))
                           + fieldElement(QStringLiteral("SYSDATE"),
                                          QDate::currentDate().toString(QStringLiteral("dd/MM/yy"))));
    QSet<int> control;
    if (first > 1)
        control.insert(kIndSubfileRollBack);
    if (total == 0)
        control.insert(kIndSubfileEmpty);
    x += formatElement(QStringLiteral("QVCARDCTL"), control,
                       formatFieldElement(QStringLiteral("QVCARDCTL"), QStringLiteral("QVCARDCTLLEGEND"),
                                          QStringLiteral("1=Visualizza 2=Modifica 4=Elimina"))
                           // Grouped by city the cards are one row each under
                           // a folder per city; otherwise two lines each.
                           + formatFieldElement(QStringLiteral("QVCARDCTL"), QStringLiteral("QVCARDCTLSET"),
                                                job.cardsByCity ? QStringLiteral("603=R(CITY;C:1;);2314=R(0);")
                                                                : QStringLiteral("603=R();2314=R(1);")));
    x += formatElement(QStringLiteral("QVCARDSFL"), {},
                       cardRows(all.mid(first - 1, count), first)
                           + subfileValues(first, count, total, QStringLiteral("QVCARDSFL"), pageSize));
    x += formatElement(QStringLiteral("QVCARDFTR"), {},
                       formatFieldElement(QStringLiteral("QVCARDFTR"), QStringLiteral("QVCARDFTRKEYS"),
                                          QStringLiteral("F3=Fine F8=Per città F12=Annulla")));
    c.answer.setFormatsXml(x);
}

// F3 ends the job, F12 goes back to the menu, F8 groups the cards by city
// (or no longer), a roll pages the cards; anything else shows the same page
// again.
void cardsRequest(ActionContext& c, DemoJob& job, const RequestValues& values)
{
    const int aid = aidOf(c);
    if (aid == kAidF3) {
        answerQuit(c, job);
        return;
    }
    if (aid == kAidF12) {
        answerMenu(c, job);
        return;
    }
    if (aid == kAidF8) {
        job.cardsByCity = !job.cardsByCity;
        job.top = 1;
        setLogNote(job.cardsByCity ? QStringLiteral("Per citta") : QStringLiteral("Per codice"));
    } else if (!job.cardsByCity) {
        // Grouped, the whole subfile is shown: nothing to roll to.
        if (c.action == QLatin1String("ROLLNEXT") || aid == kAidPageDown)
            job.top += kDemoCardPageSize;
        else if (c.action == QLatin1String("ROLLPREV") || aid == kAidPageUp)
            job.top -= kDemoCardPageSize;
    }
    // The options typed (or set by a click on a card's icon), by the
    // record's relative number, which counts in the order shown.
    QList<DemoCustomer> all = demoCustomers();
    if (job.cardsByCity)
        std::stable_sort(all.begin(), all.end(),
                         [](const DemoCustomer& a, const DemoCustomer& b) { return a.city < b.city; });
    QStringList notes;
    for (auto it = values.rows.constBegin(); it != values.rows.constEnd(); ++it) {
        const QString option =
            fieldValue(it.value(), QStringLiteral("QVCARDSFL"), QStringLiteral("QVCARDSFLOPT")).trimmed();
        if (option.isEmpty())
            continue;
        const int record = it.key();
        if (record < 1 || record > all.size())
            notes << QStringLiteral("Record %1 non esiste.").arg(record);
        else if (option == QLatin1String("1") || option == QLatin1String("2") || option == QLatin1String("4"))
            notes << QStringLiteral("Opzione %1 sul cliente %2 eseguita.").arg(option).arg(all[record - 1].code);
        else
            notes << QStringLiteral("Opzione %1 non valida.").arg(option);
    }
    answerCards(c, job);
    for (const QString& n : notes)
        c.answer.addMessage(0, n.contains(QLatin1String("eseguita")) ? 0 : 30, n);
    if (!notes.isEmpty())
        setLogNote(notes.join(QLatin1Char(' ')));
}

// The display requests of a running job.
void displayRequest(ActionContext& c)
{
    DemoJob job;
    if (!findDemoJob(c, c.param(QStringLiteral("K18")).trimmed(), &job)) {
        c.answer.setProgramError(QStringLiteral("CPF1321"),
                                 QStringLiteral("Job %1 not found.").arg(c.param(QStringLiteral("K18")).trimmed()));
        return;
    }
    const RequestValues values = requestValues(c);
    if (job.screen == DemoJob::Screen::Menu)
        menuRequest(c, job, values);
    else if (job.screen == DemoJob::Screen::Attach)
        attachRequest(c, job);
    else if (job.screen == DemoJob::Screen::Choice)
        choiceRequest(c, job, values);
    else if (job.screen == DemoJob::Screen::Documents)
        documentsRequest(c, job, values);
    else if (job.screen == DemoJob::Screen::Sql)
        dynamicSqlRequest(c, job);
    else if (job.screen == DemoJob::Screen::SqlCity)
        dynamicSqlByCityRequest(c, job);
    else if (job.screen == DemoJob::Screen::Info)
        infoRequest(c, job);
    else if (job.screen == DemoJob::Screen::News)
        newsRequest(c, job, values);
    else if (job.screen == DemoJob::Screen::Confirm || job.screen == DemoJob::Screen::Detail)
        windowRequest(c, job);
    else if (job.screen == DemoJob::Screen::Cards)
        cardsRequest(c, job, values);
    else
        listRequest(c, job, values);
}

} // namespace

void startDemoJob(ActionContext& c)
{
    static std::atomic<int> counter{0};
    DemoJob job;
    job.user = c.user;
    job.jobNumber = QStringLiteral("%1").arg(300000 + (++counter % 600000), 6, 10, QLatin1Char('0'));
    job.jobName = QStringLiteral("%1/%2/QVDEMO").arg(job.jobNumber, c.user.left(10));
    job.jobKey = randomHex(18);
    job.programKey = job.jobNumber + randomHex(12);
    if (c.param(QStringLiteral("CMD")).contains(QLatin1String("DEMOBATCH"))) {
        c.answer.setAction(QLatin1String(action::Proceed));
        c.answer.setHeader(QStringLiteral("JOBNAME"), job.jobName);
        c.answer.setHeader(QStringLiteral("JOBNUMBER"), job.jobNumber);
        c.answer.addMessage(0, 0, QStringLiteral("Job %1 submitted.").arg(job.jobName));
        return;
    }
    // DEMOWIN starts on a window: the confirmation of option 4 on the first
    // customer, with nothing of the program shown under it yet.
    if (programOf(c.param(QStringLiteral("CMD"))) == QLatin1String("DEMOWIN")) {
        job.windowRecord = 1;
        job.windowOption = QStringLiteral("4");
        answerConfirmWindow(c, job);
        return;
    }
    // DEMOATT starts on the attachment display file of the first customer.
    if (programOf(c.param(QStringLiteral("CMD"))) == QLatin1String("DEMOATT")) {
        job.windowRecord = 1;
        job.startedOnAttach = true;
        answerAttachScreen(c, job);
        return;
    }
    // DEMONEWS starts on the first software notice.
    if (programOf(c.param(QStringLiteral("CMD"))) == QLatin1String("DEMONEWS")) {
        job.notice = 1;
        job.startedOnNews = true;
        answerNotice(c, job);
        return;
    }
    answerMenu(c, job);
}

void storeDemoJob(const DemoJob& job)
{
    storeJob(job);
}

bool findDemoJob(const ActionContext& c, const QString& jobKey, DemoJob* out)
{
    QMutexLocker lock(&jobs().mutex);
    auto it = jobs().jobs.constFind(jobKey);
    if (it == jobs().jobs.constEnd() || it.value().user != c.user)
        return false;
    *out = it.value();
    return true;
}

QByteArray packedIndicators(const QSet<int>& on)
{
    QByteArray out;
    for (int k = 0; k < 25; ++k) {
        int digit = 0;
        for (int b = 0; b < 4; ++b)
            if (on.contains(4 * k + b + 1))
                digit |= 1 << b;
        out += "0123456789abcdef"[digit];
    }
    return out;
}

QByteArray fieldElement(const QString& name, const QString& value)
{
    const QByteArray n = name.toLatin1();
    return "<" + n + " O=\"" + n + "\">" + AnswerDocument::escape(value) + "</" + n + ">";
}

QByteArray formatFieldElement(const QString& format, const QString& name, const QString& value)
{
    const QString shortName =
        name.startsWith(format) && name.size() > format.size() ? name.mid(format.size()) : name;
    const QByteArray n = name.toLatin1();
    return "<" + n + " O=\"" + shortName.toLatin1() + "\">" + AnswerDocument::escape(value) + "</" + n + ">";
}

QByteArray customerRows(const QList<DemoCustomer>& customers, int firstRecord)
{
    QByteArray x;
    const QByteArray noIndicators = packedIndicators({});
    for (int i = 0; i < customers.size(); ++i) {
        x += "<QVROW>";
        x += fieldElement(QStringLiteral("QVCUSTSFLRRN"), QString::number(firstRecord + i));
        x += fieldElement(QStringLiteral("QVCUSTSFLIND99"), QString::fromLatin1(noIndicators));
        x += fieldElement(QStringLiteral("QVCUSTSFLREADC"), QStringLiteral(" "));
        for (DemoColumn col : {DemoColumn::Option, DemoColumn::Code, DemoColumn::Name, DemoColumn::City,
                               DemoColumn::Balance, DemoColumn::Date})
            x += formatFieldElement(QStringLiteral("QVCUSTSFL"), demoFieldName(col), demoCellText(customers[i], col));
        x += "</QVROW>";
    }
    return x;
}

QByteArray subfileValues(int firstRecord, int sent, int total, const QString& subfile, int pageSize)
{
    const int last = sent > 0 ? firstRecord + sent - 1 : qMax(0, firstRecord - 1);
    QByteArray x;
    x += fieldElement(QStringLiteral("SFLTOPRRN"), QString::number(qMax(1, firstRecord)));
    x += fieldElement(QStringLiteral("SFLROLLTOP"), QString::number(qMax(1, firstRecord)));
    x += fieldElement(QStringLiteral("SFLLASTRRN"), QString::number(last));
    x += fieldElement(QStringLiteral("SFLLASTRSNT"), QString::number(last));
    x += fieldElement(QStringLiteral("SFLLASTREC"), QString::number(total));
    x += fieldElement(QStringLiteral("SFLAVAILRECS"), QString::number(total));
    x += fieldElement(QStringLiteral("SFLPAG"), QString::number(pageSize));
    x += fieldElement(subfile + QStringLiteral("EOF"), last >= total ? QStringLiteral("Y") : QStringLiteral("N"));
    return x;
}

int demoListPageSize()
{
    const int rows = listPageSize().load();
    return rows > 0 ? rows : kDemoPageSize;
}

void setDemoListPageSize(int rows)
{
    listPageSize().store(rows > 0 ? rows : 0);
}

void registerDemoApplicationActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("START"), startJob);
    for (const char* a : {"PROCEED", "REFRESH", "ROLLNEXT", "ROLLPREV", "SFLDNLD"})
        t.add(program::Display, QLatin1String(a), displayRequest);
}

} // namespace qvsim
