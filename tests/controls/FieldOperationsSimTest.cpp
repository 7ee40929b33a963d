// The fixed entries of a field's context menu on the demo customer list
// against the gateway simulator: the properties dialog, the clipboard, the
// linked file's save and mail, help, and the screen customisation whose
// rules the host merges into the next definition.
#include "bars/xfDialogRunner.h"
#include "common/UiTestForm.h"
#include "controls/xfFieldController.h"
#include "controls/xfFieldFileServices.h"
#include "controls/xfFieldProperties.h"
#include "controls/xfFieldViewport.h"
#include "controls/xfModelProperties.h"
#include "controls/xfPropertiesDlg.h"
#include "controls/xfStaticTextControl.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "foundation/xfFileHelpers.h"
#include "help/core/xfHelpEditor.h"
#include "help/xfHelpPropertiesDialog.h"
#include "help/xfHelpServices.h"
#include "model/xfAttribute.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "queries/core/xfObjectURL.h"
#include "views/DemoSimSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

namespace qv::test {
namespace {

const QString kSentinel = QStringLiteral("(clipboard before)");

// The save dialog answered by the test: the path it gives, the folder it
// was opened in and how often it opened.
class AnsweringFileServices : public xfFieldFileServices
{
public:
    QString SaveFileName(QWidget*, const QString& title, const QString& folder, const QString& name,
                         const QString& extension) override
    {
        ++asked;
        lastTitle = title;
        lastFolder = folder;
        lastName = name;
        lastExtension = extension;
        return answer;
    }
    QString answer;
    int asked = 0;
    QString lastTitle, lastFolder, lastName, lastExtension;
};

// The mail agent as a recorder: the list file it was given and its lines.
class RecordingMail : public xfOutsidePrograms
{
public:
    int StartOleObjectBroker(const xfObjectURL&, const QString&, std::unique_ptr<QProcess>&) override { return 0; }
    int StartMailAgent(const QString& listFile) override
    {
        lists << listFile;
        QFile f(listFile);
        if (f.open(QIODevice::ReadOnly))
            content = QString::fromUtf8(f.readAll());
        permissions = QFileInfo(listFile).permissions();
        return take;
    }
    QStringList lists;
    QString content;
    QFile::Permissions permissions;
    int take = 1;
};

class RecordingHelp : public xfHelpServices
{
public:
    void RunProperties(xfHelpPropertiesDialog& dialog) override
    {
        dialog.show();
        models.push_back(dialog.m_model);
        secondFormats.push_back(dialog.m_secondFormat);
        dialog.reject();
    }
    std::vector<xfBaseModel*> models;
    std::vector<xfBaseModel*> secondFormats;
};

class FieldOperationsSim : public DemoListSimTest
{
protected:
    void SetUp() override
    {
        m_data = demoDataCopy();
        m_simArguments << QStringLiteral("--data") << m_data;
        DemoListSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfInstallFieldController();
        xfSetFieldFileServices(&files);
        xfGetUIEnvironment()->SetOutsidePrograms(&mail);
        openList();
        QGuiApplication::clipboard()->setText(kSentinel);
    }
    void TearDown() override
    {
        xfSetModalDialogRunner({});
        xfSetFieldFileServices(nullptr);
        xfSetHelpServices(nullptr);
        xfSetHelpAgentSender({});
        if (xfGetUIEnvironment())
            xfGetUIEnvironment()->SetOutsidePrograms(nullptr);
        xfSetFieldControllerFactory({});
        DemoListSimTest::TearDown();
    }
    // The control of field `name` (its window is named after its format and
    // the field).
    xfFieldViewport* field(const char* name) const
    {
        for (QWidget* w : host->findChildren<QWidget*>())
            if (w->objectName().endsWith(QLatin1String(name)))
                if (auto* viewport = dynamic_cast<xfFieldViewport*>(w))
                    return viewport;
        return nullptr;
    }
    void command(xfFieldViewport* viewport, int id)
    {
        auto* controller = dynamic_cast<xfFieldController*>(viewport->GetController());
        ASSERT_NE(controller, nullptr);
        controller->OnCommand(id);
        QApplication::processEvents();
    }
    QStringList actionsSince(int from) const
    {
        QStringList out;
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        for (int i = from; i < log.size(); ++i)
            out << log[i].value(QStringLiteral("action")).toString();
        return out;
    }
    int logSize() const { return int(simtest::readRequestLog(m_log).size()); }
    // The files of the client's temporary folder named like a mail list.
    QStringList mailLists() const
    {
        return QDir(xfGetPrivateTempFolder()).entryList({QStringLiteral("@MA*")}, QDir::Files);
    }

    QString m_data;
    AnsweringFileServices files;
    RecordingMail mail;
};

// What the properties dialog showed: its pages' values, and the model's
// value and change mark before and after.
struct ShownProperties
{
    QString name, format, type, value;
    int listEntries = -1;
    QString dump;
};

ShownProperties runProperties(xfFieldViewport* viewport, const std::function<void(xfPropertiesDlg&)>& close)
{
    ShownProperties shown;
    xfSetModalDialogRunner([&](QDialog& dialog) {
        dialog.show();
        auto& d = dynamic_cast<xfPropertiesDlg&>(dialog);
        const auto text = [&](int id) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
            return edit ? edit->text() : QStringLiteral("(none)");
        };
        shown.name = text(xfFieldProperties::IdName);
        shown.format = text(xfFieldProperties::IdFormat);
        shown.type = text(xfFieldProperties::IdFieldType);
        shown.value = text(xfModelProperties::IdValue);
        if (auto* list = d.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(xfModelProperties::IdValueList)))
            shown.listEntries = list->count();
        // The pages are inside the tab window's own stack: each dumped
        // under its tab.
        shown.dump = dumpWidgetTree(&d, [](const QWidget* w) {
            QString pages;
            if (auto* tabs = qobject_cast<const QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    pages += QStringLiteral("tab \"%1\"\n").arg(tabs->tabText(i)) + dumpWidgetTree(tabs->widget(i));
            return pages;
        });
        close(d);
        return d.result();
    });
    auto* controller = dynamic_cast<xfFieldController*>(viewport->GetController());
    if (controller)
        controller->OnCommand(9041);
    xfSetModalDialogRunner({});
    return shown;
}

TEST(PropertiesFormatName, ALeadingQVIsLeftOut)
{
    const std::pair<const char*, const char*> cases[] = {
        {"QVHDR", "HDR"}, {"HDRQV", "HDRQV"}, {"QV", ""}, {"CUSTCTL", "CUSTCTL"}, {"", ""}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(xfPropertiesFormatName(QLatin1String(name)), QLatin1String(shown)) << name;
}

TEST_F(FieldOperationsSim, PropertiesOfThePositionFieldChangeNothing)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFieldViewport* position = field("QVCUSTCTLPOS");
    ASSERT_NE(position, nullptr);
    xfFieldModel* model = position->GetFieldModel();
    model->SetValue(QStringLiteral("ROSSI"), false);
    model->SetChanged(0);
    // Closed with OK, then with Escape where the keyboard is.
    const std::pair<const char*, std::function<void(xfPropertiesDlg&)>> closings[] = {
        {"OK", [](xfPropertiesDlg& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ctl1")), Qt::LeftButton); }},
        {"Escape", [](xfPropertiesDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        const ShownProperties shown = runProperties(position, close);
        // The field as the client names it: without its format's name.
        EXPECT_EQ(shown.name, QStringLiteral("POS"));
        EXPECT_EQ(shown.format, QStringLiteral("CUSTCTL"));
        EXPECT_EQ(shown.type, QStringLiteral("A"));
        EXPECT_EQ(shown.value, QStringLiteral("ROSSI"));
        EXPECT_EQ(shown.listEntries, 0);
        EXPECT_EQ(model->GetValue(), QStringLiteral("ROSSI"));
        EXPECT_FALSE(model->IsChanged());
        if (QLatin1String(name) == QLatin1String("OK"))
            EXPECT_TRUE(compareWithGolden(QStringLiteral("field_properties_demo_list"), shown.dump));
    }
    // Non-display: the dialog shows no value.
    model->SetDisplayFlag(xfBaseModel::DspND, true);
    EXPECT_EQ(runProperties(position, [](xfPropertiesDlg& d) { d.reject(); }).value, QString());
}

TEST_F(FieldOperationsSim, ClipboardTable)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFieldViewport* position = field("QVCUSTCTLPOS");
    xfFieldViewport* title = field("QVCUSTHDRTITLE");
    ASSERT_NE(position, nullptr);
    ASSERT_NE(title, nullptr);
    auto* line = dynamic_cast<QLineEdit*>(position);
    ASSERT_NE(line, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Copy.
    struct Copy { const char* name; QString typed; bool nonDisplay; QString expected; };
    const Copy copies[] = {
        {"empty text", QString(), false, kSentinel},
        {"typed text, trimmed", QStringLiteral("  VERDI "), false, QStringLiteral("VERDI")},
        {"non-display", QStringLiteral("SEGRETO"), true, kSentinel},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.name);
        clipboard->setText(kSentinel);
        line->setText(c.typed);
        position->GetFieldModel()->SetDisplayFlag(xfBaseModel::DspND, c.nonDisplay);
        command(position, 9042);
        EXPECT_EQ(clipboard->text(), c.expected);
    }
    position->GetFieldModel()->SetDisplayFlag(xfBaseModel::DspND, false);

    // Paste into an edit: the selection is replaced and the whole text
    // stored, marked changed.
    line->setText(QStringLiteral("ABCDEF"));
    line->setSelection(2, 2);
    clipboard->setText(QStringLiteral("xy"));
    position->GetFieldModel()->SetChanged(0);
    command(position, 9043);
    EXPECT_EQ(line->text(), QStringLiteral("ABxyEF"));
    EXPECT_EQ(position->GetFieldModel()->GetValue().trimmed(), QStringLiteral("ABxyEF"));
    EXPECT_TRUE(position->GetFieldModel()->IsChanged());

    // Paste into a static text: only the model learns it.
    const QString shownBefore = title->GetSelfWidget() ? title->GetSelfWidget()->property("text").toString() : QString();
    clipboard->setText(QStringLiteral("Nuovo titolo"));
    title->GetFieldModel()->SetChanged(0);
    command(title, 9043);
    EXPECT_EQ(title->GetFieldModel()->GetValue().trimmed(), QStringLiteral("Nuovo titolo"));
    EXPECT_TRUE(title->GetFieldModel()->IsChanged());
    if (title->GetSelfWidget())
        EXPECT_EQ(title->GetSelfWidget()->property("text").toString(), shownBefore);

    // A text longer than the clipboard limit is cut.
    clipboard->setText(QString(5000, QLatin1Char('x')));
    command(title, 9043);
    EXPECT_EQ(title->GetFieldModel()->GetValue().size(), 4097);
}

TEST_F(FieldOperationsSim, SaveAsFetchesTheLinkedFileAndAsksBeforeReplacing)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFieldViewport* position = field("QVCUSTCTLPOS");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetLinkText(), QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF"));
    const QByteArray original = readFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF"));
    ASSERT_FALSE(original.isEmpty());
    const QString folder = freshFolder(QStringLiteral("saved"));
    files.answer = folder + QStringLiteral("/manuale.pdf");

    const int from = logSize();
    command(position, 9046);
    EXPECT_EQ(files.asked, 1);
    EXPECT_EQ(files.lastName, QStringLiteral("MANUALE.PDF"));
    EXPECT_EQ(files.lastExtension, QStringLiteral("PDF"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(files.lastFolder, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    EXPECT_EQ(readFile(files.answer), original);
    EXPECT_TRUE(actionsSince(from).contains(QStringLiteral("GETIFSOBJ"))) << actionsSince(from).join(u' ').toStdString();
    // The fetched copy is gone; the IFS's own file stays.
    QString cached;
    xfObjectURL(QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF"), QStringLiteral("QVDEMO")).GetCachePath(
        QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF"), cached);
    EXPECT_FALSE(QFileInfo::exists(cached)) << cached.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_data + QStringLiteral("/ifs/QUOVANE400/OBJECTS/MANUALE.PDF")));

    // Onto an existing file: 57383 decides; Cancel leaves the file.
    writeFile(files.answer, "kept");
    struct Case { const char* name; int answer; QByteArray expected; };
    const Case cases[] = {{"Cancel", xfIdCancel, "kept"}, {"OK", xfIdOk, original}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        xfSetMessageBoxAnswerer([&](const QString& text, int) { asked << text; return c.answer; });
        command(position, 9046);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Il file esiste già: sovrascriverlo?")});
        EXPECT_EQ(readFile(files.answer), c.expected);
    }
}

TEST_F(FieldOperationsSim, LinksOfAnotherKindSaveAndSendNothing)
{
    ASSERT_FALSE(HasFatalFailure());
    // The title has no link attribute: its value is its link.
    xfFieldViewport* title = field("QVCUSTHDRTITLE");
    ASSERT_NE(title, nullptr);
    title->GetFieldModel()->SetValue(QStringLiteral("C:\\dati\\manuale.pdf"), false);
    files.answer = freshFolder(QStringLiteral("saved")) + QStringLiteral("/x.pdf");
    const QStringList before = mailLists();
    command(title, 9046);
    command(title, 9049);
    EXPECT_EQ(files.asked, 0);
    EXPECT_FALSE(QFileInfo::exists(files.answer));
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Impossibile salvare il file: link non valido."),
                                  QStringLiteral("Impossibile spedire il file: link non valido.")}));
    EXPECT_TRUE(mail.lists.isEmpty());
    EXPECT_EQ(mailLists(), before);
}

TEST_F(FieldOperationsSim, SendByMailHandsAPrivateListToTheMailAgent)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFieldViewport* position = field("QVCUSTCTLPOS");
    ASSERT_NE(position, nullptr);
    const QStringList before = mailLists();
    // The agent takes the list: it stays for the agent.
    command(position, 9049);
    ASSERT_EQ(mail.lists.size(), 1);
    EXPECT_TRUE(QFileInfo(mail.lists[0]).fileName().startsWith(QStringLiteral("@MA")));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(mail.permissions & others, QFile::Permissions());
    EXPECT_TRUE(mail.permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(mail.content.endsWith(QStringLiteral("MANUALE.PDF\n"))) << mail.content.toStdString();
    QFile::remove(mail.lists[0]);
    // The agent does not take it: it is removed.
    mail.take = 0;
    command(position, 9049);
    EXPECT_EQ(mail.lists.size(), 2);
    EXPECT_EQ(mailLists(), before);
}

TEST_F(FieldOperationsSim, HelpOpensGestioneHelpOrSendsTheHelpFile)
{
    ASSERT_FALSE(HasFatalFailure());
    xfFieldViewport* position = field("QVCUSTCTLPOS");
    ASSERT_NE(position, nullptr);
    RecordingHelp help;
    xfSetHelpServices(&help);
    QStringList sent;
    xfSetHelpAgentSender([&sent](const QString& file) {
        sent << file;
        return 1;
    });
    command(position, 9207);
    ASSERT_EQ(help.models.size(), 1u);
    EXPECT_EQ(help.models[0], position->GetFieldModel());
    // The field's own pages: no format stands in for it.
    EXPECT_EQ(help.secondFormats[0], nullptr);
    QString expected;
    ASSERT_TRUE(position->GetFieldModel()->WriteHelpCommandFile(expected));
    command(position, 9211);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(readFile(sent[0]), readFile(expected));
}

TEST_F(FieldOperationsSim, ScreenCustomisationWritesItsRuleAndTheHostRedraws)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        int id;
        const char* field;
        int writes; // QVWRTATR requests
        bool program;
    };
    // Each on a field of its own: a field the host redraws as a title, an
    // option, a command or not at all has no control of its own any more.
    const Case cases[] = {{9248, "CITY", 2, true},
                          {9247, "TITLE", 1, true},
                          {9249, "SYSDATE", 1, true},
                          {9243, "POS", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each on the list as it comes now (the host redrew it).
        viewport.reset();
        host.reset();
        job.reset();
        openList();
        xfFieldViewport* position = field(c.field);
        ASSERT_NE(position, nullptr);
        const int from = logSize();
        command(position, c.id);
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        QStringList order;
        bool ran = false;
        for (int i = from; i < log.size(); ++i) {
            order << log[i].value(QStringLiteral("action")).toString();
            ran = ran || log[i].value(QStringLiteral("object")).toString().contains(QStringLiteral("QVRUNFMTRP"));
        }
        const std::string seen = order.join(u' ').toStdString();
        EXPECT_EQ(order.count(QStringLiteral("QVWRTATR")), c.writes) << seen;
        EXPECT_LT(order.lastIndexOf(QStringLiteral("QVWRTATR")), order.indexOf(QStringLiteral("UPDDSPD"))) << seen;
        EXPECT_EQ(ran, c.program) << seen;
        // Enter goes to the host after the writes, so that it redraws.
        EXPECT_GT(order.lastIndexOf(QStringLiteral("PROCEED")), order.indexOf(QStringLiteral("UPDDSPD"))) << seen;
    }
    // The next screen's definition carries the title rule: "Posiziona a"
    // is drawn as a title, no longer as a control.
    viewport.reset();
    host.reset();
    job.reset();
    openList();
    EXPECT_EQ(field("QVCUSTCTLPOS"), nullptr);
}

} // namespace
} // namespace qv::test
