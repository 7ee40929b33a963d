// The language choice of the client without a gateway: which languages a
// load tries, in which order, under which pack names, and what the trace
// says; the names a gateway listing may offer.
#include "environment/EnvTestSupport.h"

#include "environment/xfLanguageSupport.h"
#include "environment/xfProfileSettings.h"

using namespace qv::test;

namespace {

// Records the language of every pack load it is asked for.
class RecordingSupport : public xfLanguageSupport
{
public:
    // Overrides the virtual load, so it sees each attempt the base class makes while it works
    // through its fallbacks. Both lists are filled before the call is passed on, so a failing
    // attempt is recorded too, and the same index in `tried` and `names` belongs to the same
    // attempt.
    bool LoadLanguageDll(int download) override
    {
        tried << GetRequestedLanguage();
        names << PackFileName(GetRequestedLanguage());
        return xfLanguageSupport::LoadLanguageDll(download);
    }
    QList<quint16> tried;
    QStringList names;
};

class LanguageTrace : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // Without this the trace would not hold the lines that the tests look for.
        m_env->m_TraceEnabled = 1;
    }
    // Builds the path anew from the current time at each call and reads the whole file, so it
    // shows what has been traced up to that moment.
    QString trace() const
    {
        return QString::fromUtf8(readFile(xfTraceFilePath(QDateTime::currentDateTime())));
    }
};

TEST_F(LanguageTrace, WhatALoadTriesAndTraces)
{
    struct Case {
        const char* name;
        // A value other than 0 is stored in the profile and the case runs through
        // LoadBestLanguage; 0 sends `requested` straight to LoadLanguage.
        quint16 setting;             // "LanguageId" (0: a direct request)
        quint16 requested;           // the request of a direct load
        bool loaded;                 // the result
        // The order is the exact language, then the bare primary language (the low ten bits), then
        // that language with sublanguage 1. For 2055 = 2 * 1024 + 7 this gives 2055, 7 and 1024 +
        // 7 = 1031. 1234 = 1024 + 210 already has sublanguage 1, so the list ends after 210.
        QList<quint16> tried;        // the pack loads, in order
        QStringList names;           // their pack names
        const char* traced;          // a line the trace holds
    };
    const Case cases[] = {
        {"the program's own language", 1040, 0, true, {1040}, {QStringLiteral("qv400ITA.qm")},
         "Resource DLL is... the EXE."},
        {"a missing Swiss German pack", 0, 2055, false, {2055, 7, 1031},
         {QStringLiteral("qv400DES.qm"), QStringLiteral("qv400DEU.qm"), QStringLiteral("qv400DEU.qm")},
         "LoadLanguage(2055)"},
        // Sublanguage 1 is the default: no third try.
        {"English of the United States", 0, 1033, false, {1033, 9},
         {QStringLiteral("qv400ENG.qm"), QStringLiteral("qv400ENG.qm")},
         "LoadLibrary(qv400ENG.qm)"},
        {"a language without letters", 0, 1234, false, {1234, 210}, {QString(), QString()},
         "Attempt to load DLL for unsupported language. Language = 1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no trace file; otherwise a line left by an earlier case could
        // satisfy the check on `traced`.
        QFile::remove(xfTraceFilePath(QDateTime::currentDateTime()));
        RecordingSupport support;
        EXPECT_EQ(support.GetOwnLanguage(), 1040);
        bool loaded = false;
        if (c.setting) {
            xfWriteProfileInt(QStringLiteral("QUOVANE400"), QStringLiteral("LanguageId"), c.setting);
            loaded = support.LoadBestLanguage(0);
            EXPECT_TRUE(trace().contains(QStringLiteral("LoadBestLanguage()")));
        } else {
            support.SetRequestedLanguage(c.requested);
            loaded = support.LoadLanguage(0);
        }
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(support.tried, c.tried);
        EXPECT_EQ(support.names, c.names);
        // This holds for the successful case as well: the program's own language, 1040, counts as
        // loaded although no pack is.
        EXPECT_FALSE(support.IsLanguageDllLoaded());
        EXPECT_TRUE(trace().contains(QLatin1String(c.traced))) << trace().toStdString();
    }
}

// The stored language 1036 has no pack here. After the failed attempts the requested language must
// be back at the program's own 1040, not left at the last one tried.
TEST_F(LanguageTrace, AllFailingTheProgramsOwnLanguageStays)
{
    xfWriteProfileInt(QStringLiteral("QUOVANE400"), QStringLiteral("LanguageId"), 1036);
    xfLanguageSupport support;
    support.LoadBestLanguage(0);
    EXPECT_FALSE(support.IsLanguageDllLoaded());
    EXPECT_EQ(support.GetRequestedLanguage(), 1040);
    EXPECT_TRUE(trace().contains(QStringLiteral("LoadLanguage(1036)")));
}

// A pack name is QV400, three letters and .QM, 5 + 3 + 3 = 11 characters, in either case of
// letters. QV400EN.QM has 10 and QV400DEU.QMX has 12, so both give 0; QV400XYZ.QM has the right
// shape but unknown letters. The way back is not one to one: 1033 is loaded from qv400ENG.qm, yet
// that name gives 2057.
TEST(LanguagePackNames, OnlyElevenCharacterQmPacksOfKnownLanguagesCount)
{
    struct Case {
        const char* name;
        quint16 language;
    };
    const Case cases[] = {
        {"QV400DEU.QM", 1031}, {"qv400deu.qm", 1031}, {"QV400ENG.QM", 2057}, {"QV400FRA.QM", 1036},
        {"QV400XYZ.QM", 0},    {"QV400ENG.DLL", 0},   {"QV400EN.QM", 0},     {"QV401DEU.QM", 0},
        {"QV400DEU.QMX", 0},   {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfLanguageSupport::LanguageFromPackName(QLatin1String(c.name)), c.language) << c.name;
    EXPECT_EQ(xfLangIdFromAbbreviation(QStringLiteral("DEU")), 1031);
    // The bare abbreviation must be in capitals, unlike a pack name, and its failure value is
    // 0xFFFF, not 0. Callers of the two functions must test for different values.
    EXPECT_EQ(xfLangIdFromAbbreviation(QStringLiteral("deu")), 0xFFFF);
    EXPECT_EQ(xfGetLanguageDisplayName(1040), QStringLiteral("Italiano"));
}

} // namespace
