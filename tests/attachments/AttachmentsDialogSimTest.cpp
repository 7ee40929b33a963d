// The attachments dialog on the demo's customer list: how it opens, what it
// shows, and how it answers the host.
#include "AttachmentsSimSupport.h"
#include "SigningSupport.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfProductFolders.h"
#include "platform/RegistryHive.h"

#include "model/xfFieldModel.h"

#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <iostream>
#include <QImage>
#include <QTest>

using namespace qv::test;

namespace {

using D = xfAttachmentsDialog;

// The lambda runs while the dialog is open and leaves it open. The K05=1 answer expected
// afterwards therefore comes from the discard that follows the lambda. Several tests below rely on
// that same closing answer when their lambda returns without having ended the dialog.
TEST_F(AttachmentsSimTest, OptionSevenOpensTheDialogAndDiscardBringsTheListBack)
{
    openDialog(1, [&](D& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quovane400 - Gestione Allegati : AGGIUNTA"));
        EXPECT_EQ(d.Kind(), xfAttachmentRules::KindAdd);
        ASSERT_NE(combo(d), nullptr);
        QStringList classes;
        for (int i = 0; i < combo(d)->count(); ++i)
            classes << combo(d)->itemText(i);
        // The order counts as well as the names. The other tests pick a class by its index in this
        // combo: 0 Fatture, 1 Contratti, 2 Corrispondenza, 3 Preventivi. A change in the demo's
        // class table moves them all.
        EXPECT_EQ(classes, (QStringList{QStringLiteral("Fatture"), QStringLiteral("Contratti"),
                                        QStringLiteral("Corrispondenza"), QStringLiteral("Preventivi")}));
        // Setting QV_GRAB saves a picture of the dialog to look at by eye. It takes no part in the
        // checks.
        if (qEnvironmentVariableIsSet("QV_GRAB"))
            d.grab().save(QStringLiteral("/tmp/attachments_dialog_add.png"));
        // The stored path carries the time it was made.
        EXPECT_TRUE(compareWithGolden(QStringLiteral("attachments_dialog_add"),
                                      dumpWidgetTree(&d).replace(QRegularExpression(QStringLiteral("Id\\(\\d{8}\\.\\d{4}\\)")),
                                                                 QStringLiteral("Id(...)"))));
        // The exit question is answered with its own cancel, so OnCancel has to leave things as
        // they were. The dialog has not ended, and the request log has the same length before and
        // after, which shows that nothing went to the host.
        services.exitChoice = xfExitOptionsDialog::IdCancelExit;
        const int before = logSize();
        d.OnCancel();
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(logSize(), before);
    });
    // Without an argument, requests() gives the log of the whole test. With a position taken from
    // logSize() it gives what came after that position, which is how later tests leave out the
    // requests made while the dialog opened.
    const QStringList log = requests();
    EXPECT_EQ(matching(log, QStringLiteral("PROCEED K")), QStringList{QStringLiteral("PROCEED K05=1")});
    EXPECT_TRUE(root()->FindFormatByName(QStringLiteral("QVCUSTSFL")) != nullptr);
    EXPECT_EQ(root()->m_header[xfFormatModel::DisplayFileName], QStringLiteral("CUSTLIST"));
}

} // namespace

namespace {

// A local document to attach.
QString localDocument(const QString& name, const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4 demo\n"))
{
    const QString path = QDir(freshFolder(QStringLiteral("docs"))).filePath(name);
    writeFile(path, bytes);
    return path;
}

// Chooses a class as a user would. In Qt, setCurrentIndex() does not emit activated(), which is
// kept for user action, so the signal is emitted by hand. That also makes a pick count when the
// index was already current. A failed ASSERT here returns from this helper, and the calling test
// goes on.
void pickClass(D& d, int index)
{
    QComboBox* c = qobject_cast<QComboBox*>(d.Control(D::IdClassCombo));
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

// Presses a button with a real mouse event. A disabled button would swallow the click in silence
// and a later check would fail for no visible reason, so the enabled state is asserted first, with
// the control's id in the message.
void click(D& d, int id)
{
    auto* b = qobject_cast<QPushButton*>(d.Control(id));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}


// Compares whole messages, as QStringList::contains() does. The text given must match to the
// letter, line breaks and accents included; a fragment of a message is not found.
bool shown(const QStringList& boxes, const QString& text)
{
    return boxes.contains(text);
}

// Follows one addition from the choice of a class to the host's answer. The file dialog and the
// exit question are answered by the values set in services, so these must be set before the click
// that asks for them.
TEST_F(AttachmentsSimTest, ConfirmingAnAdditionStoresTheDocumentAndAnswersKeyOne)
{
    services.openFile = localDocument(QStringLiteral("ordine.pdf"));
    int from = 0;
    QString stored;
    openDialog(1, [&](D& d) {
        // The position is taken once the dialog is open, so the requests that loaded it stay out
        // of the comparison below.
        from = logSize();
        pickClass(d, 0);
        typeInto(d, D::IdTitle, QStringLiteral("fattura n. 12 è pagata"));
        click(d, D::IdBrowse);
        EXPECT_EQ(edit(d, D::IdPathToArchive)->text(), services.openFile);
        services.exitChoice = xfExitOptionsDialog::IdSave;
        click(d, D::IdExit);
        EXPECT_TRUE(d.Ended());
        // The stored path is known once the confirmation has made it, and the dialog is at hand
        // only inside the lambda, so the path is copied out here.
        stored = d.StoredLinkPath();
    });
    // The title becomes one word with capitals: "fattura n. 12 è pagata" gives FatturaN12EPagata,
    // without spaces, dot or accent. The part in Id(...) depends on the time, so only the two ends
    // of the path are compared. A first document has revision 1.00, and its extension "pdf" is
    // stored as "PDF".
    EXPECT_TRUE(stored.startsWith(QStringLiteral("/ARCH/FATT/Rev/FatturaN12EPagata-Id("))) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(QStringLiteral("-Rev(1.00).PDF"))) << stored.toStdString();
    const QStringList log = requests(from);
    // The order is the point here. The store is first asked whether the object exists, then the
    // document is uploaded, then key one is answered, and the QVATTAFT program runs last, on the
    // path just stored.
    const QStringList exchange{QStringLiteral("GETIFSOBJ ") + stored, QStringLiteral("*UPLOAD ") + stored,
                               QStringLiteral("PROCEED K01=1"),
                               QStringLiteral("EXECSCMD CALL PGM(QVATTAFT) PARM('%1')").arg(stored)};
    // Keeps the log lines that belong to the exchange, in the order they were sent. Other requests
    // in between do no harm, but a missing, repeated or misplaced one makes the lists differ.
    QStringList seen;
    for (const QString& l : log)
        if (exchange.contains(l))
            seen << l;
    EXPECT_EQ(seen, exchange) << log.join(QLatin1Char('\n')).toStdString();
    // The list again, with the host's word on it.
    EXPECT_EQ(root()->m_header[xfFormatModel::DisplayFileName], QStringLiteral("CUSTLIST"));
}

TEST_F(AttachmentsSimTest, AnObjectAlreadyStoredIsNotOverwritten)
{
    // Called even though there are no files to add, because the test writes its own objects under
    // the ifs folder of m_simData further down.
    useAttachData({});
    services.openFile = localDocument(QStringLiteral("ordine.pdf"));
    int from = 0;
    openDialog(1, [&](D& d) {
        pickClass(d, 0);
        typeInto(d, D::IdTitle, QStringLiteral("Ordine"));
        click(d, D::IdBrowse);
        // The name of this minute and of the next one, both taken.
        const QString ifs = m_simData + QStringLiteral("/ifs");
        // The stored name carries the time to the minute and is made again at the exit. If the
        // clock passes a minute between this loop and the click, the name of the next minute is
        // used, and that one must be occupied too.
        for (int minute : {0, 1}) {
            QString path = d.StoredLinkPath();
            // Skips the four characters of "-Id(" and replaces the 13 that follow: eight digits of
            // date, a dot and four of time, as in 20261201.1000. The rest of the path stays as the
            // dialog made it.
            path.replace(path.indexOf(QStringLiteral("-Id(")) + 4, 13,
                         QDateTime::currentDateTime().addSecs(60 * minute).toString(QStringLiteral("yyyyMMdd.HHmm")));
            writeFile(ifs + path, QByteArrayLiteral("old"));
        }
        from = logSize();
        services.exitChoice = xfExitOptionsDialog::IdSave;
        click(d, D::IdExit);
        EXPECT_FALSE(d.Ended());
    });
    EXPECT_TRUE(shown(boxes, QStringLiteral("L'oggetto è già presente in archivio.\nImpostare un nome diverso.")))
        << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(matching(requests(from), QStringLiteral("*UPLOAD")).isEmpty());
    // No key one was sent. The K05=1 comes from the discard after the lambda, because the refused
    // confirmation left the dialog open.
    EXPECT_EQ(matching(requests(from), QStringLiteral("PROCEED K")), QStringList{QStringLiteral("PROCEED K05=1")});
}

// A change of an existing link: the stored document is in the cache, its
// times stamped; an untouched file goes back to the host only when the
// record asks to confirm at once.
TEST_F(AttachmentsSimTest, ChangesUploadOnlyWhatChangedOrWhatTheRecordConfirmsAtOnce)
{
    // Each row gives the record's XXXOPTVI option, whether the working file's time is moved, and
    // how many uploads must follow. An untouched file is uploaded for option "N" and not for an
    // empty option.
    const struct {
        const char* name;
        const char* options;
        bool touch;
        int uploads;
    } cases[] = {{"untouched", "", false, 0}, {"confirm at once", "N", false, 1}, {"edited", "", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = QStringLiteral("/ARCH/FATT/Rev/Doc-Id(20261201.1000)-Rev(1.00).PDF");
        useRecord(1, QStringLiteral("XXXDSFLD=MODIFICA|XXXCLASSE=FA|XXXTITOLO=Doc|XXXOPTVI=%1|XXXPATH=%2")
                         .arg(QLatin1String(c.options), link),
                  {{QStringLiteral("../objects") + link, QByteArrayLiteral("%PDF stored")}});
        services.runs = 0;
        // Taken before the dialog opens, unlike in the tests above. With option "N" the
        // confirmation happens during the opening, and a position taken inside the lambda would
        // miss its upload.
        int from = logSize();
        openDialog(1, [&](D& d) {
            EXPECT_EQ(d.Kind(), xfAttachmentRules::KindChange);
            // "N" confirmed before the user saw the dialog.
            EXPECT_EQ(d.Ended(), c.options[0] == 'N');
            // The dialog confirmed itself, so there is nothing left to click. The checks on the
            // log after openDialog still apply to this case.
            if (d.Ended())
                return;
            EXPECT_TRUE(QFileInfo(d.WorkingFile()).isFile());
            if (c.touch) {
                QFile f(d.WorkingFile());
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // Moves the modification time a minute ahead and leaves the bytes alone: the time
                // by itself makes the document count as changed. A full minute keeps the
                // difference clear of the file system's time resolution. Qt needs the file open to
                // set its time, hence the open() above.
                f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
            }
            services.exitChoice = xfExitOptionsDialog::IdSave;
            click(d, D::IdExit);
            EXPECT_TRUE(d.Ended());
        });
        const QStringList log = requests(from);
        EXPECT_EQ(matching(log, QStringLiteral("*UPLOAD")).size(), c.uploads) << log.join(QLatin1Char('\n')).toStdString();
        // Key one and the QVATTAFT program follow in all three cases, even when there was nothing
        // to upload.
        EXPECT_EQ(matching(log, QStringLiteral("PROCEED K")), QStringList{QStringLiteral("PROCEED K01=1")});
        EXPECT_EQ(matching(log, QStringLiteral("EXECSCMD CALL PGM(QVATTAFT)")),
                  QStringList{QStringLiteral("EXECSCMD CALL PGM(QVATTAFT) PARM('%1')").arg(link)});
        // Takes down this round's session before the next round builds its own. The other loops in
        // this file release the three in the same order.
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(AttachmentsSimTest, DeletingRunsTheDeletionProgramsAroundTheAnswer)
{
    const struct {
        // The flag says whether QVATTDL2 is expected after the common steps. Class CO runs it,
        // class FA does not.
        const char* cls;
        bool second;
    } cases[] = {{"CO", true}, {"FA", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const QString link = QStringLiteral("/ARCH/X/Rev/Doc-Rev(1.00).PDF");
        useRecord(1, QStringLiteral("XXXDSFLD=ANNULLAMENTO|XXXREVIS=1.00|XXXCLASSE=%1|XXXPATH=%2").arg(QLatin1String(c.cls), link));
        services.runs = 0;
        int from = 0;
        openDialog(1, [&](D& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Quovane400 - Gestione Allegati : ELIMINAZIONE"));
            // The same control serves as exit and as delete button, told apart by its caption.
            // Control() is used here as a plain widget, so the text is read through the property
            // system.
            EXPECT_EQ(d.Control(D::IdExit)->property("text").toString(), QStringLiteral("Elimina"));
            from = logSize();
            services.exitChoice = xfExitOptionsDialog::IdSave;
            click(d, D::IdExit);
            EXPECT_TRUE(d.Ended());
        });
        // QVATTDEL has to run before the host is answered, and QVATTAFT after it. For class CO,
        // QVATTDL2 comes last. The lists are compared whole, so a change in this order fails.
        QStringList expected{QStringLiteral("EXECSCMD CALL PGM(QVATTDEL) PARM('%1')").arg(link),
                             QStringLiteral("PROCEED K01=1"),
                             QStringLiteral("EXECSCMD CALL PGM(QVATTAFT) PARM('%1')").arg(link)};
        if (c.second)
            expected << QStringLiteral("EXECSCMD CALL PGM(QVATTDL2) PARM('%1')").arg(link);
        QStringList seen;
        // Keeps the program calls and the answers, and drops the calls of QVATTCLS, which are not
        // part of the deletion. PROCEED is matched without its key, so an extra answer with
        // another key would also show up.
        for (const QString& l : requests(from))
            if ((l.startsWith(QLatin1String("EXECSCMD")) && !l.contains(QLatin1String("QVATTCLS")))
                || l.startsWith(QLatin1String("PROCEED")))
                seen << l;
        EXPECT_EQ(seen, expected);
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(AttachmentsSimTest, DiscardingDeletesTheWorkingFileAndAnnullaStays)
{
    const QString link = QStringLiteral("/ARCH/FATT/Rev/Doc-Id(20261201.1000)-Rev(1.00).PDF");
    useRecord(1, QStringLiteral("XXXDSFLD=MODIFICA|XXXCLASSE=FA|XXXPATH=%1").arg(link),
              {{QStringLiteral("../objects") + link, QByteArrayLiteral("%PDF stored")}});
    // Kept outside the lambda because the file's disappearance is checked once the dialog has
    // closed.
    QString working;
    int from = 0;
    openDialog(1, [&](D& d) {
        working = d.WorkingFile();
        // A failed ASSERT leaves the lambda, not the test. The checks after openDialog would still
        // run, with from still at 0 and so over the whole log.
        ASSERT_TRUE(QFileInfo(working).isFile());
        from = logSize();
        // The same button is pressed twice with different answers. Cancelling the exit question
        // keeps the dialog open and sends nothing; discarding then ends it, answers K05=1 and
        // removes the working copy.
        services.exitChoice = xfExitOptionsDialog::IdCancelExit;
        click(d, D::IdExit);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(logSize(), from);
        services.exitChoice = xfExitOptionsDialog::IdDiscard;
        click(d, D::IdExit);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_EQ(matching(requests(from), QStringLiteral("PROCEED")), QStringList{QStringLiteral("PROCEED K05=1")});
}

TEST_F(AttachmentsSimTest, WhileTheEditorRunsNeitherConfirmNorCancelLeave)
{
    const QString link = QStringLiteral("/ARCH/FATT/Rev/Doc-Id(20261201.1000)-Rev(1.00).PDF");
    useRecord(1, QStringLiteral("XXXDSFLD=MODIFICA|XXXCLASSE=FA|XXXPATH=%1").arg(link),
              {{QStringLiteral("../objects") + link, QByteArrayLiteral("%PDF stored")}});
    programs.editorRuns = true;
    openDialog(1, [&](D& d) {
        d.m_brokerPauseMs = 50;
        click(d, D::IdModify);
        ASSERT_EQ(programs.opened.size(), 1);
        ASSERT_TRUE(d.IsEditorRunning());
        const int from = logSize();
        click(d, D::IdExit);
        EXPECT_FALSE(d.Ended());
        // Calls the confirmation directly after trying the button, so the refusal is checked on
        // both roads. Neither may add a request to the log.
        d.Confirm();
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(logSize(), from);
        EXPECT_TRUE(shown(boxes, QStringLiteral("Chiudere il documento prima di salvarlo.")));
        // The editor is ended before the lambda returns. A dialog that refuses to leave while its
        // editor runs could not be closed afterwards. The wait, at most five seconds, lets the
        // process state catch up with the kill.
        d.Editor()->kill();
        d.Editor()->waitForFinished(5000);
        EXPECT_FALSE(d.IsEditorRunning());
    });
}

TEST_F(AttachmentsSimTest, KeepAliveFirstAtOnceThenEvery900Seconds)
{
    openDialog(1, [&](D& d) {
        // Time is a local variable that the replaced clock reads by reference, so adding to it
        // moves the dialog's time without waiting. The first tick at 100000 sends at once. At
        // 100900 exactly 900 seconds have passed and nothing is sent; at 100901 the limit is
        // exceeded and the second request goes out.
        qint64 now = 100000;
        d.m_clock = [&now] { return now; };
        const int before = simtest::countRequests(m_log, QStringLiteral("ALIVE"));
        d.OnTimer();
        EXPECT_EQ(simtest::countRequests(m_log, QStringLiteral("ALIVE")), before + 1);
        now += 900;
        d.OnTimer();
        EXPECT_EQ(simtest::countRequests(m_log, QStringLiteral("ALIVE")), before + 1);
        now += 1;
        d.OnTimer();
        EXPECT_EQ(simtest::countRequests(m_log, QStringLiteral("ALIVE")), before + 2);
    });
}

TEST_F(AttachmentsSimTest, TextLimits)
{
    openDialog(1, [&](D& d) {
        // One character beyond the limit: of 81 typed, 80 stay, and the message appears.
        typeInto(d, D::IdDescription, QString(81, QLatin1Char('d')));
        EXPECT_EQ(edit(d, D::IdDescription)->text().size(), 80);
        EXPECT_TRUE(shown(boxes, QStringLiteral("La descrizione può essere al\n massimo di 80 caratteri.")))
            << boxes.join(QLatin1Char('|')).toStdString();
        boxes.clear();
        // Exactly 40 characters are accepted without a message. The box list was cleared first,
        // since the message about the description would otherwise still be in it.
        typeInto(d, D::IdTitle, QString(40, QLatin1Char('t')));
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(edit(d, D::IdTitle)->text().size(), 40);
        // The "u" is typed after the 40 letters already there and would be the 41st. It is
        // refused, so the text stays as it was and the limit is reported.
        typeInto(d, D::IdTitle, QStringLiteral("u"));
        EXPECT_EQ(edit(d, D::IdTitle)->text(), QString(40, QLatin1Char('t')));
        EXPECT_TRUE(shown(boxes, QStringLiteral("Il titolo può essere al\n massimo di 40 caratteri.")));
    });
}

TEST_F(AttachmentsSimTest, MaskedFieldsZeroAndFiveDigitDates)
{
    // Numbers from the host arrive without leading zeros. The date 51226 is read as 051226 and
    // shown as 05/12/26, and the time 93000 as 093000, shown as 09:30:00. A revision of 0 leaves
    // nothing in the mask but its dot.
    useRecord(1, QStringLiteral("XXXDSFLD=MODIFICA|XXXREVIS=0|DERDATEI=51226|DERORAI=93000"));
    openDialog(1, [&](D& d) {
        EXPECT_EQ(edit(d, D::IdEntryDate)->text(), QStringLiteral("05/12/26"));
        EXPECT_EQ(edit(d, D::IdEntryTime)->text(), QStringLiteral("09:30:00"));
        EXPECT_EQ(edit(d, D::IdRevision)->text(), QStringLiteral("."));
        auto* date = dynamic_cast<xfFieldModel*>(d.LinkRecord()->FindField(QStringLiteral("DERDATEI"), false));
        ASSERT_NE(date, nullptr);
        // The padding is for display. The record keeps the five digits it came with.
        EXPECT_EQ(date->GetValue().trimmed(), QStringLiteral("51226"));
        // The revision "0" is never written back.
        d.UpdateData(true);
        auto* f = dynamic_cast<xfFieldModel*>(d.LinkRecord()->FindField(QStringLiteral("XXXREVIS"), false));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetValue(), QStringLiteral("0"));
        // The control shows "." while the record holds "0". Were the control's text carried back,
        // the field would be marked as changed and the host would receive a revision the user did
        // not enter.
        EXPECT_FALSE(f->IsChanged());
    });
}

TEST_F(AttachmentsSimTest, KindsAndTheirCaptions)
{
    // The kind is matched with regard to case. "AGGIUNTA" opens an addition in other tests, while
    // this mixed spelling gives kind -1 and a caption with nothing after the colon.
    useRecord(1, QStringLiteral("XXXDSFLD=Aggiunta"));
    openDialog(1, [&](D& d) {
        EXPECT_EQ(d.Kind(), -1);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quovane400 - Gestione Allegati : "));
    });
}

} // namespace

namespace {

// Records whether the template list was offered, and answers as told.
class RecordingChooser : public xfTemplateChooser
{
public:
    int Choose(QWidget*, const QStringList& models) override
    {
        offered << models;
        return answer;
    }
    // One entry for each call, so the size tells how many times a choice was asked for and the
    // entry tells what was on offer.
    QList<QStringList> offered;
    // Index into the offered list. The starting value -1 stands for a cancelled choice.
    int answer = -1;
};

TEST_F(AttachmentsSimTest, TheRecordsClassIsMatchedOnItsFirstTwoCharacters)
{
    // An addition without a class starts on the first one, which is then
    // chosen; a class that matches none shows none.
    const struct {
        // Two characters are compared, with regard to case: "COXYZ" is cut to "CO" and selects
        // index 1, "co" matches nothing and gives index -1. An empty class on an addition falls to
        // the first entry, FA.
        const char* value;
        const char* selected; // null: none
        int index;
    } cases[] = {{"COXYZ", "CO", 1}, {"co", nullptr, -1}, {"", "FA", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        useRecord(1, QStringLiteral("XXXDSFLD=AGGIUNTA|XXXCLASSE=%1").arg(QLatin1String(c.value)));
        services.runs = 0;
        boxes.clear();
        openDialog(1, [&](D& d) {
            if (c.selected) {
                ASSERT_NE(d.SelectedClass(), nullptr);
                EXPECT_EQ(d.SelectedClass()->m_XCLSDO, QLatin1String(c.selected));
                EXPECT_EQ(combo(d)->currentIndex(), c.index);
                // What follows concerns the record whose class matched nothing, which is the one
                // case where the class is still missing.
                return;
            }
            EXPECT_EQ(d.SelectedClass(), nullptr);
            EXPECT_EQ(combo(d)->currentIndex(), c.index);
            // Every way of taking a document asks for the class first.
            typeInto(d, D::IdTitle, QStringLiteral("Titolo"));
            services.openFile = localDocument(QStringLiteral("a.pdf"));
            click(d, D::IdBrowse);
            click(d, D::IdPaste);
            d.TakeDroppedFile(services.openFile);
            // One message for each road: browse, paste and drop. The title is already filled in,
            // so the class alone is lacking. The test puts nothing on the clipboard for the paste,
            // so the question about the class comes before the clipboard's content matters.
            EXPECT_EQ(boxes.count(QStringLiteral("Specificare descrizione e classe del documento.")), 3);
            EXPECT_TRUE(d.PathToArchive().isEmpty());
        });
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(AttachmentsSimTest, AnotherElementBeforeTheRecordsFallsBackToTheClassTable)
{
    // The NOTE element stands before QVRECORDS inside QVHEAD, and that is enough for the list to
    // be passed over. Had it been read, the single class ZZ would appear in place of the demo's
    // four.
    useAttachData({{QStringLiteral("classlist.xml"),
                    QByteArrayLiteral("<QVDOC><QVHEAD><NOTE/><QVRECORDS><C><XCLSDO>ZZ</XCLSDO><XCLSDS>Zeta</XCLSDS>"
                                      "</C></QVRECORDS></QVHEAD></QVDOC>")}});
    openDialog(1, [&](D& d) {
        ASSERT_EQ(d.Classes().size(), 4u);
        EXPECT_EQ(d.Classes()[0]->m_XCLSDS, QStringLiteral("Fatture"));
        // The table road reads no signing folder.
        EXPECT_TRUE(d.Classes()[1]->m_XP3LNK.isEmpty());
        EXPECT_EQ(d.Classes()[1]->m_XBLPDF, 1);
    });
    const QStringList log = requests();
    EXPECT_EQ(matching(log, QStringLiteral("SQLI SELECT * FROM QVDEMO/QVATTCLT")).size(), 1);
}

TEST_F(AttachmentsSimTest, DataSourcesOfTheClassAreQueriedByTheirIds)
{
    // The class names two data sources, in its ninth and sixteenth id, and leaves the others
    // empty. The table has a third row, OTHER, which the class does not name and which must not be
    // loaded.
    useAttachData({{QStringLiteral("classes.txt"),
                    QByteArrayLiteral("XCLSDO=ZZ|XCLSDS=Zeta|XP1LNK=/ARCH/Z|XM1LNK=/ARCH/MODELLI/FATTURA.DOT|"
                                      "XLICD9=N9|XLICD16=N16\n")},
                   {QStringLiteral("datasources.txt"),
                    QByteArrayLiteral("XLICDF=N9|XTIPBD=S|XPAMBD=/ARCH/MODELLI/ORDINI.XML|XSUNBD=N\n"
                                      "XLICDF=N16|XTIPBD=N|XSUNBD=S\nXLICDF=OTHER|XTIPBD=N|XSUNBD=N\n")}});
    openDialog(1, [&](D& d) {
        pickClass(d, 0);
        auto* update = qobject_cast<QCheckBox*>(d.Control(D::IdUpdateSources));
        ASSERT_NE(update, nullptr);
        // The two calls of UpdateDataSources() that follow depend on this box being checked. Once
        // it is unchecked further down, the same call sends no request.
        EXPECT_TRUE(update->isChecked());
        const int from = logSize();
        d.UpdateDataSources();
        const QStringList log = requests(from);
        // Empty ids leave no trace in the condition: with only the ninth and sixteenth filled, the
        // WHERE clause has exactly two terms, in the order of the ids.
        EXPECT_EQ(matching(log, QStringLiteral("SQLI SELECT XLICDF")),
                  QStringList{QStringLiteral("SQLI SELECT XLICDF, XTIPBD, XPAMBD, XSUNBD FROM QVDEMO/QVATTDSF "
                                             "WHERE XLICDF = 'N9' OR XLICDF = 'N16'")});
        ASSERT_EQ(d.DataSources().size(), 2u);
        // The data-source program, then the XML of the source that has one
        // and the template of the one with a template.
        EXPECT_EQ(matching(log, QStringLiteral("EXECSCMD CALL PGM(QVATTDSP)")).size(), 1);
        // The first source is the N9 row, which has XSUNBD=N and a template path in XPAMBD, and it
        // receives both an XML file and a local template. The second, with XSUNBD=S and no path,
        // receives no XML.
        EXPECT_TRUE(QFileInfo(d.DataSources()[0]->m_xmlPath).isFile()) << d.DataSources()[0]->m_xmlPath.toStdString();
        EXPECT_TRUE(d.DataSources()[1]->m_xmlPath.isEmpty());
        EXPECT_TRUE(QFileInfo(d.DataSources()[0]->m_localTemplatePath).isFile());
        // No active-documents manager here.
        EXPECT_TRUE(shown(boxes, QStringLiteral("Gestore documenti attivi non installato.")));
        // A second update starts again from an empty list.
        d.UpdateDataSources();
        // Still two and not four: the sources of the first call are replaced, not added to.
        EXPECT_EQ(d.DataSources().size(), 2u);
        // Unchecked, nothing is loaded.
        const int before = logSize();
        update->setChecked(false);
        d.UpdateDataSources();
        EXPECT_EQ(logSize(), before);
    });
}

TEST_F(AttachmentsSimTest, TemplatesOfAnEightColumnTableComeFromTheShortQuery)
{
    // The templates8 file is empty, so it is its presence that makes the simulator's table the
    // narrow one. The row in templates.txt fills the first and the eighth id, the two ends of what
    // such a table can hold.
    useAttachData({{QStringLiteral("templates8"), QByteArrayLiteral("")},
                   {QStringLiteral("templates.txt"),
                    QByteArrayLiteral("XCLSDO=FA|XCLSMO=Sollecito|XM1LNK=/ARCH/MODELLI/SOLLECITO.DOT|XLICD1=CLI|XLICD8=OTTO\n")}});
    openDialog(1, [&](D& d) {
        // Taken before the class is picked, since picking it is what queries the templates.
        const int from = logSize();
        pickClass(d, 0);
        const QStringList queries = matching(requests(from), QStringLiteral("SQLI SELECT XCLSMO"));
        // The first query asks for the wide table, up to XLICDG. When that fails, a second one
        // without the later columns is sent. Both must be in the log, in this order.
        ASSERT_EQ(queries.size(), 2);
        EXPECT_TRUE(queries[0].contains(QStringLiteral("XLICDG")));
        EXPECT_FALSE(queries[1].contains(QStringLiteral("XLICD9")));
        ASSERT_NE(d.SelectedClass(), nullptr);
        ASSERT_EQ(d.SelectedClass()->m_templates.size(), 1u);
        const auto& t = *d.SelectedClass()->m_templates[0];
        EXPECT_EQ(t.m_name, QStringLiteral("Sollecito"));
        EXPECT_EQ(t.m_ids[0], QStringLiteral("CLI"));
        EXPECT_EQ(t.m_ids[7], QStringLiteral("OTTO"));
        // XLICD1 to XLICD8 fill slots 0 to 7. Slots 8 to 15 have no column in the short query and
        // must stay empty instead of holding something left over.
        for (int i = 8; i < 16; ++i)
            EXPECT_TRUE(t.m_ids[i].isEmpty()) << i;
        EXPECT_EQ(d.NoTemplateTable(), 0);
    });
}

TEST_F(AttachmentsSimTest, NewDocumentsFromTheClassModel)
{
    RecordingChooser chooser;
    xfSetTemplateChooser(&chooser);
    openDialog(1, [&](D& d) {
        typeInto(d, D::IdTitle, QStringLiteral("Lettera"));
        // Only the class's model: fetched without a choice.
        pickClass(d, 2);
        // Class 2 has a single model, so no list is shown. The chooser would answer -1, a
        // cancellation, so the opened document also shows that it was not consulted.
        int from = logSize();
        click(d, D::IdNew);
        EXPECT_TRUE(chooser.offered.isEmpty());
        EXPECT_EQ(matching(requests(from), QStringLiteral("GETIFSOBJ /ARCH/MODELLI/LETTERA.DOC")).size(), 1);
        ASSERT_EQ(programs.opened.size(), 1);
        EXPECT_TRUE(QFileInfo(programs.opened[0]).isFile());
        // The new document takes its extension from the model it was made from, here LETTERA.DOC.
        EXPECT_TRUE(d.StoredLinkPath().endsWith(QStringLiteral(".DOC"))) << d.StoredLinkPath().toStdString();
        // A model the host does not have.
        pickClass(d, 3);
        click(d, D::IdNew);
        EXPECT_TRUE(shown(boxes, QStringLiteral("Modello selezionato non disponibile.")));
        // A model and a template: the list is offered; cancelled, nothing.
        pickClass(d, 0);
        from = logSize();
        click(d, D::IdNew);
        ASSERT_EQ(chooser.offered.size(), 1);
        // The class's own model comes first and the templates follow, so an answer of 0 means the
        // class's model. The chooser still answers -1 at this point, and nothing is fetched from
        // the host.
        EXPECT_EQ(chooser.offered[0], (QStringList{QStringLiteral("/ARCH/MODELLI/FATTURA.DOT"),
                                                   QStringLiteral("/ARCH/MODELLI/SOLLECITO.DOT")}));
        EXPECT_TRUE(matching(requests(from), QStringLiteral("GETIFSOBJ /ARCH/MODELLI")).isEmpty());
        // The class model chosen: its data sources need the active-documents
        // manager, which is not here; the model is not opened, and nothing
        // waits for an editor.
        chooser.answer = 0;
        // The lists are emptied because the checks below compare them whole. They still hold the
        // message about the missing model and the letter opened earlier.
        boxes.clear();
        programs.opened.clear();
        click(d, D::IdNew);
        // The position is still the one from before the cancelled choice. That choice fetched
        // nothing, so the single request counted here belongs to the accepted one.
        EXPECT_EQ(matching(requests(from), QStringLiteral("GETIFSOBJ /ARCH/MODELLI/FATTURA.DOT")).size(), 1);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Gestore documenti attivi non installato.")});
        EXPECT_TRUE(programs.opened.isEmpty());
        EXPECT_EQ(d.Editor(), nullptr);
    });
}

TEST_F(AttachmentsSimTest, NewRevisionsAreProposedAndChecked)
{
    // From 1.05 the dialog proposes 1.06. Typing 1.05 again is refused, because the revision must
    // be greater than the host's, while 1.06 is accepted. 9.99 is the highest that fits: an empty
    // proposal means the field keeps 9.99, an empty typed value means it is left alone, and the
    // exit is refused since 9.99 is not above itself.
    const struct {
        const char* host;
        const char* proposed;
        const char* typed;
        bool accepted;
    } cases[] = {{"1.05", "1.06", "1.05", false}, {"1.05", "1.06", "1.06", true}, {"9.99", "", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.typed);
        // The apostrophe in the title is there on purpose. It travels in the path to the host's
        // programs, where it has to be doubled inside the quoted parameter.
        const QString link = QStringLiteral("/ARCH/FATT/Rev/L'ordine-Id(20261201.1000)-Rev(%1).PDF").arg(QLatin1String(c.host));
        useRecord(1,
                  QStringLiteral("XXXDSFLD=NUOVA REVISIONE|XXXCLASSE=FA|XXXTITOLO=L'ordine|XXXREVIS=%1|XXXPATH=%2")
                      .arg(QLatin1String(c.host), link),
                  {{QStringLiteral("revisions.txt"), (link + QLatin1Char('|') + QLatin1String(c.host) + '\n').toUtf8()},
                   {QStringLiteral("../objects") + link, QByteArrayLiteral("%PDF stored")}});
        services.runs = 0;
        boxes.clear();
        services.openFile = localDocument(QStringLiteral("nuova.pdf"));
        // Two positions are needed. This one includes the QVATTREV call made while the dialog
        // opens; the one taken before the exit covers what the confirmation sends.
        const int start = logSize();
        int from = 0;
        openDialog(1, [&](D& d) {
            EXPECT_EQ(d.HostRevision(), QLatin1String(c.host));
            if (*c.proposed)
                EXPECT_EQ(edit(d, D::IdRevision)->text(), QLatin1String(c.proposed));
            else
                EXPECT_EQ(edit(d, D::IdRevision)->text(), QStringLiteral("9.99"));
            if (*c.typed) {
                edit(d, D::IdRevision)->setText(QLatin1String(c.typed));
            }
            click(d, D::IdBrowse);
            from = logSize();
            services.exitChoice = xfExitOptionsDialog::IdSave;
            click(d, D::IdExit);
            EXPECT_EQ(d.Ended(), c.accepted);
        });
        const QStringList revisionCalls = matching(requests(start), QStringLiteral("EXECSCMD CALL PGM(QVATTREV)"));
        ASSERT_EQ(revisionCalls.size(), 1);
        EXPECT_TRUE(revisionCalls[0].contains(QStringLiteral("L''ordine"))) << revisionCalls[0].toStdString();
        if (c.accepted) {
            QString stored = link;
            // The new revision keeps the name and the Id(...) of the stored document, and just the
            // number in Rev(...) moves from 1.05 to 1.06.
            stored.replace(QStringLiteral("Rev(1.05)"), QStringLiteral("Rev(1.06)"));
            EXPECT_EQ(matching(requests(from), QStringLiteral("*UPLOAD")), QStringList{QStringLiteral("*UPLOAD ") + stored});
            QString quoted = stored;
            // The same path is written in two ways: as it is in the upload, and with doubled
            // apostrophes in the command, so L'ordine becomes L''ordine there.
            quoted.replace(QStringLiteral("'"), QStringLiteral("''"));
            EXPECT_EQ(matching(requests(from), QStringLiteral("EXECSCMD CALL PGM(QVATTAFT)")),
                      QStringList{QStringLiteral("EXECSCMD CALL PGM(QVATTAFT) PARM('%1')").arg(quoted)});
        } else {
            // The limit named in the message is the host's revision, not the one that was proposed
            // or typed.
            EXPECT_TRUE(shown(boxes, QStringLiteral("La revisione deve essere maggiore di %1.").arg(QLatin1String(c.host))))
                << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(matching(requests(from), QStringLiteral("*UPLOAD")).isEmpty());
        }
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(AttachmentsSimTest, ANewRevisionKeepsTheDocumentsExtension)
{
    const QString link = QStringLiteral("/ARCH/FATT/Rev/Lettera-Rev(1.00).doc");
    useRecord(1, QStringLiteral("XXXDSFLD=NUOVA REVISIONE|XXXCLASSE=FA|XXXTITOLO=Lettera|XXXREVIS=1.00|XXXPATH=%1").arg(link));
    // The stored document ends in ".doc". A ".docx" is refused although it begins the same way,
    // while ".DOC" further down is accepted, so the comparison takes the whole extension and
    // ignores case.
    services.openFile = localDocument(QStringLiteral("lettera.docx"));
    openDialog(1, [&](D& d) {
        click(d, D::IdBrowse);
        EXPECT_TRUE(shown(boxes, QStringLiteral("Il nuovo file deve avere la stessa estensione dell'originale")));
        EXPECT_TRUE(d.WorkingFile().isEmpty() || !d.WorkingFile().endsWith(QStringLiteral(".docx")));
        boxes.clear();
        services.openFile = localDocument(QStringLiteral("lettera.DOC"));
        click(d, D::IdBrowse);
        EXPECT_TRUE(boxes.isEmpty());
    });
}

TEST_F(AttachmentsSimTest, APrefilledNameWithoutExtensionIsFoundInItsFolder)
{
    const QString folder = freshFolder(QStringLiteral("prefilled"));
    writeFile(folder + QStringLiteral("/contratto.pdf"), QByteArrayLiteral("%PDF"));
    // A neighbour whose name merely begins with the one sought. The search must compare the full
    // name before the extension and settle on contratto.pdf.
    writeFile(folder + QStringLiteral("/contratto2.txt"), QByteArrayLiteral("x"));
    useRecord(1, QStringLiteral("XXXDSFLD=AGGIUNTA|XXXCLASSE=CO|XXXTITOLO=Contratto|XXXDOCPRE=%1/contratto").arg(folder));
    openDialog(1, [&](D& d) {
        EXPECT_EQ(d.PathToArchive().toStdString(), (folder + QStringLiteral("/contratto.pdf")).toStdString());
        ASSERT_NE(d.SelectedClass(), nullptr);
        EXPECT_EQ(d.SelectedClass()->m_XCLSDO, QStringLiteral("CO"));
        // Nothing was clicked: the document named by the record is already taken into a working
        // file when the dialog opens.
        EXPECT_TRUE(QFileInfo(d.WorkingFile()).isFile());
        EXPECT_FALSE(shown(boxes, QStringLiteral("File non trovato.")));
    });
}

} // namespace

namespace {

// The converter: a ".doc" is converted before it opens; its markers are
// files, removed afterwards, and an error marker stops the open.
TEST_F(AttachmentsSimTest, TheConvertersErrorMarkerStopsTheOpen)
{
    const struct {
        const char* marker; // the option naming the marker the converter writes
        bool opened;
    } cases[] = {{"/R", true}, {"/E", false}};
    const QString link = QStringLiteral("/ARCH/FATT/Rev/Lettera-Id(20261201.1000)-Rev(1.00).DOC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        const QString converter = QDir(freshFolder(QStringLiteral("converter"))).filePath(QStringLiteral("convert.sh"));
        // A small shell script plays the converter. It goes through its arguments, and for one
        // that begins with the marker option it strips the option and creates an empty file at the
        // path that remains: with "/R", the argument "/R/tmp/x" creates /tmp/x. QString::arg()
        // fills in both places where %1 occurs.
        writeFile(converter, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in %1*) : > \"${a#%1}\";; esac; done\n")
                                 .arg(QLatin1String(c.marker))
                                 .toUtf8());
        // The script is started as a program, so its owner needs the right to execute it.
        QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Entry 9 of the component tables is the converter. Both the found flag and the path are
        // set before the dialog opens, and the flag is taken back at the end of the round.
        m_env->m_componentFound[9] = 1;
        m_env->m_componentPaths[9] = converter;
        useRecord(1, QStringLiteral("XXXDSFLD=MODIFICA|XXXCLASSE=FA|XXXREVIS=1.00|XXXPATH=%1").arg(link),
                  {{QStringLiteral("../objects") + link, QByteArrayLiteral("doc")}});
        services.runs = 0;
        programs.opened.clear();
        boxes.clear();
        openDialog(1, [&](D& d) {
            d.m_programWaitMs = 5000;
            click(d, D::IdModify);
            EXPECT_EQ(!programs.opened.isEmpty(), c.opened);
            // A document that is not opened says why.
            EXPECT_EQ(boxes.filter(QStringLiteral("Impossibile convertire il documento Lettera-Id(")).size(),
                      c.opened ? 0 : 1)
                << boxes.join(QLatin1Char('|')).toStdString();
            // The markers lie beside the working file under names beginning with "@HL". Hidden
            // entries are included in the listing, so a marker that was merely hidden and not
            // removed would still be found, after a success as after an error.
            const QDir folder(QFileInfo(d.WorkingFile()).absolutePath());
            EXPECT_TRUE(folder.entryList({QStringLiteral("@HL*")}, QDir::AllEntries | QDir::Hidden).isEmpty())
                << folder.entryList().join(QLatin1Char(' ')).toStdString();
        });
        m_env->m_componentFound[9] = 0;
        viewport.reset();
        host.reset();
        job.reset();
    }
}

} // namespace

namespace {

// The clipboard's file (a local file of its URI list), Save As into the
// documents folder, and Send To through the mail agent.
TEST_F(AttachmentsSimTest, PasteSaveAsAndSendTo)
{
    const QString document = localDocument(QStringLiteral("incollato.pdf"));
    openDialog(1, [&](D& d) {
        pickClass(d, 0);
        typeInto(d, D::IdTitle, QStringLiteral("Incollato"));
        // The clipboard takes ownership of this object in setMimeData(), so it must not be deleted
        // here.
        auto* data = new QMimeData;
        // The remote address comes first and has to be passed over. The local file behind it is
        // the one taken.
        data->setUrls({QUrl(QStringLiteral("https://example.com/remote.pdf")), QUrl::fromLocalFile(document)});
        QApplication::clipboard()->setMimeData(data);
        click(d, D::IdPaste);
        EXPECT_EQ(d.PathToArchive(), document);
        EXPECT_TRUE(QFileInfo(d.WorkingFile()).isFile());

        services.saveFile = QDir(freshFolder(QStringLiteral("saved"))).filePath(QStringLiteral("copia.pdf"));
        click(d, D::IdSaveAs);
        // The proposal starts in the user's documents folder, while the copy goes to the path that
        // services answers with. The next check compares the two files byte by byte.
        EXPECT_TRUE(services.suggestedSave.startsWith(
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)))
            << services.suggestedSave.toStdString();
        EXPECT_EQ(readFile(services.saveFile), readFile(document));

        click(d, D::IdSendTo);
        ASSERT_EQ(programs.mailed.size(), 1);
        // The mail agent is handed a file that contains the working file's path, not the document
        // itself.
        EXPECT_EQ(QString::fromUtf8(readFile(programs.mailed[0])), d.WorkingFile());
    });
}

} // namespace

namespace {

// A signed document added to a class with a folder of signed copies: the
// document under its ".pdf.p7m" name, and its copy in that folder.
TEST_F(AttachmentsSimTest, ASignedAdditionIsCopiedToTheClassesSignedFolder)
{
    // Both parts of ".pdf.p7m" count as the extension. They are stored in small letters, unlike
    // the plain "pdf" that becomes "PDF" in the first addition above.
    services.openFile = localDocument(QStringLiteral("contratto.pdf.p7m"), QByteArrayLiteral("signed"));
    int from = 0;
    QString stored;
    openDialog(1, [&](D& d) {
        pickClass(d, 1);
        typeInto(d, D::IdTitle, QStringLiteral("Contratto"));
        click(d, D::IdBrowse);
        from = logSize();
        services.exitChoice = xfExitOptionsDialog::IdSave;
        click(d, D::IdExit);
        EXPECT_TRUE(d.Ended());
        stored = d.StoredLinkPath();
    });
    EXPECT_TRUE(stored.startsWith(QStringLiteral("/ARCH/CONTR/Rev/Contratto-Id("))) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(QStringLiteral("-Rev(1.00).pdf.p7m"))) << stored.toStdString();
    // The document goes up first and its copy second, under the same file name in the other
    // folder.
    EXPECT_EQ(matching(requests(from), QStringLiteral("*UPLOAD")),
              (QStringList{QStringLiteral("*UPLOAD ") + stored,
                           QStringLiteral("*UPLOAD /ARCH/FIRMATI/") + QFileInfo(stored).fileName()}));
}

TEST_F(AttachmentsSimTest, SigningAsksThePinSignsWithTheCertificateOfTheIfsAndStoresTheSignedCopy)
{
#ifndef QV_SIGNER_PATH
    GTEST_SKIP() << "qv-signer is not built";
#else
    // The test makes its own certificates, with a signer and the authority that vouches for it, so
    // the signature can be verified afterwards by a separate program.
    TestCertificates certs;
    ASSERT_TRUE(certs.make()) << certs.error.toStdString();
    useAttachData({});
    // The signer's certificate on the gateway's IFS, as the session
    // configuration names it; the signer where the component lookup finds it.
    ASSERT_TRUE(QDir().mkpath(m_simData + QStringLiteral("/ifs/QVPUBLIC")));
    ASSERT_TRUE(QFile::copy(certs.pkcs12(), m_simData + QStringLiteral("/ifs/QVPUBLIC/signer.p12")));
    const QFileInfo program(QStringLiteral(QV_SIGNER_PATH));
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("ZSIGNER"), program.absolutePath(), program.fileName()));
    // The configuration is reached by reference and outlives this test, so a copy is kept and put
    // back after openDialog. An ASSERT in the test's body between the two would skip the
    // restoring; the checks there are EXPECTs for that reason to hold.
    const xfSessionConfig saved = xfCurrentSessionConfig();
    xfCurrentSessionConfig().QVMEFI = QStringLiteral("F");
    xfCurrentSessionConfig().QVPPFX = QStringLiteral("/QVPUBLIC/signer.p12");
    QDir().mkpath(m_env->GetRootCADirectory());
    QFile::copy(certs.ca(), m_env->GetRootCADirectory() + QStringLiteral("/ca.pem"));
    // Tracing is switched on because the last checks read the trace file.
    m_env->m_TraceEnabled = 1;

    services.openFile = localDocument(QStringLiteral("contratto firmato.doc"), QByteArrayLiteral("Contratto di fornitura\n"));
    int from = 0;
    QString stored;
    QString signedCopy;
    QByteArray signedBytes;
    openDialog(1, [&](D& d) {
        // Signing is not available until a class has been picked. Class 1, the one used here,
        // makes it so.
        EXPECT_FALSE(d.Control(D::IdSign)->isEnabled());
        pickClass(d, 1);
        EXPECT_TRUE(d.Control(D::IdSign)->isEnabled());
        typeInto(d, D::IdTitle, QStringLiteral("Contratto"));
        click(d, D::IdBrowse);
        from = logSize();

        // Esc in the PIN dialog: nothing runs.
        click(d, D::IdSign);
        EXPECT_EQ(services.pinAsked, 1);
        EXPECT_TRUE(boxes.isEmpty());
        // A wrong PIN: the signer's own code.
        services.pin = QStringLiteral("wrong");
        click(d, D::IdSign);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Error Signing File. Code -3")});
        // A failed signing leaves no copy behind, so a later exit would have nothing signed to
        // store.
        EXPECT_TRUE(d.SignedCopy().isEmpty());
        boxes.clear();
        services.pin = QLatin1String(TestCertificates::kPin);
        click(d, D::IdSign);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("File Successfully Signed")});
        EXPECT_TRUE(d.isEnabled());
        signedCopy = d.SignedCopy();
        // The bytes are read while the dialog still holds the file. The verification below works
        // on them and does not depend on what the exit does with the working files.
        signedBytes = readFile(signedCopy);
        // The copy is named after the document signed. (The stored name
        // carries the minute it is made in: the exit below may make it in
        // the next one, so the copy is not compared with that.)
        EXPECT_EQ(QFileInfo(signedCopy).fileName(), QFileInfo(d.WorkingFile()).fileName() + QStringLiteral(".p7m"));
        services.exitChoice = xfExitOptionsDialog::IdSave;
        click(d, D::IdExit);
        EXPECT_TRUE(d.Ended());
        stored = d.StoredLinkPath();
    });
    xfCurrentSessionConfig() = saved;
    // The copy is the document signed with the certificate of the IFS.
    const QString copy = QDir(freshFolder(QStringLiteral("check"))).filePath(QStringLiteral("copy.p7m"));
    writeFile(copy, signedBytes);
    const QString content = copy + QStringLiteral(".txt");
    QString error;
    // Verifies the copy against the test's own authority and extracts what was signed. The
    // comparison that follows shows that it is the very document chosen, not just a valid
    // signature over something.
    EXPECT_TRUE(openssl({"cms", "-verify", "-inform", "DER", "-in", copy, "-CAfile", certs.ca(), "-out", content}, &error))
        << error.toStdString();
    EXPECT_EQ(readFile(content), QByteArrayLiteral("Contratto di fornitura\n"));
    const QStringList log = requests(from);
    // Three clicks on the button but two fetches of the certificate: the wrong PIN and the right
    // one. The cancelled PIN dialog must not have fetched it.
    EXPECT_EQ(matching(log, QStringLiteral("GETIFSOBJ /QVPUBLIC")).size(), 2) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(matching(log, QStringLiteral("*UPLOAD")),
              (QStringList{QStringLiteral("*UPLOAD ") + stored,
                           QStringLiteral("*UPLOAD /ARCH/FIRMATI/") + QFileInfo(stored).fileName() + QStringLiteral(".p7m")}));
    // The PIN reached no trace.
    const QByteArray trace = readFile(xfTraceFilePath(QDateTime::currentDateTime()));
    // This line shows that the signing did reach the trace. Without it, the absence of the PIN
    // would also hold for an empty file or for none.
    EXPECT_TRUE(trace.contains("xfAttachmentsDialog::ResultFile"));
    EXPECT_FALSE(trace.contains(TestCertificates::kPin));
#endif
}

} // namespace

namespace {

using D = xfAttachmentsDialog;

// A way out that never reached the host leaves the dialog where it was with
// one message; the screen that opened it is not processed again, so the
// dialog does not open itself and nothing is sent again on its own.
TEST_F(AttachmentsSimTest, AnExitTheHostNeverSawLeavesTheDialogOpenWithOneMessage)
{
    const QString link = QStringLiteral("/ARCH/X/Rev/Doc-Rev(1.00).PDF");
    const struct {
        const char* name;
        const char* record; // empty: the demo's addition
        int choice;
        bool stopGateway;
    } cases[] = {
        {"gateway stopped, discard", "", xfExitOptionsDialog::IdDiscard, true},
        {"PROCEED answered 500, discard", "", xfExitOptionsDialog::IdDiscard, false},
        {"PROCEED answered 500, delete", "ANNULLAMENTO", xfExitOptionsDialog::IdSave, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.record)
            useRecord(1, QStringLiteral("XXXDSFLD=%1|XXXREVIS=1.00|XXXCLASSE=CO|XXXPATH=%2")
                             .arg(QLatin1String(c.record), link));
        services.runs = 0;
        // With the gateway stopped, no exit can reach the host, so the dialog is left open at the
        // end of the round instead of being discarded as in the other tests.
        services.leaveOpen = c.stopGateway;
        boxes.clear();
        int from = 0;
        QStringList firstBoxes;
        openDialog(1, [&](D& d) {
            from = logSize();
            // Two ways for the answer to fail: no gateway at all, or a gateway that refuses
            // exactly one PROCEED with status 500 and then works again. The second allows another
            // try within the same dialog.
            if (c.stopGateway)
                m_sim.stop();
            else
                ASSERT_TRUE(m_sim.setFault("status=500&count=1&action=PROCEED"));
            services.exitChoice = c.choice;
            click(d, D::IdExit);
            EXPECT_FALSE(d.Ended());
            EXPECT_TRUE(d.isVisible());
            // Copied before the second click, so that the single message expected below belongs to
            // the failed exit alone.
            firstBoxes = boxes;
            if (c.stopGateway)
                return;
            // The gateway answers again: the same way out now leaves.
            click(d, D::IdExit);
            EXPECT_TRUE(d.Ended());
        });
        ASSERT_EQ(firstBoxes.size(), 1) << firstBoxes.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(firstBoxes.first().isEmpty());
        // Counts how many times a dialog was run. A second run would mean that the screen behind
        // it had been processed again and had opened another.
        EXPECT_EQ(services.runs, 1);
        if (c.stopGateway) {
            EXPECT_EQ(boxes, firstBoxes);
        } else {
            const QStringList log = requests(from);
            const QString key = c.choice == xfExitOptionsDialog::IdSave ? QStringLiteral("PROCEED K01=1")
                                                                        : QStringLiteral("PROCEED K05=1");
            // The refused request and the one the host took.
            EXPECT_EQ(matching(log, QStringLiteral("PROCEED")).size(), 2) << log.join(QLatin1Char('\n')).toStdString();
            // Both PROCEED requests are in the log, but just the one the host accepted is listed
            // with its key, so the key appears once.
            EXPECT_EQ(matching(log, QStringLiteral("PROCEED K")), QStringList{key});
            if (*c.record) {
                // The deletion program ran before the refused answer. The second click sends the
                // answer again but must not run the program a second time.
                EXPECT_EQ(matching(log, QStringLiteral("EXECSCMD CALL PGM(QVATTDEL)")).size(), 1);
            }
            // The list again, with the host's word on it.
            EXPECT_EQ(root()->m_header[xfFormatModel::DisplayFileName], QStringLiteral("CUSTLIST"));
        }
        viewport.reset();
        host.reset();
        job.reset();
        // The rounds share one simulator, so it is started again for the cases that follow, after
        // the old session has been released.
        if (c.stopGateway) {
            ASSERT_TRUE(startDemoSim(*m_env, m_sim, &m_log));
        }
    }
}

} // namespace
