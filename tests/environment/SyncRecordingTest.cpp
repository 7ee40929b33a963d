// Recording a synchronisation between two displays and its document:
// register, steps, save, and the reader of saved documents.
#include "EnvTestSupport.h"

#include "environment/xfSyncRecording.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Drives the recorder through the environment, as the recording state and the current document
// both live in m_env.
class SyncRecording : public EnvironmentTest
{
protected:
    // Varies the data display, the field and the formats; the rest is fixed, so that two steps
    // with the same data display belong to one pair of displays. The field is also its own single
    // source field.
    void step(const char* dataDisplay, const char* field, const QStringList& dataFormats = {},
              const QStringList& syncFormats = {})
    {
        xfRecordSyncStep(*m_env, dataFormats, syncFormats, QString::fromLatin1(dataDisplay),
                         QStringLiteral("QVCUSTSFL"), QString::fromLatin1(field), QStringLiteral("QVCARD"),
                         {QString::fromLatin1(field)}, QStringLiteral("CUSTCARD"), QStringLiteral("text"), 7);
    }
    QString m_path = QString();
    // Built on first use and then kept, so the tests save to, check and read the same file.
    QString path()
    {
        if (m_path.isEmpty())
            m_path = m_root + QStringLiteral("/sync.xml");
        return m_path;
    }
};

// Joins the compared members into one string, so that one comparison covers the record and a
// failure prints both sides in full. A member added to xfSyncInfo is not compared until it is
// added here.
QString describe(const xfSyncInfo& r)
{
    QStringList parts{r.m_name, r.m_dataDisplay, r.m_screen, QString::number(r.m_beforeKey),
                      QString::number(r.m_afterKey), r.m_dataFormats.join(u'|'), r.m_syncFormats.join(u'|')};
    for (const xfSyncDataField& f : r.m_dataFields)
        parts << f.m_fieldName << f.m_dataRecordName << f.m_recordName << f.m_sourceFields.join(u'|');
    return parts.join(u'#');
}

TEST_F(SyncRecording, SavingBeforeAnyStepWritesNothingAndEndsTheRecording)
{
    xfStartSyncRecording(*m_env);
    EXPECT_EQ(m_env->m_syncRecording, 1);
    // With nothing recorded the save fails and creates no file, but it still ends the recording,
    // so a caller has to start again after a false result.
    EXPECT_FALSE(xfSaveSyncDocument(*m_env, path()));
    EXPECT_EQ(m_env->m_syncRecording, 0);
    EXPECT_FALSE(QFile::exists(path()));
    // Steps while recording is off record nothing.
    step("CUSTLIST", "CODE");
    EXPECT_TRUE(m_env->m_currentSync->m_dataFields.empty());
}

TEST_F(SyncRecording, TwoStepsOfOnePairOfDisplaysMakeOneWellFormedDocument)
{
    xfStartSyncRecording(*m_env);
    step("CUSTLIST", "CODE", {QStringLiteral("QVCUSTSFL"), QStringLiteral("QVCUSTCTL")}, {QStringLiteral("QVCARD")});
    // The formats of the second step must not get into the document: the lists checked below hold
    // those of the first step alone.
    step("CUSTLIST", "NAME", {QStringLiteral("OTHER")}, {QStringLiteral("OTHER")});
    // A name with characters XML 1.0 cannot carry still gives a document.
    m_env->m_currentSync->m_name = QStringLiteral("Clienti & schede <1>\x01");
    ASSERT_TRUE(xfSaveSyncDocument(*m_env, path()));
    EXPECT_EQ(m_env->m_syncRecording, 0);

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The elements are numbered from 0 in the order of the steps. O carries the field, FD the
    // record of the data display and FS the record of the other one.
    EXPECT_TRUE(text.contains("<FLD0 O=\"CODE\" FD=\"QVCUSTSFL\" FS=\"QVCARD\">")) << text.constData();
    EXPECT_TRUE(text.contains("<FLD1 O=\"NAME\"")) << text.constData();
    // Each format is followed by a semicolon, the last one included.
    EXPECT_TRUE(text.contains("<DATAFMTS>QVCUSTSFL;QVCUSTCTL;</DATAFMTS>")) << text.constData();
    EXPECT_TRUE(text.contains("<SYNCFMTS>QVCARD;</SYNCFMTS>")) << text.constData();
    EXPECT_TRUE(text.contains("<PRE>-1</PRE>")) << text.constData();
    // An outside check that the file is well formed, made only where xmllint is installed; its
    // exit code 0 means no errors.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path()}), 0);

    std::unique_ptr<xfSyncInfo> read = ParseSyncDocument(text);
    ASSERT_NE(read, nullptr);
    // A copy, so the name can be adjusted without touching the recorded document.
    xfSyncInfo expected = *m_env->m_currentSync;
    // The character 0x01 was written as a space, and the reader keeps that trailing space. The
    // ampersand and angle brackets must survive the round trip unchanged.
    expected.m_name = QStringLiteral("Clienti & schede <1> ");
    EXPECT_EQ(describe(*read), describe(expected));
}

// One document describes one pair of displays. A step from ORDERS after one from CUSTLIST throws
// away the whole recording, including the first step, and switches recording off.
TEST_F(SyncRecording, AStepInAnotherDataDisplayDiscardsTheRecording)
{
    xfStartSyncRecording(*m_env);
    step("CUSTLIST", "CODE");
    step("ORDERS", "NAME");
    EXPECT_EQ(m_env->m_syncRecording, 0);
    EXPECT_TRUE(m_env->m_currentSync->m_dataFields.empty());
    EXPECT_TRUE(m_env->m_currentSync->m_dataDisplay.isEmpty());
}

TEST(SyncDocument, TheReaderTakesOnlyASyncFirstInTheHead)
{
    const struct
    {
        const char* text;
        bool record;
        const char* name;
        int fields;
    } cases[] = {
        {"<QVDOC><QVHEAD><OTHER/><SYNC>x<SYNCFILEDS><F O=\"A\"/></SYNCFILEDS></SYNC></QVHEAD></QVDOC>", true, "", 0},
        {"<QVDOC><QVHEAD><SYNC>x<SYNCFILEDS><F O=\"A\"/><G FD=\"B\"/></SYNCFILEDS></SYNC></QVHEAD></QVDOC>", true, "x",
         1},
        {"<QVDOC><OTHER/></QVDOC>", false, "", 0},
        {"<QVDOC><QVHEAD/></QVDOC>", false, "", 0},
        {"<NOTQV><QVHEAD><SYNC>x</SYNC></QVHEAD></NOTQV>", false, "", 0},
        {"<QVDOC><QVHEAD><SYNC>", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<xfSyncInfo> record = ParseSyncDocument(QByteArray(c.text));
        // An assertion, because the lines below use the record and must not run when the outcome
        // is not the expected one.
        ASSERT_EQ(record != nullptr, c.record);
        if (!record)
            continue;
        EXPECT_EQ(record->m_name, QString::fromLatin1(c.name));
        EXPECT_EQ(int(record->m_dataFields.size()), c.fields);
    }
    // A null array is tried besides the empty text in the table, as Qt tells the two apart.
    EXPECT_EQ(ParseSyncDocument(QByteArray()), nullptr);
}

} // namespace
