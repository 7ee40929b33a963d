// A screen's values saved as a named set of field defaults (kind 4 of the
// customisation dialog): the document, the key and the host's answers.
#include "SubfileGridDemoSupport.h"

#include "bars/xfDialogRunner.h"
#include "common/SimHarness.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttribute.h"
#include "subfile/xfVideoCustomizationDlg.h"
#include "views/xfDefaultsDialogs.h"
#include "views/xfFormatViewport.h"

#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Checks how a screen's values become a named set of field defaults. The document tests build a
// format tree by hand and look at the XML and the key, without a host. The fixture's tests save
// the open customer list through a simulated host and read the sequence of requests back from its
// log, while replaced handlers answer the save dialog and the message boxes. Those handlers point
// into the fixture, so they are set in SetUp and replaced in TearDown.
xfFieldModel* addField(xfFormatModel& format, const QString& name, QChar type, int length, int control,
                       const QString& value)
{
    auto* field = new xfFieldModel(name, type);
    field->DefW().m_Length = length;
    field->DefW().m_ControlType = control;
    field->m_value = value;
    format.AddMember(field);
    return field;
}

// Name and type are set before the format joins its parent, and the returned pointer lets the
// caller go on adding fields to it.
xfFormatModel* addFormat(xfFormatModel& parent, const QString& name, int type)
{
    auto* format = new xfFormatModel;
    format->SetName(name);
    format->m_Type = type;
    parent.AddFormat(format);
    return format;
}

// A libxml2 document has to be released with xmlFreeDoc, not delete. As the deleter of a
// unique_ptr this also covers an ASSERT that leaves the test early.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QByteArray documentText(xmlDocPtr doc)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    // libxml2 allocates the buffer and leaves its release to the caller. QByteArray copies the
    // bytes, so the copy has to come before xmlFree.
    xmlDocDumpMemory(doc, &bytes, &size);
    QByteArray out(reinterpret_cast<const char*>(bytes), size);
    xmlFree(bytes);
    return out;
}

TEST(FieldDefaultsDocument, SavedFieldsAndFormatsFollowTheirControlTypes)
{
    xfFormatModel root;
    root.SetName(QStringLiteral("ORDERS"));
    xfFormatModel* top = addFormat(root, QStringLiteral("QVTOP01"), 1);
    // NOTE and EMPTY are both empty and differ in their control type: with 53 the field is written
    // as an empty element, with 1 it is left out.
    addField(*top, QStringLiteral("NOTE"), QLatin1Char('A'), 10, 53, QString());
    addField(*top, QStringLiteral("EMPTY"), QLatin1Char('A'), 10, 1, QString());
    addField(*top, QStringLiteral("TEXT"), QLatin1Char('A'), 10, 1, QStringLiteral("A&B<C"));
    // Has a value but control type 2, and does not reach the document.
    addField(*top, QStringLiteral("SHOWN"), QLatin1Char('A'), 10, 2, QStringLiteral("output"));
    // An eight-digit number counts as a date field without an attribute. NUM7 below, with seven
    // digits, does not, and DATED7 becomes one through its attribute.
    xfFieldModel* day = addField(*top, QStringLiteral("DAY"), QLatin1Char('N'), 8, 1, QStringLiteral("20240131"));
    addField(*top, QStringLiteral("NUM7"), QLatin1Char('N'), 7, 1, QStringLiteral("1234567"));
    xfFieldModel* dated = addField(*top, QStringLiteral("DATED7"), QLatin1Char('N'), 7, 1, QStringLiteral("1240131"));
    dated->AddAttribute(std::make_unique<xfAttribute>(2197, QStringLiteral("R(*CYMD)")));
    // A format nested in QVTOP01: its field INSIDE has a value, yet nothing of it appears in the
    // document.
    xfFormatModel* hidden = addFormat(*top, QStringLiteral("*TOP"), 1);
    addField(*hidden, QStringLiteral("INSIDE"), QLatin1Char('A'), 5, 1, QStringLiteral("x"));
    // Listed in m_answerFormats like QVTOP01, but of type 2, so it gives no element.
    addFormat(root, QStringLiteral("QVSFL01"), 2);
    root.m_answerFormats = QStringList{QStringLiteral("QVTOP01"), QStringLiteral("QVSFL01")};

    xfVideoCustomizationDlg dialog;
    std::unique_ptr<xmlDoc, DocFree> doc(xfXmlNewDocument());
    dialog.BuildDefaultsDocument(doc.get(), &root);
    const QByteArray text = documentText(doc.get());
    // One unbroken string, so an element too many between these would fail the check as surely as
    // a missing one. It also shows & and < escaped.
    EXPECT_TRUE(text.contains("<QVDOC><QVTOP01><NOTE/><TEXT>A&amp;B&lt;C</TEXT><DAY>20240131</DAY>"
                              "<NUM7>1234567</NUM7><DATED7>1240131</DATED7></QVTOP01></QVDOC>"))
        << text.toStdString();
    // The size is asserted before the entries are indexed. They follow the order in which the
    // fields were added.
    ASSERT_EQ(dialog.m_dateFields.size(), 2u);
    EXPECT_EQ(dialog.m_dateFields[0].field, day);
    EXPECT_EQ(dialog.m_dateFields[1].field, dated);

    // The saved file is well-formed XML.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dft.xml"));
    ASSERT_GT(xfXmlSaveFile(path, doc.get()), 0);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The outside check runs where xmllint is installed and is passed over elsewhere. An exit code
    // of 0 means that the file could be parsed.
    if (!xmllint.isEmpty())
        EXPECT_EQ(QProcess::execute(xmllint, {QStringLiteral("--noout"), path}), 0);

    // A screen of subfile formats only: the document holds just QVDOC.
    root.m_answerFormats = QStringList{QStringLiteral("QVSFL01")};
    // A second dialog, so that nothing gathered for the first document, such as its date fields,
    // is carried over.
    xfVideoCustomizationDlg second;
    std::unique_ptr<xmlDoc, DocFree> bare(xfXmlNewDocument());
    second.BuildDefaultsDocument(bare.get(), &root);
    EXPECT_TRUE(documentText(bare.get()).contains("<QVDOC/>")) << documentText(bare.get()).toStdString();
}

TEST(FieldDefaultsDocument, TheKeyListsAFormatOnlyWhenAListedOneSortsAfterIt)
{
    // The order of the list matters. With QVTOP01 given first, BODY sorts before it and both are
    // kept, BODY in front. With BODY first, TOP01 finds nothing that sorts after it and is left
    // out. Every part of the key is padded to ten characters.
    EXPECT_EQ(xfDefaultsKeyOf(QStringLiteral("ORDERS"), {QStringLiteral("QVTOP01"), QStringLiteral("BODY")}),
              QStringLiteral("ORDERS    BODY      TOP01     "));
    EXPECT_EQ(xfDefaultsKeyOf(QStringLiteral("ORDERS"), {QStringLiteral("BODY"), QStringLiteral("QVTOP01")}),
              QStringLiteral("ORDERS    BODY      "));
}

class FieldDefaultsSaveSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        // A skip or a fatal failure in the base SetUp doesn't stop this function by itself, and
        // the lines below need what the base prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Records the text and then gives the usual headless answer, so a test can check the boxes
        // without changing how the code goes on.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        // The save dialog answers with the next code of `codes`, or is
        // cancelled when none is left.
        xfSetModalDialogRunner([this](QDialog& dialog) {
            if (auto* save = dynamic_cast<xfDefaultsSaveDialog*>(&dialog)) {
                ++saveDialogs;
                // Running out of codes cancels the dialog. This ends the asking after a duplicate
                // code, and is also how a test cancels the first dialog.
                if (codes.isEmpty())
                    return int(QDialog::Rejected);
                save->m_code = codes.takeFirst();
                save->m_description = QStringLiteral("Clienti di Roma");
                return int(QDialog::Accepted);
            }
            // A dialog of another kind is turned down and not counted.
            return int(QDialog::Rejected);
        });
        // The requests made while the list was opened lie before this mark, so requests() does not
        // report them.
        mark = int(simtest::readRequestLog(m_log).size());
    }
    void TearDown() override
    {
        // Both handlers capture this fixture and would point to a destroyed object in the next
        // test. The message box handler is replaced by one without a capture.
        xfSetModalDialogRunner(nullptr);
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        CustomerListGridTest::TearDown();
    }

    // Saves the list's values with these keys (blank-padded as the OK
    // does).
    void save(const QString& language)
    {
        xfFormatModel* root = job->GetRootFormat();
        xfVideoCustomizationDlg dialog;
        // FillKeys takes the formats from the open screen. The four keys are then overwritten so
        // that the language alone varies, and the padding comes last because it works on the
        // values then in place.
        dialog.FillKeys(root, root->m_answerFormats, xfVideoCustomizationDlg::SaveDefault);
        dialog.m_language = language;
        dialog.m_company.clear();
        dialog.m_group.clear();
        dialog.m_user.clear();
        dialog.PadKeysTo10();
        dialog.SaveDefaults();
    }
    // "ACTION note" of the requests since the last look.
    QStringList requests()
    {
        // Reads the whole log again and reports the part after the mark. The mark then moves to
        // the end, so a call also uses up what it returns, and tests call it just to discard
        // earlier requests.
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        QStringList out;
        for (qsizetype i = mark; i < log.size(); ++i) {
            const QString action = log.at(i).value(QStringLiteral("action")).toString();
            if (action == QLatin1String("GETMSG") || action.isEmpty())
                continue;
            out << (action + QLatin1Char(' ') + log.at(i).value(QStringLiteral("note")).toString()).trimmed();
        }
        mark = int(log.size());
        return out;
    }
    static QStringList actionsOf(const QStringList& requests)
    {
        // Keeps the text up to the first blank, so "QVDFTSAVE key [...]" gives "QVDFTSAVE".
        QStringList out;
        for (const QString& r : requests)
            out << r.section(QLatin1Char(' '), 0, 0);
        return out;
    }

    QStringList boxes;
    QStringList codes;
    int saveDialogs = 0;
    int mark = 0;
};

TEST_F(FieldDefaultsSaveSim, BlankKeysSaveASystemSetAndALanguageKeySavesItsOwn)
{
    codes = {QStringLiteral("R1")};
    save(QString());
    QStringList sent = requests();
    // The file goes up first, the save call then names it, and the last request follows the save.
    // The assertion also guards the sent.at(1) below.
    ASSERT_EQ(actionsOf(sent), (QStringList{QStringLiteral("*UPLOAD"), QStringLiteral("QVDFTSAVE"),
                                            QStringLiteral("RMIFSOBJ")}))
        << sent.join(QLatin1Char('|')).toStdString();
    // The subfile format CUSTSFL is not in the key, and the other formats stand sorted and padded
    // to ten. Blank keys make the set a standard one (std Y); a language makes it std N.
    EXPECT_TRUE(sent.at(1).contains(QStringLiteral("key [CUSTLIST  CUSTCTL   CUSTFTR   CUSTHDR   ] id R1 std Y lang [] comp [] grp [] usr []")))
        << sent.at(1).toStdString();
    EXPECT_TRUE(sent.at(1).contains(QStringLiteral("file /quovane400/temp/"))) << sent.at(1).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    codes = {QStringLiteral("R2")};
    save(QStringLiteral("ITA"));
    sent = requests();
    ASSERT_EQ(actionsOf(sent).size(), 3);
    EXPECT_TRUE(sent.at(1).contains(QStringLiteral("id R2 std N lang [ITA       ]"))) << sent.at(1).toStdString();
}

TEST_F(FieldDefaultsSaveSim, ADuplicateCodeAsksForAnotherWithoutASecondUpload)
{
    codes = {QStringLiteral("D1")};
    save(QString());
    // Drops the requests of the first save, which has stored D1.
    requests();
    codes = {QStringLiteral("D1"), QStringLiteral("D2")};
    save(QString());
    const QStringList sent = requests();
    // D1 is refused and D2 accepted. The second QVDFTSAVE uses the file already uploaded, so
    // RMIFSOBJ may come only after the last attempt.
    EXPECT_EQ(actionsOf(sent), (QStringList{QStringLiteral("*UPLOAD"), QStringLiteral("QVDFTSAVE"),
                                            QStringLiteral("QVDFTSAVE"), QStringLiteral("RMIFSOBJ")}))
        << sent.join(QLatin1Char('|')).toStdString();
    // One dialog for the first save and two for the second.
    EXPECT_EQ(saveDialogs, 3);
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "Impossibile aggiungere il default, chiave duplicata.\nProvare a modificare il codice.")});
}

TEST_F(FieldDefaultsSaveSim, AFailedUploadSendsNoSaveAndSaysSo)
{
    // The fault answers one upload with status 500. After it neither the save nor RMIFSOBJ is
    // sent.
    ASSERT_TRUE(m_sim.setFault("count=1&status=500&action=*UPLOAD"));
    codes = {QStringLiteral("F1")};
    save(QString());
    const QStringList sent = requests();
    EXPECT_EQ(actionsOf(sent), QStringList{QStringLiteral("*UPLOAD")}) << sent.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Si è verificato un errore nel trasferimento del file")});
}

TEST_F(FieldDefaultsSaveSim, TheSaveDialogCancelledSendsNothing)
{
    // No code is queued, so the dialog is cancelled. The empty log shows that the upload waits
    // until a code has been accepted.
    save(QString());
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(saveDialogs, 1);
}

} // namespace
