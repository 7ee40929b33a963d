#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class xfQuovane400TransferAgent;

// "Installazione PTF": uploads a program-fix package (".qvptf") to the
// host's temp folder, has the host unpack it into a save file, recreates
// the fix library from it, cleans up and hands back the command that starts
// the host's fix loader. Every step is listed in the progress box; a
// failure stops with its line there and the dialog stays open.
class xfPtfInstallerDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 2081,
        IdPathLabel = 58193,
        IdPath = 7386,
        IdBrowse = 7141,
        IdProgress = 7387,
        IdInstall = 7389,
        IdExit = 2
    };

    explicit xfPtfInstallerDialog(QWidget* parent = nullptr);
    ~xfPtfInstallerDialog() override;

    int OnInitDialog() override;
    void OnBrowse();
    void OnInstall();

    // The fix library of a package file name (the first ten characters,
    // upper-cased) and its description; false when the name is not a
    // package's or the library is no name the fix may take (not an IBM i
    // name, or IBM's own "Q" names other than "QV").
    static bool ParsePackageName(const QString& path, QString& library, QString& description);

    // The host's fix-extraction program (a setting, "QVPTFEXT" by default).
    static QString ExtractionProgram();

    QString m_path;
    QString m_extension;
    QString m_fileName;
    QString m_loaderCommand;
    QString m_log;
    int m_done = 0;

private:
    void log(const QString& line);
    void install();

    QLineEdit* m_pathEdit = nullptr;
    QPlainTextEdit* m_progress = nullptr;
    QPushButton* m_install = nullptr;
};

// Opens the dialog modally; true when it closed after a successful install,
// with the package path and the loader command.
bool xfRunPtfInstaller(QWidget* parent, QString& package, QString& command);
