/*
 * Brings up the user-interface environment, serves its document, program and drawing requests, and
 * takes it down at exit. Start-up goes through xfLoadUISettings: it installs the colour source,
 * the drawing services and the main window helpers, makes the instance current, and then loads the
 * environment's settings followed by the user-interface ones. The drawing object is made on demand
 * and shared through the single instance. It has to go while the application object still exists,
 * so a post routine releases it before static destruction.
 */
#include "environment/ui/xf400UIEnvironmentControl.h"

#include <QProcess>

#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfEnvironmentLoading.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfSetupComponentInstaller.h"
#include "environment/xfTrace.h"
#include "bars/xfPopupMenu.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfDrawingServices.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "platform/PrivateProfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>

namespace {

QString S(const char* s)
{
    return QString::fromLatin1(s);
}

const QString kInterceptorApplication = QStringLiteral("QVDATAINTERCEPTOR");
const QString kInterceptorFile = QStringLiteral("QVDI.DLL");

// The data-interceptor library: the registry's path, else the folder that
// "xf400.ini" names, registered with the library's file name. Only a path
// inside the install prefix is taken; any other leaves the path empty and
// registers nothing.
void loadDataInterceptorPath(xf400UIEnvironmentControl& env)
{
    // Read up front but used only when the registry gives no path.
    const QString folder = qv::platform::getPrivateProfileString(kInterceptorApplication,
                                                                 QStringLiteral("DirectoryInstallazione"), QString(),
                                                                 QStringLiteral("xf400.ini"), 512);
    // A registered path that is refused does not fall back to the folder from the file: the second
    // branch runs only when no path is registered.
    QString path;
    QString registered;
    if (xfGetApplicationExecutablePath(kInterceptorApplication, registered) && !registered.isEmpty()) {
        // The library may not be there yet; its folder must be. Loading
        // checks the file itself again.
        if (xf400EnvironmentControl::IsTrustedLibraryPath(QFileInfo(registered).absolutePath()))
            path = registered;
        else
            xfTrace(QStringLiteral("xfLoadUISettings: data interceptor %1 ignored: outside the install prefix")
                        .arg(registered));
    } else if (!folder.isEmpty()) {
        // Here the folder itself is tested, whereas above it is the folder part of a full file
        // path. The library's file name is appended afterwards.
        if (xf400EnvironmentControl::IsTrustedLibraryPath(folder)) {
            xfSetApplicationInstallInfo(kInterceptorApplication, folder, kInterceptorFile);
            path = QDir(folder).filePath(kInterceptorFile);
        } else {
            xfTrace(QStringLiteral("xfLoadUISettings: data interceptor folder %1 ignored: outside the install "
                                   "prefix")
                        .arg(folder));
        }
    }
    // Set in every case, so a second load with nothing usable replaces an earlier path with an
    // empty one.
    env.SetDataInterceptorPath(path);
}

// Turns the setting into 1 or 0, because the environment keeps its switches as integers.
int readFlag(const char* section, const char* key, bool def)
{
    return xfGetProfileBool(S(section), S(key), def) ? 1 : 0;
}

quint32 colourOf(const QColor& c)
{
    return xfRGB(c.red(), c.green(), c.blue());
}

// The desktop palette as the styles' system and bar colours.
class xfPaletteStyleColours : public xfStyleColourSource
{
public:
    quint32 SystemColour(int index) const override
    {
        // The palette is fetched on each call, so a changed desktop palette takes effect with the
        // next colour that is asked for.
        const QPalette p = QApplication::palette();
        switch (index) {
        case xfColWindow: return colourOf(p.color(QPalette::Base));
        case xfColWindowText: return colourOf(p.color(QPalette::Text));
        case xfColBtnFace: return colourOf(p.color(QPalette::Button));
        case xfColBtnText: return colourOf(p.color(QPalette::ButtonText));
        case xfColHighlight: return colourOf(p.color(QPalette::Highlight));
        case xfColHighlightText: return colourOf(p.color(QPalette::HighlightedText));
        case xfColBtnShadow: return colourOf(p.color(QPalette::Dark));
        case xfCol3DDkShadow: return colourOf(p.color(QPalette::Shadow));
        case xfColBtnHighlight: return colourOf(p.color(QPalette::Light));
        case xfCol3DLight: return colourOf(p.color(QPalette::Midlight));
        case xfColInfoBk: return colourOf(p.color(QPalette::ToolTipBase));
        case xfColInfoText: return colourOf(p.color(QPalette::ToolTipText));
        // Taken from the disabled group; the other entries use the palette's current group.
        case xfColGrayText: return colourOf(p.color(QPalette::Disabled, QPalette::Text));
        case xfColMenu: return colourOf(p.color(QPalette::Window));
        case xfColMenuText: return colourOf(p.color(QPalette::WindowText));
        case xfColAppWorkspace: return colourOf(p.color(QPalette::Dark));
        // Indices without a palette role fall through to the base class.
        default: return xfStyleColourSource::SystemColour(index);
        }
    }
    // The bar gradient follows the desktop: a deeper and a lighter shade of
    // the button face, and the highlight for hot items.
    quint32 BarPaletteColour(int entry) const override
    {
        const QPalette p = QApplication::palette();
        switch (entry) {
        // A factor of 110 divides the brightness by 1.1: a grey button face of 220 becomes 200.
        // The factor of 150 below multiplies the brightness by 1.5. Unknown entries give 0, which
        // is black.
        case 1: return colourOf(p.color(QPalette::Button).darker(110));
        case 2: return colourOf(p.color(QPalette::Button));
        case 3: return colourOf(p.color(QPalette::Highlight).lighter(150));
        default: return 0;
        }
    }
};

} // namespace

// These members are inherited, so they are assigned in the body and not in an initialiser list.
// The 1 in m_integratedLook matters later: xfLoadUISettings reads that setting only if the member
// has become 0.
xf400UIEnvironmentControl::xf400UIEnvironmentControl()
{
    m_startFlag = 0;
    m_shellFlags = {0, 1, 0};
    m_shellValue = 0;
    m_shellValues = {0, 0};
    m_shellValues2 = {0, 0};
    m_actionCounter = 0;
    m_guardFlag = 1;
    m_integratedLook = 1;
    m_UseNotificationAgent = 0;
    m_hostMessageBusy = 0;
    m_MainFrameVersion = 4;
    m_TabbedMainFrame = 0;
}

xf400UIEnvironmentControl::~xf400UIEnvironmentControl()
{
    // The process's own instance is destroyed among the static objects,
    // after the settings layer may be gone: it clears the shortcut when the
    // application object goes (xfGetUIEnvironment), other instances here.
    if (QCoreApplication::instance())
        SaveCurrentShortcut(QString());
    m_iconsLibraryLoaded = false;
    ReleaseDrawingAndFormatting();
}

// The object stays owned here. A pointer from this call is valid only until
// ReleaseDrawingAndFormatting; a later call makes a new object.
xfDrawingAndFormatting* xf400UIEnvironmentControl::GetDrawingAndFormatting()
{
    if (!m_drawing)
        m_drawing = std::make_unique<xfDrawingAndFormatting>();
    return m_drawing.get();
}

// May run more than once, as at exit and again in the destructor: resetting an empty pointer does
// nothing.
void xf400UIEnvironmentControl::ReleaseDrawingAndFormatting()
{
    m_drawing.reset();
}

// Any nonzero `inWorkbook` selects the workbook template. An unfilled slot opens nothing, and the
// other template is not tried instead.
void xf400UIEnvironmentControl::OpenDocument(const QString& command, int inWorkbook)
{
    xfDocumentTemplate* slot = inWorkbook ? m_workbookTemplate : m_topLevelTemplate;
    if (slot)
        slot->OpenDocumentFile(command, true);
}

void xf400UIEnvironmentControl::OpenQueryDocument(const QString& command)
{
    if (m_queryTemplate)
        m_queryTemplate->OpenDocumentFile(command, true);
}

// The answer 2, also assumed when there is no installer, passes the request to the base class. Any
// other answer is returned as 1.
int xf400UIEnvironmentControl::InstallComponent(int code, QString& path)
{
    xfSetupComponentInstaller* setup = xfGetSetupComponentInstaller();
    const int answer = setup ? setup->InstallComponent(code, path) : 2;
    if (answer == 2)
        return xf400EnvironmentControl::InstallComponent(code, path);
    return 1;
}

// The roads are tried in order: installed outside programs, the broker component, the desktop's
// application, and last the message. The desktop road follows the ShellExecute convention, where a
// result above 32 means started, and leaves `editor` untouched because there is no process to
// watch.
int xf400UIEnvironmentControl::StartOleObjectBroker(const xfObjectURL& link, const QString& localFile,
                                                    std::unique_ptr<QProcess>& editor)
{
    if (m_outsidePrograms)
        return m_outsidePrograms->StartOleObjectBroker(link, localFile, editor);
    if (CanStartProgram(DocumentBrokerProgram))
        return StartEditorBroker(link, false, editor);
    // No broker program on this desktop (it is never fetched: the gateway's
    // is a Windows program): the working copy opens in the desktop's
    // application for its type, and the user saves it there.
    if (!localFile.isEmpty() && QFileInfo(localFile).isFile())
        return xfShellExecute(nullptr, QStringLiteral("open"), localFile, QString(), QString(), 1) > 32 ? 1 : 0;
    xfMessageBox(xfLoadResourceString(57368), xfMbOk);
    return 0;
}

int xf400UIEnvironmentControl::StartMailAgent(const QString& listFile)
{
    return m_outsidePrograms ? m_outsidePrograms->StartMailAgent(listFile) : StartMailAgent(listFile, nullptr);
}

void xf400UIEnvironmentControl::SetMaximizeSession(int flag)
{
    xfWriteProfileBool(S(xfSettings::kSectionUser), S(xfSettings::kMaximizeSession), flag != 0);
    m_MaximizeSession = flag;
}

void xf400UIEnvironmentControl::SetWorkBookMode(int flag)
{
    xfWriteProfileBool(S(xfSettings::kSectionUser), S(xfSettings::kWorkBookMode), flag != 0);
}

void xf400UIEnvironmentControl::SetCommandsBar(int flag)
{
    xfWriteProfileBool(S(xfSettings::kSectionUser), S(xfSettings::kCommandsBar), flag != 0);
    m_CommandsBar = flag;
}

void xf400UIEnvironmentControl::LoadIconsLibrary()
{
    m_iconsLibraryLoaded = true;
}

namespace {
// Runs while the application object is being destroyed, when fonts and pixmaps can still be
// released.
void clearShortcutAtExit()
{
    xfGetUIEnvironment()->SaveCurrentShortcut(QString());
    xfGetUIEnvironment()->ReleaseDrawingAndFormatting();
}

// The environment's drawing style seen through the colours the drawing
// object reads.
class StyleColours : public xfDrawingStyleColors
{
public:
    // The getters use this pointer unchecked, so it must be set before the object is handed out;
    // GetDrawingStyle below returns the object only when it is not null.
    const xfDrawingStyle* style = nullptr;
    quint32 GetCodeTextColor(int code) const override { return style->GetTextColor(code); }
    quint32 GetCodeBackColor(int code) const override { return style->GetBackColor(code); }
    quint32 GetDefaultTextColor() const override { return style->GetDefaultTextColor(); }
    quint32 GetDefaultBackColor() const override { return style->GetDefaultBackColor(); }
    quint32 GetOptionsBarColor() const override { return style->GetOptionsBarColor(); }
};

class EnvironmentDrawingServices : public xfDrawingServices
{
public:
    // All callers share one colours object, whose style is refreshed on each call; it is mutable
    // because this method is const. A pointer kept from an earlier call therefore follows the
    // latest style.
    const xfDrawingStyleColors* GetDrawingStyle() const override
    {
        m_colours.style = xfGetUIEnvironment()->GetDrawingStyle();
        return m_colours.style ? &m_colours : nullptr;
    }
    bool UseIntegratedLookAndFeel() const override { return xfStyleIntegratedLook(); }

private:
    mutable StyleColours m_colours;
};
} // namespace

void xfInstallEnvironmentDrawingServices()
{
    // Static, so that the address passed on stays valid for the rest of the run.
    static EnvironmentDrawingServices services;
    xfSetDrawingServices(&services);
    xfSetPopupIconCodesPainter([](QPainter& dc, const QRect& r, const QString& codes) {
        // The far corner is computed as position plus size because QRect::right() is one less: for
        // x 10 and width 16 this passes 26, not 25.
        xfGetDrawingAndFormatting()->DrawIconCodes(codes, r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), dc);
    });
}

xf400UIEnvironmentControl* xfGetUIEnvironment()
{
    static xf400UIEnvironmentControl instance;
    // The initialiser runs once, on the first call, and registers the exit routine only if the
    // application object exists at that moment. Later calls do not try again, so the first call
    // belongs after its creation.
    static const bool registered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(clearShortcutAtExit);
        return true;
    }();
    Q_UNUSED(registered);
    return &instance;
}

void xfLoadBarButtonSizes(xf400UIEnvironmentControl& env)
{
    using namespace xfSettings;
    // The fraction is cut off, not rounded: a stored 24.9 gives 24. The default is 0.
    const auto size = [](const char* key) { return int(xfGetProfileDouble(S(kSectionUser), S(key), 0.0)); };
    env.m_fkeyBarSizes.large = size(kTastFunBig);
    env.m_fkeyBarSizes.medium = size(kTastFunMiddle);
    env.m_fkeyBarSizes.small = size(kTastFunSmall);
    env.m_cmdSrvBarSizes.large = size(kCmdServBig);
    env.m_cmdSrvBarSizes.medium = size(kCmdServMiddle);
    env.m_cmdSrvBarSizes.small = size(kCmdServSmall);
}

void xfLoadBarButtonSizes()
{
    xfLoadBarButtonSizes(*xfGetUIEnvironment());
}

int xfLoadUISettings(xf400UIEnvironmentControl& env, const QString& application)
{
    using namespace xfSettings;
    // Has to come first: the host and port read below for the key are those of this instance after
    // its environment settings are loaded.
    xfSetEnvironment(&env);
    xfLoadEnvironmentSettings(application);

    // The host and port are part of the key, so each gateway has its own last information system;
    // "001" is the default.
    const QString code = xfGetProfileString(S(kSectionApplications), S(kLastInformationSystemFmt).arg(env.GetHostAndPort()),
                                            QStringLiteral("001"));
    env.SaveInformationSystem(code, 1);
    env.m_WorkBookMode = readFlag(kSectionUser, kWorkBookMode, false);
    env.m_MaximizeSession = readFlag(kSectionUser, kMaximizeSession, false);
    // RZAttribute, Point2Comma, DisableCmdSrvTimer, OptimizeGridWidth come
    // first; SaveLastUser (of the applications section) and PlaySound after.
    env.m_uiSwitches[0] = readFlag(kSectionUser, kRZAttribute, false);
    env.m_uiSwitches[1] = readFlag(kSectionUser, kPoint2Comma, false);
    env.m_uiSwitches[2] = readFlag(kSectionUser, kDisableCmdSrvTimer, false);
    env.m_uiSwitches[3] = readFlag(kSectionUser, kOptimizeGridWidth, false);
    // On by default, unlike the switches around it.
    env.m_uiSwitches[4] = readFlag(kSectionApplications, kSaveLastUser, true);
    env.m_uiSwitches[5] = readFlag(kSectionUser, kPlaySound, false);
    env.m_UseNotificationAgent = readFlag(kSectionUser, kUseNotificationAgent, false);
    env.m_uiSwitches[6] = readFlag(kSectionUser, kDisableSelMulti, false);
    env.m_EnableSpeak = readFlag(kSectionUser, kEnableSpeak, false);
    env.m_uiSwitches[7] = readFlag(kSectionUser, kBlockMenu, false);
    env.m_MainFrameVersion = xfGetProfileInt(S(kSectionUser), S(kMainFrameVersion), 4);
    env.m_TabbedMainFrame = readFlag(kSectionUser, kTabbedMainFrame, false);
    // Only a 0 left by an earlier step lets the user's setting decide; a look that is already on
    // stays on.
    if (env.m_integratedLook == 0)
        env.m_integratedLook = readFlag(kSectionUser, kUseIntegratedLookAndFeel, false);

    // Must follow the reads above, as it overrides two of the values just loaded. The bar sizes
    // are read for this layout only; with another version they keep what they had.
    if (env.m_MainFrameVersion == 7) {
        // The tabbed layout has neither workbook tabs nor maximised
        // sessions; the saved settings stay as they are.
        env.m_MaximizeSession = 0;
        env.m_WorkBookMode = 0;
        xfLoadBarButtonSizes(env);
    }
    loadDataInterceptorPath(env);
    env.m_CommandsBar = readFlag(kSectionUser, kCommandsBar, true);
    return 0;
}

// The three installs come before the load, so whatever the load sets off already finds the colour
// source, the drawing services and the command helpers in place.
int xfLoadUISettings(const QString& application)
{
    xfInstallPaletteStyleColours();
    xfInstallEnvironmentDrawingServices();
    xfInstallMainWindowCommandHelpers();
    return xfLoadUISettings(*xfGetUIEnvironment(), application);
}

void xfInstallPaletteStyleColours()
{
    // One stateless object for the whole run; installing again passes the same address.
    static const xfPaletteStyleColours palette;
    xfSetStyleColourSource(&palette);
}
