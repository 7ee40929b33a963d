#pragma once

#include "shell/xfDocTemplates.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>


// The start-up interface of the client's application object (a mix-in of
// xfWinApp): settings, command line, sign-on, document templates, main
// window and the first host program, then the exit. It also keeps what the
// application object itself holds for the start-up: the command line, the
// registry key and profile name, the show command and the main window.
class xfBaseWinApp
{
public:
    xfBaseWinApp();
    virtual ~xfBaseWinApp();

    // Settings, sign-on, main window and the first host program; false when
    // the program must end.
    virtual bool StartUp(int frameResourceId);
    // The application's command line without any apostrophe.
    virtual void GetCommandLineText(QString& text);
    // Loads the settings into the environment and sets the start defaults.
    virtual bool InitApplication(const QString& applicationName);
    // The command line into the environment (with "/P" the command prompt).
    virtual bool StoreCommandLine();
    // The three document templates, the main frame placed from its saved
    // position, the password-expiry prompt and the first host program;
    // false when the frame cannot be made.
    virtual bool CreateMainWindow(int frameResourceId);
    // Frees what the start-up bound: the owned object, the XML library's
    // parser state and the compression library.
    virtual void ExitApplication();
    // The number of counted switches of `commandLine`, with the application
    // and session names it names.
    virtual int ParseCommandLineSwitches(const QString& commandLine, QString& application, QString& session) = 0;

    // The process's command line as the application object holds it (the
    // program's arguments joined by blanks).
    void SetCommandLine(const QString& commandLine) { m_commandLine = commandLine; }
    const QString& CommandLine() const { return m_commandLine; }
    // Why start-up ended the program (empty while it has not), in words
    // for the user: main() prints it before it exits non-zero.
    const QString& StartUpFailure() const { return m_startUpFailure; }
    // The start-up ended because the live-update program took over.
    bool HandedToUpdater() const { return m_handedToUpdater; }
    xfMainFrame* GetMainWindow() const { return m_mainWindow.get(); }
    xfDocumentTemplate* GetSessionTemplate() const { return m_sessionTemplate.get(); }
    xfDocumentTemplate* GetQueryTemplate() const { return m_queryTemplate.get(); }
    xfDocumentTemplate* GetTopLevelTemplate() const { return m_topLevelTemplate.get(); }
    Qt::WindowStates GetShowCommand() const { return m_showCommand; }
    bool IsMainWindowHidden() const { return m_hiddenStart; }
    const QString& GetRegistryKey() const { return m_registryKey; }
    const QString& GetProfileName() const { return m_profileName; }

protected:
    // The template of `kind` for the main frame (xfCreateDocumentTemplate).
    virtual std::unique_ptr<xfDocumentTemplate> CreateDocumentTemplate(xfTemplateKind kind, xfMainFrame* frame);
    // Opens `command` as a session document through the session template.
    void OpenStartDocument(const QString& command);
    // The company logo as the main window's icons.
    void LoadCompanyLogo();
    // Placement from the saved position and size.
    void PlaceMainWindow();

    // The main window is destroyed after the templates that point at it.
    std::unique_ptr<xfMainFrame> m_mainWindow;
    std::unique_ptr<QObject> m_auxiliary;
    std::unique_ptr<xfDocumentTemplate> m_sessionTemplate;
    std::unique_ptr<xfDocumentTemplate> m_topLevelTemplate;
    std::unique_ptr<xfDocumentTemplate> m_queryTemplate;
    Qt::WindowStates m_showCommand = Qt::WindowNoState;
    bool m_hiddenStart = true;
    QString m_commandLine;
    QString m_startUpFailure;
    bool m_handedToUpdater = false;
    QString m_registryKey;
    QString m_profileName;
};

// The running application object (null when none exists).
xfBaseWinApp* xfGetApp();
void xfSetApp(xfBaseWinApp* app);

// True when an item of `commandLine` is a password switch ("/W" or "-W",
// either case): passwords never come in the arguments.
bool xfCommandLineHasPassword(const QString& commandLine);
// The text of the refusal of such a command line.
QString xfPasswordSwitchRefusedText();
