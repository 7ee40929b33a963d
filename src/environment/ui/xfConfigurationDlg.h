#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// The settings records of the configuration dialog's pages. Each loads its
// values when constructed and writes them back through the settings layer.

// Nine companies of "SezioneUtente". Read only when their page is made:
// the settings layer writes a missing key back, and a client with server
// environments keeps no companies.
struct xfGenericParms
{
    void Load();
    void Save() const;
    std::array<QString, 9> m_names;
    std::array<int, 9> m_numbers{};
};

// The sign-on defaults of "SezioneClientServer" and the signed-on user.
struct xfConnectionParms
{
    xfConnectionParms();
    void Save() const;
    QString m_host;
    QString m_jobName;
    QString m_unused; // nothing loads or stores it
    QString m_user;
};

// Twenty host addresses "Host1" to "Host20" of "SezioneUtente".
struct xfIpParms
{
    xfIpParms();
    void Save() const;
    std::array<QString, 20> m_hosts;
};

// The display switches of "userstyles.xml" and the sound and behaviour
// switches of the profile.
struct xfAdvancedParms
{
    xfAdvancedParms();
    void Save() const;
    // The user's styles file: "userstyles.xml" in the user XML folder.
    static QString StylesFilePath();

    int m_minGridFont = 7;
    int m_fontSize = 8;
    int m_gridOptimisation = 0;
    bool m_rzAttribute = false;
    bool m_saveLastUser = true;
    bool m_disableCmdSrvTimer = false;
    bool m_optimizeGridWidth = false;
    bool m_playSound = false;
    bool m_disableSelMulti = false;
    QString m_beepFrequency;
    QString m_beepDuration;
    bool m_blockMenu = false;
    bool m_systemSound = false;
};

// Four display widths and their font sizes (the fonts page; loaded, never
// shown or saved).
struct xfFontsParms
{
    xfFontsParms();
    std::array<int, 4> m_widths{40, 60, 80, 132};
    std::array<int, 4> m_fonts{8, 8, 8, 8};
};

// The pages: child widgets of the tab window, each with its record.
class xfGenericParmsDlg : public QWidget
{
public:
    explicit xfGenericParmsDlg(QWidget* parent = nullptr);
    void Build();
    void Take();
    xfGenericParms m_parms;
};

class xfConnectionParmsDlg : public QWidget
{
public:
    explicit xfConnectionParmsDlg(QWidget* parent = nullptr);
    void Build();
    void Take();
    // The job name rule, run on every change of the job name edit.
    void OnJobNameChanged();
    xfConnectionParms m_parms;

private:
    QLineEdit* m_jobEdit = nullptr;
    bool m_checking = false;
};

class xfIpManagementDlg : public QWidget
{
public:
    explicit xfIpManagementDlg(QWidget* parent = nullptr);
    void Build();
    void Take();
    xfIpParms m_parms;
};

class xfAdvancedParmsDlg : public QWidget
{
public:
    explicit xfAdvancedParmsDlg(QWidget* parent = nullptr);
    void Build();
    void Take();
    // The "WAVE" switch: on, both sound texts become "-1" and their edits
    // are disabled; off, the edits come back with their texts.
    void OnSystemSound(bool checked);
    xfAdvancedParms m_parms;

private:
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_minGridFont = nullptr;
    QLineEdit* m_frequency = nullptr;
    QLineEdit* m_duration = nullptr;
};

class xfFontsParmsDlg : public QWidget
{
public:
    explicit xfFontsParmsDlg(QWidget* parent = nullptr);
    void Build();
    xfFontsParms m_parms;
};

// "Configurazione Client Quovane400": the tabbed dialog of the client's own
// settings. The records load when the dialog is constructed; OK saves every
// page shown and asks for a restart; Cancel writes nothing.
class xfConfigurationDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    explicit xfConfigurationDlg(QWidget* parent = nullptr);
    ~xfConfigurationDlg() override;

    int OnInitDialog() override;
    void accept() override;
    void OnOK() { accept(); }

    QTabWidget* GetTabs() const { return m_tabs; }
    xfGenericParmsDlg* GetGenericPage() const { return m_generic; }
    xfConnectionParmsDlg* GetConnectionPage() const { return m_connection; }
    xfIpManagementDlg* GetIpPage() const { return m_ips; }
    xfAdvancedParmsDlg* GetAdvancedPage() const { return m_advanced; }
    xfFontsParmsDlg* GetFontsPage() const { return m_fonts; }

private:
    void OpenMakerPage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTabWidget* m_tabs = nullptr;
    QLabel* m_maker = nullptr;
    xfGenericParmsDlg* m_generic = nullptr;
    xfConnectionParmsDlg* m_connection = nullptr;
    xfIpManagementDlg* m_ips = nullptr;
    xfAdvancedParmsDlg* m_advanced = nullptr;
    xfFontsParmsDlg* m_fonts = nullptr;
    bool m_genericShown = false;
};
