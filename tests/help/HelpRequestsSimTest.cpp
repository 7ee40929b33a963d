// The help editor's storage against the gateway simulator: the document
// row and its link, the residual-link check of a deletion, the template
// list, the search and the publishing of a standard document as a page.
#include "help/HelpSimFixture.h"

#include "foundation/xfFileHelpers.h"
#include "platform/RegistryHive.h"

#include <QDateTime>

#include <vector>

using namespace helptest;

namespace {

// Names the request's children in the order the simulator logs them in its note. The save and the
// deletion of a row are both compared with it, so a field added, dropped or moved in either one
// fails here.
const QString kRowChildren = QStringLiteral("ACTION,DSPFLIB,XKEYUN,XPATHD,XHLPCL,XTITLE,STDHLP");

// A fake converter registered as the environment's converter: it reads the
// four arguments and then runs `body` (sh) with $f, $o, $r, $e and $d (the
// source's folder) set.
void installConverter(const QString& body)
{
    // Being static, the folder is created once per process. Later calls write another script to
    // the same path, and the registration made by the first call stays valid.
    static const QString folder = qv::test::freshFolder(QStringLiteral("conv"));
    const QString script = folder + QStringLiteral("/fake-convert");
    QFile::remove(script);
    // Each argument is a two-character switch with its value attached: "/Fx.doc" leaves x.doc in
    // $f. The value of `body` comes after this parsing and may rely on the variables being set.
    qv::test::writeFile(script, "#!/bin/sh\n"
                                "for a in \"$@\"; do case \"$a\" in /F*) f=\"${a#/F}\";; /O*) o=\"${a#/O}\";; "
                                "/R*) r=\"${a#/R}\";; /E*) e=\"${a#/E}\";; esac; done\n"
                                "d=$(dirname \"$f\")\n"
                                + body.toUtf8() + "\n");
    // The script is run as a program, so the owner's execute bit is needed besides read and write.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString registered;
    // Registers only when the lookup fails or names another path. An ASSERT in this helper leaves
    // the helper alone, and the calling test goes on.
    if (!xfGetApplicationExecutablePath(QStringLiteral("QSHTMLCNV"), registered) || registered != script) {
        ASSERT_TRUE(qv::platform::RegistryHive(qv::platform::Hive::Machine).createKey(xfGetProductRootPath()));
        ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSHTMLCNV"), folder, QStringLiteral("fake-convert")));
    }
}

} // namespace

// Archives a new document with a user's own keys, then checks the row, the link, the order of the
// requests and the stored bytes. The fixture has already selected the user, the display file, the
// record format and the field POS.
TEST_F(HelpSimTest, NewDocumentIsUploadedWithItsRowAndLink)
{
    editor.m_keys.m_informationSystemSelected = 1;
    editor.m_keys.m_informationSystem = QStringLiteral("01");
    // The language is selected but holds the special value, so XFLANG still appears among the
    // link's children further down while its text stays empty.
    editor.m_keys.m_languageSelected = 1;
    editor.m_keys.m_language = QStringLiteral("*SYSVAL");
    editor.m_keys.m_groupSelected = 1;
    editor.m_keys.m_group = QStringLiteral("VENDITE");
    editor.m_keys.m_menuFunctionSelected = 1;
    editor.m_keys.m_menuFunction = QStringLiteral("MENU1");
    const QString file = localFile(QStringLiteral("guida.txt"), "Guida agli ordini\n");
    pick(QStringLiteral("Manuale d'uso: ordini è 2024!"), file);
    // Only the prefix is compared, since the rest holds the current minute. Blanks and punctuation
    // vanish, the letter after them becomes a capital and "è" turns into "E".
    ASSERT_TRUE(editor.m_workingPath.startsWith(QStringLiteral("/QVHQVDEMO/1/ManualeDUsoOrdiniE2024-Id(")))
        << editor.m_workingPath.toStdString();
    // Drops what has been logged so far, so that the next call returns the requests of Archive
    // alone.
    requests();

    ASSERT_TRUE(editor.Archive());
    const QList<Logged> logged = requests();
    const QStringList order = actions(logged);
    // find returns a pointer into the list it is given, so `logged` has to be a named variable
    // that outlives every use of `save` and `link`.
    const Logged* save = find(logged, QStringLiteral("QVHDCSAVE"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->note, kRowChildren);
    // The host gave the new row its key, and the link its sequence: a
    // user's link is numbered from 5000, so it shows as the user's own.
    EXPECT_TRUE(editor.m_document.m_key.startsWith(QStringLiteral("HLP"))) << editor.m_document.m_key.toStdString();
    EXPECT_EQ(editor.m_document.m_link.m_sequence, 5000);
    const Logged* link = find(logged, QStringLiteral("QVWRTCATR"));
    ASSERT_TRUE(link);
    // Owner keys first, the field before the menu function.
    EXPECT_EQ(link->note, QStringLiteral("ACTION,XFCOMP,XFLANG,XFGRP,XFUSER,DSPFLIB,XDSPFN,XFFMTN,XFFLDN,XFFLDN,"
                                         "XFATYP,XFSEQA,XFRULE"));
    EXPECT_TRUE(editor.m_document.m_link.m_language.isEmpty()); // "*SYSVAL" was not sent
    // The update has to come directly after the link is written. A missing UPDDSPD gives index -1
    // and fails too, because the link's own index is at least 0.
    EXPECT_EQ(order.indexOf(QStringLiteral("UPDDSPD")), order.indexOf(QStringLiteral("QVWRTCATR")) + 1)
        << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(order.indexOf(QStringLiteral("CHKIFSPATH")), order.indexOf(QStringLiteral("QVHDCSAVE")));

    EXPECT_EQ(qv::test::readFile(hostFile(editor.m_workingPath)), QByteArray("Guida agli ordini\n"));
    EXPECT_FALSE(QFile::exists(file)); // the local file goes once stored
    // Without a help root the row keeps the whole path.
    QString stored;
    session->GetHelpDocument(xfCurrentRequestConfig(), editor.m_document.m_key, QStringLiteral("QVDEMO"), stored);
    EXPECT_EQ(stored, editor.m_workingPath);
}

// Both rounds compose their path from one fixed minute, so the second meets the file the first one
// stored. It must be refused with a single message, and nothing may be stored without a class.
TEST_F(HelpSimTest, UnderAHelpRootTheRowKeepsTheFileNameAndASecondSaveOfTheMinuteIsRefused)
{
    editor.m_root = QStringLiteral("ROOT");
    const QDateTime when(QDate(2026, 3, 4), QTime(10, 15));
    for (int round = 0; round < 2; ++round) {
        pick(QStringLiteral("Listino estero"), localFile(QStringLiteral("l.txt"), "prezzi\n"));
        // pick has just built a path from the current clock. This call replaces it with the fixed
        // minute, 2026-03-04 10:15, which gives "20260304.1015", so it must come after pick.
        editor.BuildDocumentPath(when);
        // The first round leaves the host's key in the editor. Clearing it makes the second round
        // a new document again instead of a save of the existing row.
        editor.m_document.m_key.clear();
        EXPECT_EQ(editor.m_workingPath, QStringLiteral("/ROOT/1/ListinoEstero-Id(20260304.1015).TXT"));
        boxes.clear();
        const bool stored = editor.Archive();
        if (round == 0) {
            EXPECT_TRUE(stored);
            EXPECT_TRUE(QFile::exists(hostFile(QStringLiteral("/ROOT/1/ListinoEstero-Id(20260304.1015).TXT"))));
            QString path;
            session->GetHelpDocument(xfCurrentRequestConfig(), editor.m_document.m_key, QStringLiteral("QVDEMO"), path);
            // Root and class number are enough to rebuild the folder, so the row holds the bare
            // file name.
            EXPECT_EQ(path, QStringLiteral("ListinoEstero-Id(20260304.1015).TXT"));
        } else {
            EXPECT_FALSE(stored);
            EXPECT_EQ(boxes, QStringList{text(57400)});
        }
    }
    // Emptied here so that the last check sees only the attempt without a class, which has to stop
    // before it sends a single request.
    requests();
    // Without a class nothing is stored.
    editor.m_classIndex = -1;
    boxes.clear();
    EXPECT_FALSE(editor.Archive());
    EXPECT_EQ(boxes, QStringList{text(57401)});
    EXPECT_TRUE(requests().isEmpty());
}

// Gives one document two links and deletes them in turn. The first deletion may remove only its
// link; the second finds no other link and also removes the file and the row.
TEST_F(HelpSimTest, ADeletionRemovesTheDocumentOnlyWithItsLastLink)
{
    pick(QStringLiteral("L'ordine"), localFile(QStringLiteral("o.txt"), "ordine\n"));
    ASSERT_TRUE(editor.Archive());
    const QString path = editor.m_workingPath;
    const xfCustomKeys first = editor.m_keys;
    // Kept now because WriteHelpLink puts the sequence of the new link into the same member.
    // Without the copy the first link could not be addressed later.
    const int firstSequence = editor.m_document.m_link.m_sequence;
    // A second object links the same document.
    xfCustomKeys second = editor.m_keys;
    second.m_field = QStringLiteral("NAME");
    ASSERT_EQ(editor.WriteHelpLink(1, second), 1);
    const int secondSequence = editor.m_document.m_link.m_sequence;
    requests();

    editor.m_mode = 3;
    // Keys and sequence together pick the link to delete, so both are put back to those of the
    // first link before the mode 3 Archive.
    editor.m_keys = first;
    editor.m_document.m_link.m_sequence = firstSequence;
    editor.m_localPath.clear();
    ASSERT_TRUE(editor.Archive());
    QList<Logged> logged = requests();
    const Logged* query = find(logged, QStringLiteral("QVSQLQRY"));
    ASSERT_TRUE(query) << actions(logged).join(QLatin1Char(' ')).toStdString();
    // The links of a document are found by their rule text, key and title joined by "::". The
    // apostrophe of the title is doubled for SQL, so L'ordine appears as L''ordine.
    EXPECT_TRUE(query->note.contains(QStringLiteral("'%1::L''ordine'").arg(editor.m_document.m_key)))
        << query->note.toStdString();
    EXPECT_TRUE(query->note.contains(QStringLiteral("QVDEMO/QVATRC")));
    // The second link still exists, so only the link request is sent: neither the file nor the row
    // is touched.
    EXPECT_TRUE(find(logged, QStringLiteral("QVDELCATR")));
    EXPECT_FALSE(find(logged, QStringLiteral("RMIFSOBJ")));
    EXPECT_FALSE(find(logged, QStringLiteral("QVHDCDEL")));
    EXPECT_TRUE(QFile::exists(hostFile(path)));

    // Now the remaining link is the target. Its deletion leaves none behind, and the file removal
    // and the row deletion must both appear.
    editor.m_keys = second;
    editor.m_document.m_link.m_sequence = secondSequence;
    ASSERT_TRUE(editor.Archive());
    logged = requests();
    const Logged* removal = find(logged, QStringLiteral("RMIFSOBJ"));
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->object, path);
    const Logged* del = find(logged, QStringLiteral("QVHDCDEL"));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->note, kRowChildren);
    EXPECT_FALSE(QFile::exists(hostFile(path)));
}

// Lays out a page, its "_file" folder and two masters by hand, then deletes the standard document.
// Everything derived from the page's name has to go with it.
TEST_F(HelpSimTest, AStandardPageGoesWithItsCompanionAndMasters)
{
    const QString page = QStringLiteral("/QVHQVDEMO/1/Pagina-Id(20260101.0800).HTM");
    for (const QString& f : {page, QStringLiteral("/QVHQVDEMO/1/Pagina-Id(20260101.0800)_file/img.png"),
                             QStringLiteral("/EQVHQVDEMO/1/Pagina-Id(20260101.0800).DOC"),
                             QStringLiteral("/EQVHQVDEMO/1/Pagina-Id(20260101.0800).XLS")}) {
        // The parent folders may not exist in the copied data, so each one is made before its file
        // is written.
        QDir().mkpath(QFileInfo(hostFile(f)).absolutePath());
        qv::test::writeFile(hostFile(f), "x");
    }
    // The fixture selects a user for every test. A standard document belongs to none, so that
    // choice is switched off along with setting the flag.
    editor.m_keys.m_standard = 1;
    editor.m_keys.m_userSelected = 0;
    editor.m_classIndex = 0;
    editor.m_title = QStringLiteral("Pagina");
    editor.m_workingPath = page;
    // Row and link are written directly rather than through Archive in mode 1, so no source file
    // or converter is needed and the files on the host stay those laid out above.
    ASSERT_EQ(editor.SaveHelpRecord(1), 1);
    ASSERT_EQ(editor.WriteHelpLink(1, editor.m_keys), 1);
    requests();

    editor.m_mode = 3;
    ASSERT_TRUE(editor.Archive());
    const QStringList order = actions(requests());
    // A standard link is deleted with QVDELATR, where a user's own link takes QVDELCATR.
    EXPECT_TRUE(order.contains(QStringLiteral("QVDELATR"))) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(order.contains(QStringLiteral("QVHDCDEL")));
    EXPECT_TRUE(order.contains(QStringLiteral("RMVIFSPATH")));
    EXPECT_FALSE(QFile::exists(hostFile(page)));
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/QVHQVDEMO/1/Pagina-Id(20260101.0800)_file"))));
    EXPECT_FALSE(QFile::exists(hostFile(QStringLiteral("/EQVHQVDEMO/1/Pagina-Id(20260101.0800).DOC"))));
    EXPECT_FALSE(QFile::exists(hostFile(QStringLiteral("/EQVHQVDEMO/1/Pagina-Id(20260101.0800).XLS"))));
}

TEST_F(HelpSimTest, TemplatesOfAClassAreListed)
{
    QStringList templates;
    // The index is a position in the loaded class list, not the class number: index 0 reads folder
    // 1 and index 1 reads folder 2.
    editor.m_classIndex = 0;
    ASSERT_TRUE(editor.LoadTemplateList(templates));
    // The comparison covers order as well as content. Vecchio.zzq shows that a template is listed
    // even when its extension is an unfamiliar one.
    EXPECT_EQ(templates, (QStringList{QStringLiteral("/QVHQVDEMO/1/Templates/Listino.xlt"),
                                      QStringLiteral("/QVHQVDEMO/1/Templates/Manuale.dot"),
                                      QStringLiteral("/QVHQVDEMO/1/Templates/Nota.txt"),
                                      QStringLiteral("/QVHQVDEMO/1/Templates/Vecchio.zzq")}));
    editor.m_classIndex = 1;
    // The same list is passed again and must end up holding Campo.dot alone, so a call replaces
    // the earlier content instead of adding to it.
    ASSERT_TRUE(editor.LoadTemplateList(templates));
    EXPECT_EQ(templates, QStringList{QStringLiteral("/QVHQVDEMO/2/Templates/Campo.dot")});
    // A library with no folder of its own lists nothing.
    editor.m_keys.m_library = QStringLiteral("NOHELP");
    EXPECT_FALSE(editor.LoadTemplateList(templates));
}

// Runs generated queries against the demo rows and compares the keys found, then checks the exact
// statement text, the standard table and the inputs that give no query.
TEST_F(HelpSimTest, SearchFindsByAnyTitleWordUsersAndClass)
{
    struct Case
    {
        const char* words;
        const char* entryUser;
        long helpClass;
        QStringList keys;
    };
    const QStringList all{QStringLiteral("HLP0000001"), QStringLiteral("HLP0000002"), QStringLiteral("HLP0000003"),
                          QStringLiteral("HLP0000004")};
    // Title words are alternatives, while the class is a further condition: "ORDINI CLIENTI" finds
    // documents 1 and 2, yet "ORDINI" within class 2 finds none, because that class holds 3 and 4.
    // A class of -1 sets no limit.
    const Case cases[] = {
        {"ORDINI CLIENTI", "", -1, {QStringLiteral("HLP0000001"), QStringLiteral("HLP0000002")}},
        {"L'ORDINE", "", -1, {QStringLiteral("HLP0000003")}},
        {"", "", 2, {QStringLiteral("HLP0000003"), QStringLiteral("HLP0000004")}},
        {"", "VGO", -1, {QStringLiteral("HLP0000003"), QStringLiteral("HLP0000004")}},
        {"I", "", -1, all}, // every class
        {"ORDINI", "", 2, {}},
        // "%" and "_" are what was typed, not wildcards.
        {"50%_OFF", "", -1, {}},
        {"%", "", -1, {}},
    };
    for (const Case& c : cases) {
        const QString query = xfHelpSearchQuery(QStringLiteral("QVDEMO"), false, QString::fromUtf8(c.words),
                                                QString::fromUtf8(c.entryUser), QString(), c.helpClass);
        ASSERT_FALSE(query.isEmpty());
        const QString answer = qv::test::freshFolder(QStringLiteral("q")) + QStringLiteral("/a.xml");
        // A positive result means that the query ran, not that it found rows. The cases expecting
        // no keys must pass this check too.
        ASSERT_GT(session->RunSqlQuery(query, answer, 60), 0) << query.toStdString();
        std::vector<std::unique_ptr<xfQVHDC>> found;
        // Zero documents is a valid result here; only a negative value stands for an answer that
        // could not be loaded.
        ASSERT_GE(xfLoadHelpSearchResults(answer, found), 0);
        QStringList keys;
        for (const auto& d : found)
            keys << d->m_key;
        EXPECT_EQ(keys, c.keys) << query.toStdString();
    }
    // The statement the host gets: wildcards and the escape character
    // escaped, apostrophes doubled.
    requests();
    const QString typed = xfHelpSearchQuery(QStringLiteral("QVDEMO"), false, QStringLiteral("50%_off"),
                                            QStringLiteral("O'\\"), QString(), -1);
    ASSERT_GT(session->RunSqlQuery(typed, qv::test::freshFolder(QStringLiteral("q")) + QStringLiteral("/t.xml"), 60), 0);
    QStringList notes;
    for (const Logged& l : requests())
        notes << l.note;
    EXPECT_TRUE(notes.contains(QStringLiteral("SELECT XKEYUN, XTITLE, XPATHD, XHLPCL FROM QVDEMO/QVHDCC WHERE "
                                              "(UPPER(XTITLE) LIKE '%50\\%\\_OFF%' ESCAPE '\\') AND "
                                              "XUSERI LIKE '%O''\\\\%' ESCAPE '\\'")))
        << notes.join(QLatin1Char('\n')).toStdString();
    std::vector<std::unique_ptr<xfQVHDC>> found;
    const QString answer = qv::test::freshFolder(QStringLiteral("q")) + QStringLiteral("/a.xml");
    ASSERT_GT(session->RunSqlQuery(xfHelpSearchQuery(QStringLiteral("QVDEMO"), true, QStringLiteral("ORDINI"), {},
                                                     {}, -1),
                                   answer, 60),
              0);
    ASSERT_EQ(xfLoadHelpSearchResults(answer, found), 1); // the standard table
    EXPECT_EQ(found.front()->m_documentPath, QStringLiteral("/QVHQVDEMO/1/OrdiniClienti-Id(20260105.0930).DOC"));
    EXPECT_EQ(found.front()->m_helpClass, 1);
    // No condition, or a library that is no IBM i name: no query at all.
    EXPECT_TRUE(xfHelpSearchQuery(QStringLiteral("QVDEMO"), false, QStringLiteral("  "), {}, {}, -1).isEmpty());
    // A bad library name is not escaped as typed words are; it yields an empty query, because it
    // would stand in the statement as part of a table name.
    EXPECT_TRUE(xfHelpSearchQuery(QStringLiteral("QV'DEMO"), false, QStringLiteral("X"), {}, {}, -1).isEmpty());
}

// Archives a standard document through a fake converter. Two scripts fail and must leave no row
// behind; the third makes a page, which is stored together with its image folder and the master.
TEST_F(HelpSimTest, PublishingAStandardDocumentMakesItsPageOrFails)
{
    editor.m_keys.m_standard = 1;
    editor.m_keys.m_userSelected = 0;
    struct Case
    {
        const char* converter;
        int limit;
        bool published;
    };
    // A zero exit code is not enough: the converter must also leave the marker file $r in the
    // source's folder. The third script writes the page and the image first and the marker last.
    // "${n%.*}" cuts only the last extension, so the dot inside the "-Id(...)" part survives.
    const Case cases[] = {
        {"exit 0", -1, false},    // no marker
        {"sleep 5", 300, false},  // still running at the limit
        {"printf '<html><body>ordini</body></html>' > \"$o\"; n=$(basename \"$o\"); "
         "mkdir -p \"$d/${n%.*}_file\"; printf img > \"$d/${n%.*}_file/img.png\"; : > \"$d/$r\"",
         -1, true},
    };
    for (const Case& c : cases) {
        installConverter(QString::fromUtf8(c.converter));
        editor.m_converterLimit = c.limit;
        // Each case starts as a new document. Title and extension are the same throughout, so two
        // published cases within one minute would compose the same path.
        editor.m_document.m_key.clear();
        pick(QStringLiteral("Guida standard"), localFile(QStringLiteral("guida.doc"), "master"));
        // completeBaseName cuts at the last dot. baseName would stop at the dot between date and
        // time in "-Id(20260105.0930)".
        const QString name = QFileInfo(editor.m_workingPath).completeBaseName();
        boxes.clear();
        requests();
        EXPECT_EQ(editor.Archive(), c.published) << c.converter;
        if (!c.published) {
            // A failed conversion shows exactly one message and stops before the row is saved, so
            // the checks on the page are skipped.
            EXPECT_EQ(boxes, QStringList{text(57403)}) << c.converter;
            EXPECT_FALSE(find(requests(), QStringLiteral("QVHDCSAVE")));
            continue;
        }
        const QString page = QStringLiteral("/QVHQVDEMO/1/") + name + QStringLiteral(".HTM");
        // Archive moves the working path from the picked .DOC to the .HTM page, and this is the
        // path the row must hold.
        EXPECT_EQ(editor.m_workingPath, page);
        EXPECT_TRUE(qv::test::readFile(hostFile(page)).contains("ordini"));
        EXPECT_TRUE(QFile::exists(hostFile(QStringLiteral("/QVHQVDEMO/1/") + name + QStringLiteral("_file/img.png"))));
        // The picked file itself is kept unchanged as the master, under the same base name in the
        // folder with the extra "E".
        EXPECT_EQ(qv::test::readFile(hostFile(QStringLiteral("/EQVHQVDEMO/1/") + name + QStringLiteral(".DOC"))),
                  QByteArray("master"));
        const QList<Logged> logged = requests();
        EXPECT_TRUE(find(logged, QStringLiteral("QVHDCSAVE")));
        EXPECT_TRUE(find(logged, QStringLiteral("QVWRTATR")));
        QString stored;
        session->GetHelpDocument(xfCurrentRequestConfig(), editor.m_document.m_key, QStringLiteral("QVDEMO"), stored);
        EXPECT_EQ(stored, page);
    }
}
