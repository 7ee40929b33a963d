// The name and revision rules of stored attachments, and the two small
// answers (class list, last revision) the link programs write.
#include "attachments/core/xfAttachmentRules.h"
#include "attachments/core/xfLinkClass.h"
#include "common/TestSupport.h"
#include "model/xfDateUtils.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using namespace xfAttachmentRules;

namespace {

// A title that is not empty decides alone, even when it is all blanks: the stem is then empty and
// the chosen name is not used. Words are joined with a capital each, and blanks and punctuation
// drop out. Without a title the chosen name is cut before its revision and put in capitals.
TEST(AttachmentRules, TitlesBecomeStems)
{
    const struct {
        const char* title;
        const char* chosen;
        const char* stem;
    } cases[] = {
        {"Città è già lì", "", "CittaEGiaLi"},
        {"fattura n. 12 è pagata", "", "FatturaN12EPagata"},
        {"  leading blanks", "", "LeadingBlanks"},
        {"perché ÉÇç", "", "PercheECc"},
        {"L'ordine", "", "LOrdine"},
        {"a--b", "", "AB"},
        {"   ", "ignored-name", ""},
        {"", "contratto-Rev(1.00)", "CONTRATTO"},
        {"", "plain", "PLAIN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkStem(QString::fromUtf8(c.title), QString::fromUtf8(c.chosen)), QString::fromUtf8(c.stem))
            << c.title;
}

TEST(AttachmentRules, AccentsShareTheNameTableExceptSmallEAcute)
{
    // The letters with a plain counterpart are replaced one for one and keep their case; $ and ñ
    // pass through.
    QString text = QStringLiteral("àèìòùÀÈÌÒÙéÉçÇ$ñ");
    ReplaceAccentedLetters(text);
    EXPECT_EQ(text, QStringLiteral("aeiouAEIOUeEcC$ñ"));
    // The display-file name rule keeps its own reading of é and the
    // national characters.
    QString name = QStringLiteral("àé$");
    // Here é and $ together become E_d_, where the attachment rule gives e and leaves $ alone, so
    // the two functions cannot stand in for each other.
    xfNormalizeName(name);
    EXPECT_EQ(name, QStringLiteral("aE_d_"));
}

TEST(AttachmentRules, ChangeCharCaseAt)
{
    // An index of -1, one equal to the length, or an empty text changes nothing. In the last case
    // index 4 is ß, which has no single capital letter and stays as it is.
    const struct {
        const char* text;
        int index;
        const char* out;
    } cases[] = {{"abc", 0, "Abc"}, {"abc", 2, "abC"}, {"abc", 3, "abc"}, {"", 0, ""}, {"abc", -1, "abc"},
                 {"straße", 4, "straße"}};
    for (const auto& c : cases) {
        QString t = QString::fromUtf8(c.text);
        xfChangeCharCaseAt(t, c.index);
        EXPECT_EQ(t, QString::fromUtf8(c.out)) << c.text << " " << c.index;
    }
}

// The revision counts in hundredths, so 1.99 carries over to 2.00. A blank host revision starts at
// 1.00, and 9.99 is the last one: its successor is empty.
TEST(AttachmentRules, NextRevisions)
{
    const struct {
        const char* host;
        const char* next;
    } cases[] = {{"1.00", "1.01"}, {"1.99", "2.00"}, {"", "1.00"},    {"  ", "1.00"},
                 {"0.05", "0.06"}, {"9.98", "9.99"}, {"9.99", ""},     {"0.00", "0.01"}};
    for (const auto& c : cases)
        EXPECT_EQ(NextRevision(QLatin1String(c.host)), QLatin1String(c.next)) << c.host;
}

// An equal revision is refused, so 1.05 over 1.05 fails and 1.06 passes. Against an empty host
// 1.00 is accepted, but an empty typed revision is not.
TEST(AttachmentRules, RevisionMustBeAboveTheHosts)
{
    const struct {
        const char* typed;
        const char* host;
        bool accepted;
    } cases[] = {{"1.05", "1.05", false}, {"1.06", "1.05", true}, {"1.04", "1.05", false},
                 {"1.00", "", true},      {"9.99", "9.99", false}, {"", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(RevisionAbove(QLatin1String(c.typed), QLatin1String(c.host)), c.accepted)
            << c.typed << " over " << c.host;
}

// Only the text between the parentheses of -Rev( ) is exchanged; the -Id( ) part and the extension
// stay. A revision of blanks and a point counts as empty, and a path without the marker comes back
// unchanged.
TEST(AttachmentRules, RevisionCarriedIntoPaths)
{
    const struct {
        const char* path;
        const char* revision;
        const char* out;
    } cases[] = {
        {"/A/Rev/X-Id(20261216.0900)-Rev(1.00).PDF", "1.01", "/A/Rev/X-Id(20261216.0900)-Rev(1.01).PDF"},
        {"/A/Rev/X-Rev(1.00).PDF", "", "/A/Rev/X-Rev().PDF"},
        {"/A/Rev/X-Rev(1.00).PDF", " . ", "/A/Rev/X-Rev().PDF"},
        {"/A/plain.PDF", "2.00", "/A/plain.PDF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceRevisionInPath(QLatin1String(c.path), QLatin1String(c.revision)), QLatin1String(c.out))
            << c.path;
}

TEST(AttachmentRules, ExtensionsOfWorkingFiles)
{
    // A signed name needs an inner extension before .p7m, which is then returned in its own case.
    // The second name has a point inside its revision, and "00)" must not be taken for such an
    // extension, so the answer is P7M and not signed.
    const struct {
        const char* file;
        const char* extension;
        bool signedName;
    } cases[] = {
        {"/tmp/x/contratto.pdf.p7m", "pdf", true},
        {"/tmp/x/Contratto-Rev(1.00).p7m", "P7M", false},
        {"/tmp/x/plain.p7m", "P7M", false},
        {"/tmp/x/lettera.docx", "DOCX", false},
        {"/tmp/x/noextension", "", false},
    };
    for (const auto& c : cases) {
        // Starts with the opposite of the expected value, so a flag the function leaves unwritten
        // fails the check.
        bool signedName = !c.signedName;
        EXPECT_EQ(LinkExtension(QLatin1String(c.file), &signedName), QLatin1String(c.extension)) << c.file;
        EXPECT_EQ(signedName, c.signedName) << c.file;
    }
}

TEST(AttachmentRules, StoredLinkPathOfTheInvoiceExample)
{
    // Hour and minute are padded to two digits each: 9:05 becomes 0905.
    const QString stamp = LinkStamp(QDateTime(QDate(2026, 12, 16), QTime(9, 5)));
    EXPECT_EQ(stamp, QStringLiteral("-Id(20261216.0905)"));
    EXPECT_EQ(StoredLinkPath(QStringLiteral("/ARCH/FATT"), LinkStem(QStringLiteral("fattura n. 12 è pagata"), {}),
                             stamp, QStringLiteral("1.00"), QStringLiteral("PDF"), false),
              QStringLiteral("/ARCH/FATT/Rev/FatturaN12EPagata-Id(20261216.0905)-Rev(1.00).PDF"));
    // The slashes at the end of the folder are dropped before /Rev/ is added. The extension keeps
    // the case it is given, and a signed file gets .p7m after it.
    EXPECT_EQ(StoredLinkPath(QStringLiteral("/ARCH/FATT//"), QStringLiteral("C"), stamp, QStringLiteral("1.00"),
                             QStringLiteral("pdf"), true),
              QStringLiteral("/ARCH/FATT/Rev/C-Id(20261216.0905)-Rev(1.00).pdf.p7m"));
}

// Template extensions turn into those of the documents made from them, such as .dot into DOC.
// Another extension is only put in capitals, and a name without one gives an empty answer.
TEST(AttachmentRules, ModelExtensions)
{
    const struct {
        const char* model;
        const char* extension;
    } cases[] = {{"/M/lettera.dot", "DOC"}, {"/M/foglio.xlt", "XLS"}, {"/M/show.pot", "PPT"},
                 {"/M/a.odt", "ODT"},       {"/M/none", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ModelDocumentExtension(QLatin1String(c.model)), QLatin1String(c.extension)) << c.model;
}

// The target takes the link's name, while the copy's type decides the ending. A signed copy keeps
// the link's extension and adds .p7m, a PDF copy of a DOC link ends in .pdf, and a link already
// signed keeps its full ending. A copy of another type, such as .txt, gives an empty target.
TEST(AttachmentRules, CopyTargets)
{
    const struct {
        const char* link;
        const char* copy;
        const char* target;
    } cases[] = {
        {"/A/Rev/X-Rev(1.00).PDF", "/t/X.pdf.p7m", "/SIGN/X-Rev(1.00).PDF.p7m"},
        {"/A/Rev/X-Rev(1.00).DOC", "/t/X.pdf", "/SIGN/X-Rev(1.00).pdf"},
        {"/A/Rev/X-Rev(1.00).pdf.p7m", "/t/whatever.pdf", "/SIGN/X-Rev(1.00).pdf.p7m"},
        {"/A/Rev/X-Rev(1.00).DOC", "/t/X.P7M", "/SIGN/X-Rev(1.00).DOC.p7m"},
        {"/A/Rev/X-Rev(1.00).DOC", "/t/X.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyTarget(QStringLiteral("/SIGN"), QLatin1String(c.link), QLatin1String(c.copy)),
                  QLatin1String(c.target))
            << c.link << " " << c.copy;
}

TEST(AttachmentRules, CallCommandsDoubleApostrophes)
{
    // Each argument stands in its own apostrophes, separated by a blank; an apostrophe inside must
    // be doubled, or it would end the string early in the command.
    EXPECT_EQ(CallCommand(QStringLiteral("QVATTREV"), {QStringLiteral("/quovane400/temp/K.xml"), QStringLiteral("L'ordine")}),
              QStringLiteral("CALL PGM(QVATTREV) PARM('/quovane400/temp/K.xml' 'L''ordine')"));
}

TEST(AttachmentRules, ClassListAnswers)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("classlist"));
    // The answer is 1 once the records element is reached, even with no records in it, so an empty
    // list differs from an unusable answer. It is 0 when another element comes first in the head,
    // when the head is absent, or when the XML breaks off.
    const struct {
        const char* name;
        const char* xml;
        int reached;
        int classes;
    } cases[] = {
        {"two", "<QVDOC><QVHEAD><QVRECORDS><R><XCLSDO>AB</XCLSDO><XCLSDS>Fatture</XCLSDS><XLICD9>D9</XLICD9>"
                "<XLICD16>D16</XLICD16><XBLPDF>Si</XBLPDF><XP3LNK>/SIGN</XP3LNK></R><R><XCLSDO>CD</XCLSDO>"
                "<XBLPDF>N</XBLPDF><XLICD17>no</XLICD17><XLICD09>no</XLICD09></R></QVRECORDS></QVHEAD></QVDOC>",
         1, 2},
        {"empty records", "<QVDOC><QVHEAD><QVRECORDS/></QVHEAD></QVDOC>", 1, 0},
        {"other first", "<QVDOC><QVHEAD><X/><QVRECORDS><R><XCLSDO>AB</XCLSDO></R></QVRECORDS></QVHEAD></QVDOC>", 0, 0},
        {"no head", "<QVDOC><QVRECORDS/></QVDOC>", 0, 0},
        {"broken", "<QVDOC><QVHEAD><QVRECORDS>", 0, 0},
    };
    for (const auto& c : cases) {
        const QString file = QDir(folder).filePath(QStringLiteral("answer.xml"));
        qv::test::writeFile(file, QByteArray(c.xml));
        std::vector<std::unique_ptr<xfLinkClass>> classes;
        EXPECT_EQ(ReadClassList(file, classes), c.reached) << c.name;
        EXPECT_EQ(int(classes.size()), c.classes) << c.name;
        // The size is tested again because a failed EXPECT does not stop the test, and the indexes
        // below need two classes.
        if (std::string(c.name) == "two" && classes.size() == 2) {
            EXPECT_EQ(classes[0]->m_XCLSDO, QStringLiteral("AB"));
            EXPECT_EQ(classes[0]->m_XCLSDS, QStringLiteral("Fatture"));
            // The tags count from 1 and the array from 0, so XLICD9 lands at index 8 and XLICD16
            // at 15.
            EXPECT_EQ(classes[0]->m_XLICD[8], QStringLiteral("D9"));
            EXPECT_EQ(classes[0]->m_XLICD[15], QStringLiteral("D16"));
            EXPECT_EQ(classes[0]->m_XBLPDF, 1);
            EXPECT_EQ(classes[0]->m_XP3LNK, QStringLiteral("/SIGN"));
            EXPECT_EQ(classes[1]->m_XBLPDF, 0);
            // The second record carries only XLICD17, past the last number, and XLICD09, written
            // with a leading zero; neither may fill a place.
            for (const QString& id : classes[1]->m_XLICD)
                EXPECT_TRUE(id.isEmpty());
        }
    }
}

TEST(AttachmentRules, LastRevisionAnswers)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("revision"));
    const QString file = QDir(folder).filePath(QStringLiteral("answer.xml"));
    // The head must be the first element of the document, so the third answer gives nothing
    // although it holds a revision. Inside the head XLIVME may follow other elements, and blanks
    // around its value are cut. A missing value and a text that is not XML both read as empty.
    const struct {
        const char* xml;
        const char* revision;
    } cases[] = {{"<QVDOC><QVHEAD><XKEY>1</XKEY><XLIVME> 1.05 </XLIVME></QVHEAD></QVDOC>", "1.05"},
                 {"<QVDOC><QVHEAD/></QVDOC>", ""},
                 {"<QVDOC><OTHER/><QVHEAD><XLIVME>1.05</XLIVME></QVHEAD></QVDOC>", ""},
                 {"not xml", ""}};
    for (const auto& c : cases) {
        qv::test::writeFile(file, QByteArray(c.xml));
        EXPECT_EQ(ReadLastRevision(file), QLatin1String(c.revision)) << c.xml;
    }
}

} // namespace
