/*
 * Shows the client's settings on tabbed pages and stores them when the user confirms. Each page
 * holds a record that is read from the profile, from "userstyles.xml" or from both; Build creates
 * the controls from the record. On OK the dialog calls Take, which copies the controls back into
 * the record, and then the record's Save. Build must come before Take, because Take finds controls
 * by the object names, or uses the pointers, that Build set. Until OK the edits stay in the window
 * and nothing is written.
 */
#include "environment/ui/xfConfigurationDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace {

using namespace xfSettings;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns the widget with its own type, so a control can be created, named and kept in one
// expression. The Take methods find controls by this name: id 7025 becomes "ctl7025".
template <typename T>
T* named(T* widget, int controlId)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(controlId));
    return widget;
}

// Plain text keeps a resource string with angle brackets from being shown as markup. A controlId
// of 0 leaves the label without an object name.
QLabel* label(int controlId, int stringId, const char* def)
{
    auto* l = new QLabel(xfLoadResourceString(stringId, def));
    l->setTextFormat(Qt::PlainText);
    if (controlId)
        named(l, controlId);
    return l;
}

// The order matters to selectByPrefix, which takes the first match. The advanced page and the
// fonts page share this list.
const QStringList& fontSizes()
{
    static const QStringList sizes = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("10"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16")};
    return sizes;
}

// The list's own prefix search: the first item that begins with the value
// in decimal; none when no item does.
void selectByPrefix(QComboBox* box, int value)
{
    // For 12 the item "12" is chosen; 1 gives "10", the first item beginning with 1; 9 matches
    // nothing and leaves the box without a selection.
    const QString prefix = QString::number(value);
    // Filling an empty combo box selects its first item, so without this reset an unmatched value
    // would show as "7".
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(prefix)) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// The values of "userstyles.xml": every XFSTYLE of the first top-level
// XFSTYLES in document order, a later value winning.
void readStyles(const QString& path, const std::function<void(const QString&, int)>& value)
{
    QFile file(path);
    // An empty path fails to open as well, so callers may pass one: the callback is then never
    // called and their values stay as they were.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("XFSTYLES"))
        return;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("XFSTYLE")) {
            // Skipping the whole element is needed: otherwise the next read would step into its
            // children instead of moving on to its sibling.
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // Reads up to the matching end tag, so the loop goes on with the next sibling; nested
            // elements are skipped instead of raising a parse error.
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            bool ok = false;
            const int number = text.toInt(&ok);
            // Text that is not a whole number is passed over: "12" reaches the callback, "12px"
            // does not, and the earlier value stands.
            if (ok)
                value(name, number);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Records

void xfGenericParms::Load()
{
    // Slots count from 0 and profile keys from 1. Without stored values slot 2 reads key number 3
    // and becomes "Ditta 3" with number 3.
    for (int i = 0; i < 9; ++i) {
        m_names[size_t(i)] = xfGetProfileString(S(kSectionUser), QString::fromLatin1(kCompanyNameFmt).arg(i + 1),
                                                QStringLiteral("Ditta %1").arg(i + 1));
        m_numbers[size_t(i)] =
            xfGetProfileInt(S(kSectionUser), QString::fromLatin1(kCompanyNumberFmt).arg(i + 1), i + 1);
    }
}

// Writes all nine slots under the keys Load reads, so defaults that were merely shown become
// stored values after the first OK.
void xfGenericParms::Save() const
{
    for (int i = 0; i < 9; ++i) {
        xfWriteProfileString(S(kSectionUser), QString::fromLatin1(kCompanyNameFmt).arg(i + 1), m_names[size_t(i)]);
        xfWriteProfileInt(S(kSectionUser), QString::fromLatin1(kCompanyNumberFmt).arg(i + 1), m_numbers[size_t(i)]);
    }
}

// Host and job name come from the profile, but the user is the one the environment holds now.
// Without an environment m_user keeps its initial value.
xfConnectionParms::xfConnectionParms()
{
    m_host = xfGetProfileString(S(kSectionClientServer), S(kHostname), QString());
    m_jobName = xfGetProfileString(S(kSectionClientServer), S(kJobname), QStringLiteral("QV"));
    if (xf400EnvironmentControl* env = xfGetEnvironment())
        m_user = env->GetUser();
}

void xfConnectionParms::Save() const
{
    xfWriteProfileString(S(kSectionClientServer), S(kHostname), m_host);
    xfWriteProfileString(S(kSectionClientServer), S(kJobname), m_jobName);
    xfWriteProfileString(S(kSectionClientServer), S(kUsername), m_user);
}

// Twenty slots under keys numbered 1 to 20; a missing entry reads as empty, and Save writes empty
// ones back too.
xfIpParms::xfIpParms()
{
    for (int i = 0; i < 20; ++i)
        m_hosts[size_t(i)] = xfGetProfileString(S(kSectionUser), QString::fromLatin1(kHostFmt).arg(i + 1), QString());
}

void xfIpParms::Save() const
{
    for (int i = 0; i < 20; ++i)
        xfWriteProfileString(S(kSectionUser), QString::fromLatin1(kHostFmt).arg(i + 1), m_hosts[size_t(i)]);
}

// An empty result means there is no user folder to work in. The constructor and Save then leave
// the styles file out and handle the profile values alone.
QString xfAdvancedParms::StylesFilePath()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString folder = env ? env->GetUserXmlDirectory() : QString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("userstyles.xml"));
}

xfAdvancedParms::xfAdvancedParms()
{
    const QString styles = StylesFilePath();
    if (!styles.isEmpty()) {
        // Values the file does not hold keep their initial setting, and other element names, such
        // as those the fonts record reads, are ignored.
        readStyles(styles, [this](const QString& name, int value) {
            if (name == QLatin1String("SUBFILEMINFONT"))
                m_minGridFont = value;
            else if (name == QLatin1String("FONTDIM"))
                m_fontSize = value;
            else if (name == QLatin1String("SUBFILEOPT"))
                m_gridOptimisation = value;
        });
    }
    m_rzAttribute = xfGetProfileBool(S(kSectionUser), S(kRZAttribute), false);
    m_saveLastUser = xfGetProfileBool(S(kSectionApplications), S(kSaveLastUser), true);
    m_disableCmdSrvTimer = xfGetProfileBool(S(kSectionUser), S(kDisableCmdSrvTimer), false);
    m_optimizeGridWidth = xfGetProfileBool(S(kSectionUser), S(kOptimizeGridWidth), false);
    m_playSound = xfGetProfileBool(S(kSectionUser), S(kPlaySound), false);
    m_disableSelMulti = xfGetProfileBool(S(kSectionUser), S(kDisableSelMulti), false);
    // Kept as text because the page shows and edits them that way; Save turns them back into
    // numbers.
    m_beepFrequency = QString::number(xfGetProfileInt(S(kSectionUser), S(kBeepFrequency), 2000));
    m_beepDuration = QString::number(xfGetProfileInt(S(kSectionUser), S(kBeepDuration), 1000));
    m_blockMenu = xfGetProfileBool(S(kSectionUser), S(kBlockMenu), false);
    // The system sound has no key of its own: it is on when both values are -1. A frequency of -1
    // with a duration of 1000 leaves it off.
    m_systemSound = m_beepFrequency == QLatin1String("-1") && m_beepDuration == QLatin1String("-1");
}

void xfAdvancedParms::Save() const
{
    // A new styles document replaces the file whole; a file that cannot be
    // written leaves the old one as it was.
    const QString path = StylesFilePath();
    if (!path.isEmpty()) {
        // QSaveFile does not create missing folders, so the path must exist before the file is
        // opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The text goes into a temporary file that takes the place of the old one in commit;
        // without a successful commit it is discarded.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // Access is limited to the owner before the first value is written, and set again on
            // the final path once the file is in place.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QXmlStreamWriter xml(&file);
            xml.setAutoFormatting(true);
            xml.writeStartDocument();
            xml.writeStartElement(QStringLiteral("XFSTYLES"));
            xml.writeStartElement(QStringLiteral("XFSTYLE"));
            xml.writeTextElement(QStringLiteral("FONTDIM"), QString::number(m_fontSize));
            xml.writeTextElement(QStringLiteral("SUBFILEOPT"), QString::number(m_gridOptimisation));
            xml.writeTextElement(QStringLiteral("SUBFILEMINFONT"), QString::number(m_minGridFont));
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndDocument();
            if (file.commit())
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    xfWriteProfileBool(S(kSectionUser), S(kRZAttribute), m_rzAttribute);
    xfWriteProfileBool(S(kSectionApplications), S(kSaveLastUser), m_saveLastUser);
    xfWriteProfileBool(S(kSectionUser), S(kDisableCmdSrvTimer), m_disableCmdSrvTimer);
    xfWriteProfileBool(S(kSectionUser), S(kOptimizeGridWidth), m_optimizeGridWidth);
    xfWriteProfileBool(S(kSectionUser), S(kPlaySound), m_playSound);
    xfWriteProfileBool(S(kSectionUser), S(kDisableSelMulti), m_disableSelMulti);
    // With the system sound on, -1 is stored for both whatever the edits hold, because that pair
    // is how the constructor recognises it. So 2000 and 1000 are replaced by -1 and -1.
    const QString frequency = m_systemSound ? QStringLiteral("-1") : m_beepFrequency;
    const QString duration = m_systemSound ? QStringLiteral("-1") : m_beepDuration;
    xfWriteProfileInt(S(kSectionUser), S(kBeepFrequency), int(xfTextToLong(frequency)));
    xfWriteProfileInt(S(kSectionUser), S(kBeepDuration), int(xfTextToLong(duration)));
    xfWriteProfileBool(S(kSectionUser), S(kBlockMenu), m_blockMenu);
}

// Without an environment there is no styles folder to ask for, and the record keeps its initial
// values.
xfFontsParms::xfFontsParms()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return;
    readStyles(xfAdvancedParms::StylesFilePath(), [this](const QString& name, int value) {
        for (int i = 0; i < 4; ++i) {
            // The file counts from 1 and the arrays from 0: "VIDEODIM3" fills m_widths[2] and
            // "VIDEOFONT3" fills m_fonts[2].
            if (name == QStringLiteral("VIDEODIM%1").arg(i + 1))
                m_widths[size_t(i)] = value;
            else if (name == QStringLiteral("VIDEOFONT%1").arg(i + 1))
                m_fonts[size_t(i)] = value;
        }
    });
}

// ---------------------------------------------------------------------------
// Page "Generale"

namespace {
// The position in each table is the slot number, so entry i of both company tables describes the
// same company. The ids are not consecutive; keep the order, as Build and Take both index by it.
constexpr int kCompanyNameIds[9] = {7103, 7104, 7105, 7106, 7107, 7108, 7109, 7111, 7112};
constexpr int kCompanyNumberIds[9] = {7070, 7071, 7072, 7113, 7116, 7117, 7119, 7121, 7123};
// The first ten ids serve the left column and the last ten the right one. Entry 9 is 7115, outside
// the run before it, so the ids cannot be computed from the index.
constexpr int kHostIds[20] = {7223,  7224,  7225,  7226,  7227,  7228,  7229,  7230,  7231,  7115,
                              58255, 58256, 58257, 58258, 58259, 58260, 58261, 58262, 58263, 58264};
} // namespace

xfGenericParmsDlg::xfGenericParmsDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page2204"));
}

void xfGenericParmsDlg::Build()
{
    // The record is read here and not in the constructor, so a client that never shows this page
    // never loads the companies; accept then does not save them either.
    m_parms.Load();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Nome")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Numero")), 0, 2);
    for (int i = 0; i < 9; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Ditta %1").arg(i + 1)), i + 1, 0);
        auto* name = named(new QLineEdit(m_parms.m_names[size_t(i)]), kCompanyNameIds[i]);
        auto* number = named(new QLineEdit(QString::number(m_parms.m_numbers[size_t(i)])), kCompanyNumberIds[i]);
        // The validator belongs to its edit and is freed with it. It admits whole numbers,
        // negative ones included.
        number->setValidator(new QIntValidator(number));
        grid->addWidget(name, i + 1, 1);
        grid->addWidget(number, i + 1, 2);
    }
    // Row 10 lies below the nine company rows and takes the spare height, which keeps them
    // together at the top.
    grid->setRowStretch(10, 1);
}

// A control that is not found leaves its slot as loaded.
void xfGenericParmsDlg::Take()
{
    for (int i = 0; i < 9; ++i) {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kCompanyNameIds[i])))
            m_parms.m_names[size_t(i)] = name->text();
        // toInt gives 0 for text that is no number, such as an emptied edit, so clearing the field
        // stores 0.
        if (auto* number = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kCompanyNumberIds[i])))
            m_parms.m_numbers[size_t(i)] = number->text().toInt();
    }
}

// ---------------------------------------------------------------------------
// Page "Connessione"

xfConnectionParmsDlg::xfConnectionParmsDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page2069"));
}

void xfConnectionParmsDlg::Build()
{
    auto* grid = new QGridLayout(this);
    auto* user = named(new QLineEdit(m_parms.m_user), 7025);
    auto* host = named(new QLineEdit(m_parms.m_host), 7021);
    // The port travels inside the host name ("host:port"): the edit stores
    // nothing.
    auto* port = named(new QLineEdit(), 7102);
    // Kept as a member because the change handler and Take both use it.
    m_jobEdit = named(new QLineEdit(m_parms.m_jobName), 7042);
    grid->addWidget(label(0, 58005, "Utente"), 0, 0);
    grid->addWidget(user, 0, 1);
    grid->addWidget(label(0, 58004, "Nome Host"), 1, 0);
    grid->addWidget(host, 1, 1);
    grid->addWidget(label(0, 58013, "Numero Porta"), 2, 0);
    grid->addWidget(port, 2, 1);
    grid->addWidget(label(0, 58009, "Nome Job"), 3, 0);
    grid->addWidget(m_jobEdit, 3, 1);
    grid->setRowStretch(4, 1);
    // Connected after the stored name is already in the edit, so opening the page raises no
    // message; only later changes are checked.
    connect(m_jobEdit, &QLineEdit::textChanged, this, [this] { OnJobNameChanged(); });
}

void xfConnectionParmsDlg::OnJobNameChanged()
{
    // setText and clear below emit textChanged at once and would enter this handler again. The
    // flag stays set until the message box is closed.
    if (m_checking || !m_jobEdit)
        return;
    m_checking = true;
    const QString text = m_jobEdit->text().toUpper();
    // "QVPROD12" is cut to "QVPROD" and the user is told the limit.
    if (text.size() > 6) {
        m_jobEdit->setText(text.left(6));
        QString message = xfLoadResourceString(57467);
        // The message takes its number from here, so this "6" must change together with the length
        // tested and cut above.
        message.replace(QLatin1String("%d"), QStringLiteral("6"));
        xfShowMessageBox(window(), message, xfMbOk | xfMbIconInformation);
    } else if (!text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        // A name such as "7JOB" is cleared whole, not just relieved of its digit.
        m_jobEdit->clear();
        xfShowMessageBox(window(), xfLoadResourceString(57468), xfMbOk | xfMbIconInformation);
    }
    m_checking = false;
}

void xfConnectionParmsDlg::Take()
{
    if (auto* user = findChild<QLineEdit*>(QStringLiteral("ctl7025")))
        m_parms.m_user = user->text();
    if (auto* host = findChild<QLineEdit*>(QStringLiteral("ctl7021")))
        m_parms.m_host = host->text();
    // The handler writes capitals back only when it cuts a name, so a shorter one is put in upper
    // case here: "qvjob" is stored as "QVJOB".
    if (m_jobEdit)
        m_parms.m_jobName = m_jobEdit->text().toUpper();
}

// ---------------------------------------------------------------------------
// Page "IPs"

xfIpManagementDlg::xfIpManagementDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page2207"));
}

void xfIpManagementDlg::Build()
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 20; ++i) {
        // The label ids run in two blocks: 58205 to 58214 for the first ten hosts and 58245 to
        // 58254 for the rest. The string ids do the same, from 58014 to 58023 and from 58235 to
        // 58244.
        const int labelId = i < 10 ? 58205 + i : 58245 + (i - 10);
        const int stringId = i < 10 ? 58014 + i : 58235 + (i - 10);
        QString text = xfLoadResourceString(stringId);
        if (text.isEmpty())
            text = i < 9 ? QStringLiteral("IP Address %1 ").arg(i + 1) : QStringLiteral("IP Address %1").arg(i + 1);
        auto* l = named(new QLabel(text), labelId);
        l->setTextFormat(Qt::PlainText);
        // Two columns of ten, as the template lays them out.
        const int row = i % 10;
        // Each column of hosts takes two grid columns, label and edit. Host index 13 gives row 3
        // and column 2, with its edit in column 3.
        const int column = (i / 10) * 2;
        grid->addWidget(l, row, column);
        grid->addWidget(named(new QLineEdit(m_parms.m_hosts[size_t(i)]), kHostIds[i]), row, column + 1);
    }
}

void xfIpManagementDlg::Take()
{
    // The same id table that named the edits in Build finds them here, so each text returns to the
    // slot it came from.
    for (int i = 0; i < 20; ++i)
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(kHostIds[i])))
            m_parms.m_hosts[size_t(i)] = edit->text();
}

// ---------------------------------------------------------------------------
// Page "Avanzate"

xfAdvancedParmsDlg::xfAdvancedParmsDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page2063"));
}

void xfAdvancedParmsDlg::Build()
{
    // Creates a box that is already named and set. Most boxes are not kept in members, so the id
    // given here must be the one Take asks for.
    auto check = [](int id, int stringId, const char* def, bool value) {
        auto* box = named(new QCheckBox(xfLoadResourceString(stringId, def)), id);
        box->setChecked(value);
        return box;
    };
    auto group = [](int id, int stringId, const char* def) {
        return named(new QGroupBox(xfLoadResourceString(stringId, def)), id);
    };
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    // Visualizzazione: font sizes and the grid's optimisation.
    QGroupBox* display = group(7364, 58168, "Visualizzazione");
    auto* displayGrid = new QGridLayout(display);
    m_fontSize = named(new QComboBox, 7166);
    m_fontSize->addItems(fontSizes());
    // A stored size that matches no item leaves the box empty, and Take then keeps that size
    // instead of replacing it.
    selectByPrefix(m_fontSize, m_parms.m_fontSize);
    m_minGridFont = named(new QComboBox, 7185);
    m_minGridFont->addItems(fontSizes());
    selectByPrefix(m_minGridFont, m_parms.m_minGridFont);
    displayGrid->addWidget(label(0, 58011, "Dimensione Font"), 0, 0);
    displayGrid->addWidget(m_fontSize, 0, 1);
    // The stored number is shown as on or off: any value but 0 checks the box, and Take brings it
    // back as 1 or 0.
    displayGrid->addWidget(check(7047, 58164, "Ottimizza Visualizzazione Griglie", m_parms.m_gridOptimisation != 0),
                           1, 0, 1, 2);
    displayGrid->addWidget(label(0, 58012, "Dimensione Minima Font Griglia"), 2, 0);
    displayGrid->addWidget(m_minGridFont, 2, 1);
    displayGrid->addWidget(check(7278, 58174, "Ottimizza larghezza  Griglia", m_parms.m_optimizeGridWidth), 3, 0, 1,
                           2);
    left->addWidget(display);

    // Sintassi: automatic completion.
    QGroupBox* syntax = group(7365, 58169, "Sintassi");
    auto* syntaxBox = new QVBoxLayout(syntax);
    // Box and setting have the same sense: a checked "Disabilita" stores true, with no inversion
    // here or in Take.
    syntaxBox->addWidget(check(7191, 58165, "Disabilita completamento automatico", m_parms.m_rzAttribute));
    left->addWidget(syntax);

    // Connessione: the last user.
    QGroupBox* connection = group(7390, 58194, "Connessione");
    auto* connectionBox = new QVBoxLayout(connection);
    connectionBox->addWidget(check(7391, 58195, "Abilita salvataggio ultimo utente", m_parms.m_saveLastUser));
    left->addWidget(connection);

    // Text boxes.
    QGroupBox* text = group(7366, 58203, "Disabilita selezione text box");
    auto* textBox = new QVBoxLayout(text);
    textBox->addWidget(check(7194, 58203, "Disabilita selezione text box", m_parms.m_disableSelMulti));
    left->addWidget(text);
    left->addStretch(1);

    // Funzionalità avanzate: the command bar's timer.
    QGroupBox* advanced = group(7367, 58171, "Funzionalità avanzate");
    auto* advancedBox = new QVBoxLayout(advanced);
    advancedBox->addWidget(label(7213, 58172, "Funzionalità avanzate"));
    advancedBox->addWidget(check(7277, 58173, "Disattiva Timer Barra Comandi", m_parms.m_disableCmdSrvTimer));
    right->addWidget(advanced);

    // Menu.
    QGroupBox* menu = group(7462, 7463, "Menu");
    auto* menuBox = new QVBoxLayout(menu);
    menuBox->addWidget(check(7464, 7465, "Menu always active", m_parms.m_blockMenu));
    right->addWidget(menu);

    // Suono: the error beep, its frequency and duration, or the system's
    // sound.
    QGroupBox* sound = group(7392, 58196, "Suono");
    auto* soundGrid = new QGridLayout(sound);
    soundGrid->addWidget(check(7393, 58197, "Abilita segnalazione sonora errori", m_parms.m_playSound), 0, 0, 1, 3);
    m_frequency = named(new QLineEdit(m_parms.m_beepFrequency), 7443);
    // Four characters are enough for values up to 9999 and for the "-1" of the system sound.
    m_frequency->setMaxLength(4);
    m_duration = named(new QLineEdit(m_parms.m_beepDuration), 7444);
    m_duration->setMaxLength(4);
    // Four digits wide, as the values they hold.
    const int digits = m_frequency->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12;
    m_frequency->setMaximumWidth(digits);
    m_duration->setMaximumWidth(digits);
    // The empty third column takes the spare width, so the narrow edits stay next to their labels.
    soundGrid->setColumnStretch(2, 1);
    soundGrid->addWidget(label(7445, 59327, "Frequency"), 1, 0);
    soundGrid->addWidget(m_frequency, 1, 1);
    soundGrid->addWidget(label(7446, 59328, "Duration"), 2, 0);
    soundGrid->addWidget(m_duration, 2, 1);
    QCheckBox* wave = check(7466, 7467, "WAVE", m_parms.m_systemSound);
    soundGrid->addWidget(wave, 3, 0, 1, 3);
    // The connection below reacts to clicks alone, so the initial state of the edits has to be set
    // here.
    m_frequency->setEnabled(!m_parms.m_systemSound);
    m_duration->setEnabled(!m_parms.m_systemSound);
    // clicked comes from the user's action and not from setChecked, so setting the box in code
    // does not overwrite the edits.
    connect(wave, &QCheckBox::clicked, this, [this](bool checked) { OnSystemSound(checked); });
    right->addWidget(sound);
    right->addStretch(1);
}

// Switching the system sound on puts -1 into both edits, the pair the record reads back as that
// choice, and locks them. Switching it off unlocks them and leaves their text alone.
void xfAdvancedParmsDlg::OnSystemSound(bool checked)
{
    m_parms.m_systemSound = checked;
    if (checked) {
        m_frequency->setText(QStringLiteral("-1"));
        m_duration->setText(QStringLiteral("-1"));
    }
    m_frequency->setEnabled(!checked);
    m_duration->setEnabled(!checked);
}

// Requires Build: the combo boxes and the two sound edits are used through their pointers without
// a check.
void xfAdvancedParmsDlg::Take()
{
    auto checked = [this](int id) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
        // A box that is not found counts as unchecked, so its setting becomes false.
        return box && box->isChecked();
    };
    // Without a selection the value read stays.
    if (m_fontSize->currentIndex() >= 0)
        m_parms.m_fontSize = m_fontSize->currentText().toInt();
    if (m_minGridFont->currentIndex() >= 0)
        m_parms.m_minGridFont = m_minGridFont->currentText().toInt();
    m_parms.m_gridOptimisation = checked(7047) ? 1 : 0;
    m_parms.m_optimizeGridWidth = checked(7278);
    m_parms.m_rzAttribute = checked(7191);
    m_parms.m_saveLastUser = checked(7391);
    m_parms.m_disableSelMulti = checked(7194);
    m_parms.m_disableCmdSrvTimer = checked(7277);
    m_parms.m_blockMenu = checked(7464);
    m_parms.m_playSound = checked(7393);
    m_parms.m_systemSound = checked(7466);
    // The texts are taken even while the system sound is on; Save puts -1 in their place.
    m_parms.m_beepFrequency = m_frequency->text();
    m_parms.m_beepDuration = m_duration->text();
}

// ---------------------------------------------------------------------------
// The fonts page

xfFontsParmsDlg::xfFontsParmsDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page7394"));
}

// Shows the four width and font pairs of the record, one row each below the heading. The controls
// carry no object names, unlike those of the pages that are read back.
void xfFontsParmsDlg::Build()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(0, 58201, "Font"), 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(label(0, 58198, "Dimensione Video"), i + 1, 0);
        grid->addWidget(new QLineEdit(QString::number(m_parms.m_widths[size_t(i)])), i + 1, 1);
        grid->addWidget(label(0, 58199, "Font"), i + 1, 2);
        auto* box = new QComboBox;
        box->addItems(fontSizes());
        // Same rule as on the advanced page: a stored font size outside the list leaves the box
        // empty.
        selectByPrefix(box, m_parms.m_fonts[size_t(i)]);
        grid->addWidget(box, i + 1, 3);
    }
}

// ---------------------------------------------------------------------------
// The dialog

xfConfigurationDlg::xfConfigurationDlg(QWidget* parent)
    : xfBaseDialog(2060, parent)
{
    m_titleId = 59008;
    m_title.SetText(QStringLiteral("Configurazione Client Quovane400"));
    setObjectName(QStringLiteral("dlg2060"));
    // The records load now, before the window exists.
    m_generic = new xfGenericParmsDlg;
    m_advanced = new xfAdvancedParmsDlg;
    m_ips = new xfIpManagementDlg;
    m_connection = new xfConnectionParmsDlg;
    // This page gets no tab. As a hidden child of the dialog it does not appear and is freed with
    // it.
    m_fonts = new xfFontsParmsDlg(this);
    m_fonts->hide();

    auto* layout = new QVBoxLayout(this);
    m_tabs = named(new QTabWidget, 59648);
    layout->addWidget(m_tabs, 1);
    auto* bottom = new QHBoxLayout;
    auto* icon = named(new QLabel, 2220);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    bottom->addWidget(icon);
    m_maker = named(new QLabel, 7195);
    // The text comes from the profile, so it is shown as it stands and not read as markup.
    m_maker->setTextFormat(Qt::PlainText);
    m_maker->setAlignment(Qt::AlignCenter);
    const QString page = xfGetProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("MakerWebPage"), QString());
    m_maker->setText(page);
    m_maker->setVisible(!page.isEmpty());
    m_maker->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; the filter passes its mouse events to eventFilter below.
    m_maker->installEventFilter(this);
    bottom->addWidget(m_maker, 1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), IdOk);
    QPushButton* cancel = named(buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole), IdCancel);
    ok->setDefault(true);
    Q_UNUSED(cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

xfConfigurationDlg::~xfConfigurationDlg()
{
    // Pages not added to the tab window have no parent.
    if (!m_genericShown)
        delete m_generic;
}

int xfConfigurationDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The companies belong to clients without server environments.
    const bool servers = env && env->m_serverList && env->m_serverList->GetSize() > 0;
    if (!servers) {
        m_generic->Build();
        m_tabs->addTab(m_generic, xfLoadResourceString(58042, "Generale"));
        // Records that the page was built and now belongs to the tab window; accept and the
        // destructor both depend on it.
        m_genericShown = true;
    }
    m_advanced->Build();
    m_tabs->addTab(m_advanced, xfLoadResourceString(58044, "Avanzate"));
    m_ips->Build();
    m_tabs->addTab(m_ips, xfLoadResourceString(58045, "IPs"));
    m_connection->Build();
    m_tabs->addTab(m_connection, xfLoadResourceString(58043, "Connessione"));
    m_fonts->Build();
    // The first tab is "Generale", or "Avanzate" when server environments leave the companies out.
    m_tabs->setCurrentIndex(0);
    return 1;
}

void xfConfigurationDlg::accept()
{
    // A page that was not shown never loaded its record, so saving it would overwrite the stored
    // companies with values nobody read.
    if (m_genericShown) {
        m_generic->Take();
        m_generic->m_parms.Save();
    }
    // Take must come before Save on each page; the other way round the values from before the edit
    // would be stored.
    m_connection->Take();
    m_connection->m_parms.Save();
    m_ips->Take();
    m_ips->m_parms.Save();
    m_advanced->Take();
    m_advanced->m_parms.Save();
    // Shown once the records have been saved; the dialog closes after the user has answered it.
    xfShowMessageBox(this, xfLoadResourceString(57370), xfMbOk | xfMbIconInformation);
    xfBaseDialog::accept();
}

void xfConfigurationDlg::OpenMakerPage()
{
    const QString page = m_maker->text();
    // Through the one desktop-open policy: a setting naming a program opens
    // nothing.
    const QUrl url = page.isEmpty() ? QUrl() : xfDesktopOpenUrl(page);
    // An invalid address stands both for an empty setting and for one the policy turns down; in
    // either case nothing opens.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// Releasing a mouse button on the maker label opens its page, and returning true ends the event
// there. Other events go on to the base class.
bool xfConfigurationDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_maker && event->type() == QEvent::MouseButtonRelease) {
        OpenMakerPage();
        return true;
    }
    return xfBaseDialog::eventFilter(watched, event);
}
