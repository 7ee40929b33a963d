// Where help documents are stored and what the help requests carry.
#include "common/TestSupport.h"
#include "environment/xfXmlCmdLine.h"
#include "help/core/xfHelpStorage.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Joins the field names in request order and keeps repeated ones, so a single string comparison
// checks presence, order and duplicates.
QString names(const xfHelpFields& fields)
{
    QStringList out;
    for (const auto& f : fields)
        out << f.first;
    return out.join(QLatin1Char(' '));
}

// `nth` counts from 0 and goes down only on a field with the right name, because && stops before
// it otherwise. "<absent>" tells a missing field from one that was sent empty.
QString value(const xfHelpFields& fields, const char* name, int nth = 0)
{
    for (const auto& f : fields)
        if (f.first == QLatin1String(name) && nth-- == 0)
            return f.second;
    return QStringLiteral("<absent>");
}

// The 59 seconds are deliberate input: a version built from this time must read 0304, so seconds
// are cut off and never rounded up to 0305.
const QDateTime kWhen(QDate(2024, 1, 2), QTime(3, 4, 59));

// Checks the encoding and the name test side by side. Both take the plain name, so "A$B&C" counts
// as usable although its encoded form is "A_dB_aC".
TEST(HelpStorage, LibraryEncoding)
{
    struct Case { QString plain; QString encoded; bool usable; };
    // Four special characters become an underscore and a letter, and other text passes through
    // unchanged, even when it is no valid name. Encoding therefore does not replace the name test,
    // which rejects slashes, a leading digit, the empty name and the eleven characters of
    // "ABCDEFGHIJK".
    const Case cases[] = {
        {QStringLiteral("A$B&C"), QStringLiteral("A_dB_aC"), true},
        {QStringLiteral("X£Y§Z"), QStringLiteral("X_pY_sZ"), true},
        {QStringLiteral("$$"), QStringLiteral("_d_d"), true},
        {QStringLiteral("QGPL"), QStringLiteral("QGPL"), true},
        {QStringLiteral("../X"), QStringLiteral("../X"), false},
        {QStringLiteral("A/B"), QStringLiteral("A/B"), false},
        {QStringLiteral("1AB"), QStringLiteral("1AB"), false},
        {QStringLiteral("ABCDEFGHIJK"), QStringLiteral("ABCDEFGHIJK"), false},
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeNameChars(c.plain), c.encoded) << c.plain.toStdString();
        EXPECT_EQ(xfIsHelpLibraryName(c.plain), c.usable) << c.plain.toStdString();
    }
}

// Compares the two layouts. With a root, the folders hang below it and the library does not appear
// in them; without one, the encoded library is part of the folder name.
TEST(HelpStorage, FolderAndFileRules)
{
    // The extension is passed in small letters and must come back in capitals. The later rows
    // reuse this name, so a mistake here would blur all of them, hence the ASSERT.
    const QString file = xfHelpFileName(QStringLiteral("Name"), kWhen, QStringLiteral("doc"));
    ASSERT_EQ(file, QStringLiteral("Name-Id(20240102.0304).DOC"));
    const xfHelpStorage rooted(QStringLiteral("ROOT"), EncodeNameChars(QStringLiteral("A$B&C")));
    const xfHelpStorage plain(QString(), EncodeNameChars(QStringLiteral("A$B&C")));

    struct Case { const xfHelpStorage* storage; QString got; QString expected; };
    // Each NewDocumentPath call writes its folder into this one variable, so the value is copied
    // out before the next call overwrites it.
    QString folder;
    // The class path "HELP" leaves no trace in the result /ROOT/3: with a root set, the class
    // row's own path does not count.
    const QString rootedDoc = rooted.NewDocumentPath(QStringLiteral("HELP"), 3, file, &folder);
    const QString rootedFolder = folder;
    const QString plainDoc = plain.NewDocumentPath(QString(), 3, file, &folder);
    const QString plainFolder = folder;
    // The trailing slashes are removed before library and class are appended, so "/HELP/DOCS//"
    // leads to /HELP/DOCS/A_dB_aC/3 without empty parts.
    const QString slashDoc = plain.NewDocumentPath(QStringLiteral("/HELP/DOCS//"), 3, file, &folder);
    const QString slashFolder = folder;
    // StoredPath shortens to the file name only under a root, and AbsolutePath turns that name
    // back into /ROOT/3/Page.HTM. RebaseOnRoot likewise moves a foreign path only when there is a
    // root. An empty result means refusal: a ".." part, a file name with a slash, a class path
    // without a leading slash, or a library that is unusable or empty.
    const Case cases[] = {
        {&rooted, rooted.ClassFolder(3), QStringLiteral("/ROOT/3")},
        {&rooted, rootedDoc, QStringLiteral("/ROOT/3/") + file},
        {&rooted, rootedFolder, QStringLiteral("/ROOT/3")},
        {&rooted, rooted.StoredPath(rootedDoc), file},
        {&rooted, rooted.TemplateFolder(3), QStringLiteral("/ROOT/3/Templates")},
        {&rooted, rooted.EditFolder(3), QStringLiteral("/ROOT/EDIT/3")},
        {&rooted, rooted.EditMasterBase(QStringLiteral("Page.HTM"), 3), QStringLiteral("/ROOT/EDIT/3/Page")},
        {&rooted, rooted.AbsolutePath(QStringLiteral("Page.HTM"), 3), QStringLiteral("/ROOT/3/Page.HTM")},
        {&rooted, rooted.RebaseOnRoot(QStringLiteral("/QVHX/5/Doc.DOC"), 3), QStringLiteral("/ROOT/3/Doc.DOC")},
        {&plain, plain.ClassFolder(3), QStringLiteral("/QVHA_dB_aC/3")},
        {&plain, plainDoc, QStringLiteral("/QVHA_dB_aC/3/") + file},
        {&plain, plainFolder, QStringLiteral("/QVHA_dB_aC/3")},
        {&plain, plain.StoredPath(plainDoc), plainDoc},
        {&plain, plain.TemplateFolder(12), QStringLiteral("/QVHA_dB_aC/12/Templates")},
        {&plain, plain.EditFolder(3), QStringLiteral("/EQVHA_dB_aC/3")},
        {&plain, plain.EditMasterBase(QStringLiteral("/QVHA_dB_aC/3/Page.HTM"), 3),
         QStringLiteral("/EQVHA_dB_aC/3/Page")},
        {&plain, plain.RebaseOnRoot(QStringLiteral("/QVHX/5/Doc.DOC"), 3), QStringLiteral("/QVHX/5/Doc.DOC")},
        // A class row whose path ends with "/" holds the library's folders.
        {&plain, slashDoc, QStringLiteral("/HELP/DOCS/A_dB_aC/3/") + file},
        {&plain, slashFolder, QStringLiteral("/HELP/DOCS/A_dB_aC/3")},
        {&plain, plain.ClassPathFolder(QStringLiteral("/HELP"), 3), QStringLiteral("/HELP/A_dB_aC/3")},
        {&plain, plain.ClassPathFolder(QStringLiteral("HELP"), 3), QString()},
        // Host text never climbs out of the help folders.
        {&plain, plain.AbsolutePath(QStringLiteral("../../etc/passwd"), 3), QString()},
        {&plain, plain.AbsolutePath(QStringLiteral("/QVHA/3/../../x"), 3), QString()},
        {&plain, plain.NewDocumentPath(QString(), 3, QStringLiteral("a/b.DOC")), QString()},
        {&plain, plain.NewDocumentPath(QStringLiteral("/X/../"), 3, file), QString()},
        {&plain, xfHelpStorage(QString(), QStringLiteral("../X")).ClassFolder(3), QString()},
        {&plain, xfHelpStorage(QString(), QString()).NewDocumentPath(QString(), 3, file), QString()},
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << "row " << row++;
}

// Covers the helpers that derive one name from another by text alone, without looking at the disk.
TEST(HelpStorage, CompanionFoldersAndBaseNames)
{
    // The companion folder lies beside the page: the extension is replaced by "_file". The host
    // and the local variant follow the same rule.
    EXPECT_EQ(xfHelpCompanionFolder(QStringLiteral("/ROOT/3/Page.HTM")), QStringLiteral("/ROOT/3/Page_file"));
    EXPECT_EQ(xfHelpLocalCompanionFolder(QStringLiteral("/tmp/c/Page.HTM")), QStringLiteral("/tmp/c/Page_file"));
    // The letter goes in directly after the leading slash. A path without that slash comes back
    // unchanged.
    EXPECT_EQ(xfInsertEditLetter(QStringLiteral("/QVHX/3")), QStringLiteral("/EQVHX/3"));
    EXPECT_EQ(xfInsertEditLetter(QStringLiteral("QVHX/3")), QStringLiteral("QVHX/3"));
    // Backslashes separate folders just as slashes do, so a Windows path is reduced to its last
    // part. When that part is "..", the result is empty rather than a usable name.
    EXPECT_EQ(xfHelpBaseName(QStringLiteral("..\\..\\evil.DOT")), QStringLiteral("evil.DOT"));
    EXPECT_EQ(xfHelpBaseName(QStringLiteral("/a/../..")), QString());
    EXPECT_TRUE(xfIsHelpOfficeExtension(QStringLiteral("PPS")));
    EXPECT_FALSE(xfIsHelpOfficeExtension(QStringLiteral("PDF")));
}

// Checks how a title or, failing that, the picked file becomes a document name, then the version
// suffix and the extension a template's document receives.
TEST(HelpStorage, DocumentNames)
{
    struct Case { QString title; QString picked; QString name; };
    // Characters other than letters and digits end a word, and the next word starts with a
    // capital. The picked file counts only when the title is blank: its name is put in capitals
    // and cut at the first dash, so report-2024-v2.docx gives REPORT, while guide.pdf has no dash
    // and keeps its extension. A title of mere punctuation gives an empty name.
    const Case cases[] = {
        {QStringLiteral("Manuale d'uso: ordini è 2024!"), QString(), QStringLiteral("ManualeDUsoOrdiniE2024")},
        {QStringLiteral("   three word title"), QString(), QStringLiteral("ThreeWordTitle")},
        {QStringLiteral("perché sì"), QString(), QStringLiteral("PerchESi")},
        {QStringLiteral("--!!"), QString(), QString()},
        {QString(), QStringLiteral("/tmp/report-2024-v2.docx"), QStringLiteral("REPORT")},
        {QStringLiteral("   "), QStringLiteral("guide.pdf"), QStringLiteral("GUIDE.PDF")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfHelpNameFromTitle(c.title, c.picked), c.name) << c.title.toStdString();

    // Two saves in the same minute compose the same path.
    EXPECT_EQ(xfHelpVersion(kWhen), xfHelpVersion(kWhen.addSecs(-59)));
    // The value of `kWhen` less 59 seconds is 03:04:00, still the same minute, which is why both
    // calls above agree.
    EXPECT_EQ(xfHelpVersion(kWhen), QStringLiteral("-Id(20240102.0304)"));

    // Template extensions turn into those of the documents made from them, dot into DOC for
    // example. Others are only put in capitals.
    const QPair<QString, QString> extensions[] = {
        {QStringLiteral("dot"), QStringLiteral("DOC")}, {QStringLiteral("XLT"), QStringLiteral("XLS")},
        {QStringLiteral("POT"), QStringLiteral("PPT")}, {QStringLiteral("ppt"), QStringLiteral("PPT")},
        {QStringLiteral("pdf"), QStringLiteral("PDF")},
    };
    for (const auto& e : extensions)
        EXPECT_EQ(xfHelpTemplateExtension(e.first), e.second) << e.first.toStdString();
}

// Builds a save (mode 1) and a deletion (mode 3) of a document row, then reads the save back from
// its XML form.
TEST(HelpStorage, RecordRequest)
{
    const xfHelpFields save = xfHelpRecordRequest(1, QStringLiteral("A$B&C"), QString(),
                                                  QStringLiteral("Doc.DOC"), 3, QStringLiteral("L'ordine"), true);
    // A new document has no key yet, but XKEYUN is sent all the same, so the list of fields does
    // not depend on the values.
    EXPECT_EQ(names(save), QStringLiteral("ACTION DSPFLIB XKEYUN XPATHD XHLPCL XTITLE STDHLP"));
    EXPECT_EQ(value(save, "ACTION"), QStringLiteral("QVHDCSAVE"));
    // The request carries the library as it is; the encoded form is for folder names only.
    EXPECT_EQ(value(save, "DSPFLIB"), QStringLiteral("A$B&C"));
    EXPECT_EQ(value(save, "STDHLP"), QStringLiteral("Y"));
    const xfHelpFields del = xfHelpRecordRequest(3, QStringLiteral("LIB"), QStringLiteral("K1"),
                                                 QStringLiteral("/x"), 3, QString(), false);
    EXPECT_EQ(value(del, "ACTION"), QStringLiteral("QVHDCDEL"));
    EXPECT_EQ(value(del, "STDHLP"), QStringLiteral("N"));

    // The document carries the fields in order, text escaped.
    const QByteArray body = xfHelpRequestDocument(save);
    QXmlStreamReader reader(body);
    QStringList seen;
    // Skipping QVDOC and QVHEAD with `continue` lets the next call step down into their children.
    // readElementText also consumes the end tag, so the loop moves on to the next field and stops
    // at the end of QVHEAD.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("QVDOC") || reader.name() == QLatin1String("QVHEAD"))
            continue;
        seen << reader.name().toString() + QLatin1Char('=') + reader.readElementText();
    }
    // An "&" left unescaped in "A$B&C" would make the document malformed and show up here.
    ASSERT_FALSE(reader.hasError()) << body.constData();
    EXPECT_EQ(seen.join(QLatin1Char(' ')),
              QStringLiteral("ACTION=QVHDCSAVE DSPFLIB=A$B&C XKEYUN= XPATHD=Doc.DOC XHLPCL=3 XTITLE=L'ordine STDHLP=Y"));
}

// Checks which keys a link request carries, in which order and under which action, for user links
// and standard links.
TEST(HelpStorage, LinkRequest)
{
    xfCustomKeys keys;
    keys.m_informationSystemSelected = keys.m_languageSelected = keys.m_groupSelected = keys.m_userSelected = 1;
    keys.m_informationSystem = QStringLiteral("CO");
    keys.m_language = QStringLiteral("ITA");
    keys.m_group = QStringLiteral("GRP");
    keys.m_user = QStringLiteral("USR");
    keys.m_displayFileSelected = keys.m_recordFormatSelected = 1;
    keys.m_displayFile = QStringLiteral("DSPF");
    keys.m_recordFormat = QStringLiteral("FMT");

    // Every variant is a copy of the full key set with a small change, so a difference in its
    // field list comes from that change.
    xfCustomKeys fieldAndMenu = keys;
    fieldAndMenu.m_fieldSelected = fieldAndMenu.m_menuFunctionSelected = 1;
    fieldAndMenu.m_field = QStringLiteral("FLD");
    fieldAndMenu.m_menuFunction = QStringLiteral("MENU");
    xfCustomKeys standard = keys;
    standard.m_standard = 1;
    xfCustomKeys sysval = keys;
    sysval.m_language = QStringLiteral("*SYSVAL");
    // Only the selection flags are cleared here; the texts stay filled. The owner fields must
    // still disappear, so the flag decides and not the content.
    xfCustomKeys ownerless = keys;
    ownerless.m_informationSystemSelected = ownerless.m_groupSelected = ownerless.m_userSelected = 0;
    ownerless.m_languageSelected = 0;

    struct Case { int mode; const xfCustomKeys* keys; bool hostLink; QString names; QString action; };
    // The mode picks writing (1) or deleting (3), and the standard flag picks the action without
    // the "C". A standard link drops company, group and user even when they are selected, but
    // keeps the language. Field and menu function are both sent as XFFLDN.
    const Case cases[] = {
        {1, &keys, false, QStringLiteral("ACTION XFCOMP XFLANG XFGRP XFUSER DSPFLIB XDSPFN XFFMTN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVWRTCATR")},
        {3, &keys, false, QStringLiteral("ACTION XFCOMP XFLANG XFGRP XFUSER DSPFLIB XDSPFN XFFMTN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVDELCATR")},
        {1, &standard, false, QStringLiteral("ACTION XFLANG DSPFLIB XDSPFN XFFMTN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVWRTATR")},
        {3, &standard, false, QStringLiteral("ACTION XFLANG DSPFLIB XDSPFN XFFMTN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVDELATR")},
        {1, &ownerless, false, QStringLiteral("ACTION DSPFLIB XDSPFN XFFMTN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVWRTCATR")},
        {1, &fieldAndMenu, false,
         QStringLiteral("ACTION XFCOMP XFLANG XFGRP XFUSER DSPFLIB XDSPFN XFFMTN XFFLDN XFFLDN XFATYP XFSEQA XFRULE"),
         QStringLiteral("QVWRTCATR")},
    };
    for (const Case& c : cases) {
        // Class 3 arrives as XFATYP and sequence 7 as XFSEQA. The rule joins key and title with
        // "::" and leaves the apostrophe single, because this is request data and not SQL.
        const xfHelpFields f = xfHelpLinkRequest(c.mode, *c.keys, QStringLiteral("A$B&C"), 3, 7,
                                                 QStringLiteral("K1"), QStringLiteral("L'ordine"), c.hostLink);
        EXPECT_EQ(names(f), c.names) << c.action.toStdString();
        EXPECT_EQ(value(f, "ACTION"), c.action);
        EXPECT_EQ(value(f, "DSPFLIB"), QStringLiteral("A$B&C"));
        EXPECT_EQ(value(f, "XFATYP"), QStringLiteral("3"));
        EXPECT_EQ(value(f, "XFSEQA"), QStringLiteral("7"));
        EXPECT_EQ(value(f, "XFRULE"), QStringLiteral("K1::L'ordine"));
    }

    // As the two share one field name, order and prefix tell them apart: the field comes first,
    // and the menu function follows with a leading "+". With the host-link flag set, the function
    // is sent without that sign.
    const xfHelpFields both = xfHelpLinkRequest(1, fieldAndMenu, QStringLiteral("L"), 3, 0, {}, {});
    EXPECT_EQ(value(both, "XFFLDN", 0), QStringLiteral("FLD"));
    EXPECT_EQ(value(both, "XFFLDN", 1), QStringLiteral("+MENU"));
    const xfHelpFields fromHost = xfHelpLinkRequest(1, fieldAndMenu, QStringLiteral("L"), 3, 0, {}, {}, true);
    EXPECT_EQ(value(fromHost, "XFFLDN", 1), QStringLiteral("MENU"));

    // "*SYSVAL" stands for the system's language: never sent.
    for (const xfCustomKeys* k : {&sysval, &standard}) {
        // Works on a copy, since `sysval` and `standard` are const here, and gives both kinds of
        // link the special language.
        xfCustomKeys withSysval = *k;
        withSysval.m_language = QStringLiteral("*SYSVAL");
        const xfHelpFields f = xfHelpLinkRequest(1, withSysval, QStringLiteral("L"), 3, 0, {}, {});
        // The expected value is an empty text, not "<absent>": the field is still sent, only
        // without content.
        EXPECT_EQ(value(f, "XFLANG"), QString());
        EXPECT_FALSE(xfHelpRequestDocument(f).contains("SYSVAL"));
    }
}

// Checks the statement that looks for remaining links of a document. Its WHERE text must match the
// rule that the link request writes, or links would be missed.
TEST(HelpStorage, ResidualLinkQuery)
{
    const QString custom = xfResidualLinkQuery(QStringLiteral("HLPLIB"), false, QStringLiteral("K'1"),
                                               QStringLiteral("L'ordine"));
    // Apostrophes are doubled in both halves of the rule: K'1 becomes K''1 and L'ordine becomes
    // L''ordine.
    EXPECT_EQ(custom, QStringLiteral("SELECT XFSEQA FROM HLPLIB/QVATRC WHERE XFRULE = 'K''1::L''ordine'"));
    // The blank after QVATR matters, because without it the text would also match the custom table
    // QVATRC.
    EXPECT_TRUE(xfResidualLinkQuery(QStringLiteral("HLPLIB"), true, {}, {}).contains(QLatin1String("HLPLIB/QVATR ")));
    // A library that is no IBM i name never names a table.
    for (const QString& bad : {QStringLiteral("X;DROP"), QStringLiteral("A$B&C"), QString()})
        EXPECT_TRUE(xfResidualLinkQuery(bad, false, {}, {}).isEmpty()) << bad.toStdString();
}

// Feeds each answer to both the record parser and the link parser and checks what they return and
// what they leave in the caller's variables.
TEST(HelpStorage, Answers)
{
    const auto answer = [](const char* action, const char* result) {
        return QByteArray("<?xml version=\"1.0\"?><QVDOC><QVHEAD><ACTION>") + action + "</ACTION><CMDRES>" + result
               + "</CMDRES></QVHEAD></QVDOC>";
    };
    struct Case { const char* name; QByteArray bytes; bool save; bool read; QString key; long sequence; };
    // The return value says whether the answer could be read, not whether the host agreed:
    // "refused" returns true, yet the key stays OLD. A key is taken over only from a PROCEED
    // answer to a save that is not empty.
    const Case cases[] = {
        {"new key", answer("PROCEED", "K42"), true, true, QStringLiteral("K42"), 1},
        {"deletion keeps the key", answer("PROCEED", "K42"), false, true, QStringLiteral("OLD"), 1},
        {"no key", answer("PROCEED", ""), true, true, QStringLiteral("OLD"), 1},
        {"refused", answer("PROGRAMERROR", "K42"), true, true, QStringLiteral("OLD"), 1},
        {"sequence", answer("PROCEED", " 17"), true, true, QStringLiteral("17"), 17},
        {"broken", "<QVDOC><QVHEAD>", true, false, QStringLiteral("OLD"), 1},
    };
    for (const Case& c : cases) {
        // Starting values that no answer contains make an untouched variable visible.
        QString key = QStringLiteral("OLD");
        long sequence = 1;
        EXPECT_EQ(xfHelpRecordAnswer(c.bytes, c.save, key), c.read) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(xfHelpLinkAnswer(c.bytes, sequence), c.read) << c.name;
        // The sequence is compared only in this row, where " 17" must give 17 in spite of the
        // leading blank. The same answer gives the record parser the trimmed key "17".
        if (QByteArray(c.name) == "sequence") {
            EXPECT_EQ(sequence, c.sequence);
        }
    }
}

// Only an answer that surely found no link lets a document be removed.
TEST(HelpStorage, ResidualLinkAnswer)
{
    // The column description has a RECORD element of its own. Only those inside RECORDS are rows,
    // so "no link left" must count 0 although a RECORD is present.
    const QByteArray dds = "<DDS><RECORD><FIELD n=\"XFSEQA\" db=\"5\"/></RECORD></DDS>";
    const auto answer = [](const QByteArray& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY>" + body + "</QUERY></DOCUMENT>\n";
    };
    struct Case { const char* name; QByteArray bytes; int rows; };
    // The failure case also has an empty RECORDS, but its diagnostics turn the count into -1. If
    // it were read as 0, a document that is still linked would look free to delete.
    const Case cases[] = {
        {"one link left", answer(dds + "<RECORDS><RECORD><V>4</V></RECORD></RECORDS>"), 1},
        {"no link left", answer(dds + "<RECORDS/>"), 0},
        {"host failure", answer("<DIAGNOSTICS><SQLCPF>CPF9801</SQLCPF></DIAGNOSTICS>" + dds + "<RECORDS/>"), -1},
        {"broken file", "<DOCUMENT><QUERY>", -1},
    };
    const QString folder = qv::test::freshFolder(QStringLiteral("residual"));
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the count has to come from the present content
        // of the path.
        const QString path = folder + QStringLiteral("/answer.xml");
        ASSERT_TRUE(qv::test::writeFile(path, c.bytes));
        EXPECT_EQ(xfHelpQueryRowCount(path), c.rows) << c.name;
    }
    // A file that does not exist counts as a failure too, not as an answer without rows.
    EXPECT_EQ(xfHelpQueryRowCount(folder + QStringLiteral("/missing.xml")), -1);
}

// Builds the agent's arguments from a sparse input and from a full one, then writes the full set
// to a command file and reads it back.
TEST(HelpStorage, HelpAgentCommandLine)
{
    xfHelpAgentInput in;
    in.m_host = QStringLiteral("127.0.0.1:8080");
    in.m_user = QStringLiteral("DEMO");
    in.m_password = QStringLiteral("s3cret");
    in.m_displayFileLibrary = QStringLiteral("LIB");
    in.m_application = QStringLiteral("APP");
    in.m_sessionId = QStringLiteral("S1");
    in.m_documentPath = QStringLiteral("Doc.DOC");
    in.m_class = 3;
    in.m_key = QStringLiteral("K1");
    in.m_language = QStringLiteral("ITA");
    xfHelpFields args = xfHelpAgentArguments(in);
    // Inputs left unset produce no argument at all: display file, format, field, root, SSL and
    // CCSID are missing from the list. DSPFL carries the library and is present.
    EXPECT_EQ(names(args), QStringLiteral("HOST USR PWD DSPFL APP SES PATH KEYUN LANGID"));
    // Without a root the document path is passed on as it was given.
    EXPECT_EQ(value(args, "PATH"), QStringLiteral("Doc.DOC"));

    // The same input is filled up rather than rebuilt, so every additional name in the second list
    // comes from the members set from here on.
    in.m_displayFile = QStringLiteral("DSPF");
    in.m_format = QStringLiteral("FMT");
    in.m_field = QStringLiteral("FLD");
    in.m_root = QStringLiteral("ROOT");
    in.m_ssl = true;
    in.m_hasFormat = true;
    in.m_dspft = QStringLiteral("T");
    in.m_ccsid = 280;
    args = xfHelpAgentArguments(in);
    EXPECT_EQ(names(args),
              QStringLiteral("HOST USR PWD DSPFN DSPFL FMTN FLDN APP SES HPTH PATH KEYUN SSL DSPFT CCSID LANGID"));
    // With the root set, the bare file name is expanded using class 3, so the agent receives the
    // complete host path.
    EXPECT_EQ(value(args, "PATH"), QStringLiteral("/ROOT/3/Doc.DOC"));
    // FLDN joins format and field without a separator: FMT and FLD give FMTFLD. FMTN is sent
    // separately as well.
    EXPECT_EQ(value(args, "FLDN"), QStringLiteral("FMTFLD"));
    EXPECT_EQ(value(args, "CCSID"), QStringLiteral("280"));

    // The file carries the password: it is the user's alone.
    const QString file = xfWriteHelpAgentFile(args);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("@XF")));
    EXPECT_TRUE(xfIsPrivateCommandFile(file));
    QHash<QString, QString> read;
    // Reading the file with the regular command line reader shows that writer and reader agree on
    // the format, including a value that contains slashes.
    ASSERT_TRUE(xfReadCommandLineFile(file, read));
    EXPECT_EQ(read.value(QStringLiteral("PWD")), QStringLiteral("s3cret"));
    EXPECT_EQ(read.value(QStringLiteral("PATH")), QStringLiteral("/ROOT/3/Doc.DOC"));
    // The writer returns only a path, and the file stays on disk until someone deletes it, which
    // the test does here.
    QFile::remove(file);
}

} // namespace
