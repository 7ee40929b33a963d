// The PTF installer against the simulator: the steps of an install in
// order, names that never reach the host, and failures that stop before
// the fix library is touched.
#include "SetupSimSupport.h"

#include "setup/xfPtfInstallerDialog.h"
#include "shell/xfClientCommandServices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Drives the dialog as a user would, by its path field and its install action, and judges the
// outcome by what the simulator logged. Reading the request log also empties it, so each look
// covers only what happened since the one before.
class PtfInstaller : public SetupSimTest
{
protected:
    void SetUp() override
    {
        SetupSimTest::SetUp();
        packages = qv::test::freshFolder(QStringLiteral("ptf"));
    }

    QString package(const QString& name)
    {
        const QString path = packages + QLatin1Char('/') + name;
        // The file starts with the signature of a zip archive, but what follows is plain text.
        // That is enough here because the simulator stands in for the host.
        qv::test::writeFile(path, "PK\x03\x04 a demo fix package\n");
        return path;
    }

    // Runs "Installa" on `path` in a dialog that was shown.
    void install(xfPtfInstallerDialog& dialog, const QString& path)
    {
        // The dialog is shown before the install so that a later check of isVisible can tell a
        // dialog that stayed open from one that was never opened.
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(xfPtfInstallerDialog::IdPath));
        ASSERT_TRUE(edit);
        edit->setText(path);
        // Throws away the requests logged so far, including those from showing the dialog;
        // otherwise they would count as steps of the install.
        requests();
        dialog.OnInstall();
    }

    // The host steps of the requests since the last call: uploads, host
    // commands and removals.
    QStringList steps()
    {
        // Requests of other kinds are dropped, so the expected lists do not depend on them.
        // Commands arrive under either of two action names and are listed by their bare text,
        // without a prefix.
        QStringList out;
        for (const LoggedRequest& r : requests()) {
            if (r.action == QLatin1String("*UPLOAD"))
                out << QStringLiteral("upload ") + r.object;
            else if (r.action == QLatin1String("EXECR") || r.action == QLatin1String("QVCMDEXC"))
                out << r.object;
            else if (r.action == QLatin1String("RMIFSOBJ"))
                out << QStringLiteral("remove ") + r.object;
        }
        return out;
    }

    QPushButton* installButton(xfPtfInstallerDialog& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(xfPtfInstallerDialog::IdInstall));
    }

    QString packages;
};

// The order is the point: the package is uploaded and extracted to a save file before the old
// library is deleted, then the library is created and restored, and last the save file and the
// uploaded file are cleaned up.
TEST_F(PtfInstaller, APackageInstallsStepByStepAndHandsBackTheLoader)
{
    xfPtfInstallerDialog dialog;
    install(dialog, package(QStringLiteral("QVFIX00001.qvptf")));
    const QStringList done = steps();
    // An assertion and not an expectation, because the first entry is taken by index right below.
    ASSERT_EQ(done.size(), 7) << done.join(QLatin1Char('\n')).toStdString();
    // The temporary name has a changing hexadecimal part, so it is matched by pattern. The
    // captured path must then turn up again in the extraction command and in the removal.
    const QRegularExpression upload(QStringLiteral("^upload (/quovane400/temp/QVTA[0-9a-f]+\\.zip)$"));
    const QRegularExpressionMatch uploaded = upload.match(done.at(0));
    ASSERT_TRUE(uploaded.hasMatch()) << done.at(0).toStdString();
    const QString hostFile = uploaded.captured(1);
    EXPECT_EQ(done.mid(1), (QStringList{
                               QStringLiteral("QVPTFEXT LIB(QGPL) SAVF(QVFIX00001) FILE('%1') ACTION(X)").arg(hostFile),
                               QStringLiteral("DLTLIB LIB(QVFIX00001)"),
                               QStringLiteral("CRTLIB LIB(QVFIX00001) TYPE(*PROD) TEXT('')"),
                               QStringLiteral("RSTOBJ OBJ(*ALL) SAVLIB(QVFIX00001) DEV(*SAVF) SAVF(QGPL/QVFIX00001) "
                                              "MBROPT(*ALL) ALWOBJDIF(*ALL) RSTLIB(*SAVLIB)"),
                               QStringLiteral("DLTF FILE(QGPL/QVFIX00001)"),
                               QStringLiteral("remove ") + hostFile,
                           }));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.m_loaderCommand, QStringLiteral("CALL QVPTFLOAD PARM('QVFIX00001')"));
    EXPECT_TRUE(dialog.m_log.endsWith(QStringLiteral("Operation successfully completed\r\n")));
    EXPECT_FALSE(installButton(dialog)->isEnabled());
    // Called directly, past the disabled button: a second install must be refused by the method
    // itself, or it would delete and rebuild the library again.
    dialog.OnInstall();
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ifs(hostFile)));
}

TEST_F(PtfInstaller, TheDescriptionIsQuotedForTheCommand)
{
    xfPtfInstallerDialog dialog;
    install(dialog, package(QStringLiteral("QVFIX00002 it's.qvptf")));
    // Inside a quoted command string an apostrophe is written twice, so it's becomes 'it''s'. A
    // single one would end the text early and leave the rest as command syntax.
    EXPECT_TRUE(steps().contains(QStringLiteral("CRTLIB LIB(QVFIX00002) TYPE(*PROD) TEXT('it''s')")));
}

TEST_F(PtfInstaller, NamesThatAreNoFixLibrarySendNothing)
{
    // The first three names have exactly ten characters before the extension, so length alone does
    // not reject them: one has a quote and a parenthesis, one is padded with blanks, one starts
    // with QSYS2. The others have no usable name, nine characters, or the wrong extension.
    for (const char* name : {"Q'X)DLTLIB.qvptf", "QGPL      .qvptf", "QSYS2XXXXX.qvptf", "abc.txt",
                             "QVFIX0001.qvptf", "QVFIX00001.qvptx"}) {
        SCOPED_TRACE(name);
        xfPtfInstallerDialog dialog;
        install(dialog, package(QLatin1String(name)));
        EXPECT_TRUE(dialog.m_log.startsWith(QStringLiteral("Illegal file name\r\n")));
        // and the next line says what name is wanted.
        EXPECT_TRUE(dialog.m_log.contains(QLatin1String("QVFIX00001.qvptf"))) << dialog.m_log.toStdString();
        // The whole log is checked here, not only the steps, so even a harmless query to the host
        // would fail the test.
        EXPECT_TRUE(requests().isEmpty());
        EXPECT_TRUE(installButton(dialog)->isEnabled());
        EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    }
}

TEST_F(PtfInstaller, ARefusedStepStopsBeforeTheLibraryIsTouched)
{
    struct Case {
        const char* fault;
        const char* line;
    };
    // Each fault is limited to one request. The first hits the upload; the second hits the first
    // host command, which is the extraction.
    for (const Case& c : {Case{"action=*UPLOAD&status=500&count=1", "Failed transfer PTF file\r\n"},
                          Case{"action=EXECR&answer=PROGRAMERROR&errorcode=CPF9999&count=1",
                               "Failed PTF extraction (QVPTFEXT)\r\n"}}) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(sim.setFault(c.fault));
        xfPtfInstallerDialog dialog;
        install(dialog, package(QStringLiteral("QVFIX00001.qvptf")));
        // Cleared before the checks, so that a fault that was not used up cannot reach the next
        // round.
        sim.clearFault();
        EXPECT_TRUE(dialog.m_log.endsWith(QLatin1String(c.line))) << dialog.m_log.toStdString();
        // DLTLIB is the first command that changes the library. As long as it is not sent, the
        // library on the host is as it was before.
        for (const QString& step : steps())
            EXPECT_FALSE(step.startsWith(QLatin1String("DLTLIB"))) << step.toStdString();
        EXPECT_TRUE(dialog.m_loaderCommand.isEmpty());
        EXPECT_NE(dialog.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(installButton(dialog)->isEnabled());
    }
}

// The library is the first ten characters, in upper case whatever the file name uses. One
// separator, a blank or an underscore, is skipped and the rest is the description: ABCDEFGHIJ_x
// gives ABCDEFGHIJ and x. A leading digit is refused.
TEST(PtfPackageNames, LibraryAndDescription)
{
    struct Case {
        const char* path;
        bool ok;
        const char* library;
        const char* description;
    };
    for (const Case& c : {Case{"/a/qvfix00001.QVPTF", true, "QVFIX00001", ""},
                          Case{"/a/QVFIX00002 it's.qvptf", true, "QVFIX00002", "it's"},
                          Case{"/a/ABCDEFGHIJ_x.qvptf", true, "ABCDEFGHIJ", "x"},
                          Case{"/a/QVFIX0001.qvptf", false, "", ""}, Case{"/a/1BCDEFGHIJ.qvptf", false, "", ""},
                          Case{"/a/QSYS2XXXXX.qvptf", false, "", ""}}) {
        QString library, description;
        EXPECT_EQ(xfPtfInstallerDialog::ParsePackageName(QLatin1String(c.path), library, description), c.ok) << c.path;
        // The two output strings are compared only on success; what they hold after a refusal is
        // left open.
        if (c.ok) {
            EXPECT_EQ(library, QLatin1String(c.library));
            EXPECT_EQ(description, QLatin1String(c.description));
        }
    }
}

TEST(PtfInstallerCommand, TheClientOffersIt)
{
    EXPECT_TRUE(xfGetClientFrameCommandServices().Offers(9136));
}

} // namespace
