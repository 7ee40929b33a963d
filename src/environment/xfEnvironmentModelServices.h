#pragma once

#include "model/xfModelServices.h"

// The environment's answers to the models: the locale's separators, the
// connection values and the trace log. Values that later subsystems own
// (session name, help root, language) are set here by them.
class xfEnvironmentModelServices : public xfModelServices
{
public:
    QChar DecimalSeparator() const override;
    QChar ThousandsSeparator() const override;
    QChar DateSeparator() const override;
    void Trace(const QString& line) override;
    bool IsCursorHighlight() const override { return m_cursorHighlight; }
    QString GetHostAndPort() const override;
    QString GetUser() const override;
    QString GetPassword() const override;
    QString GetApplicationName() const override;
    QString GetSessionName() const override { return m_sessionName; }
    QString GetHelpRootPath() const override { return m_helpRootPath; }
    bool IsHttps() const override;
    QString GetLanguageId() const override { return m_languageId; }
    bool GetHelpDocumentPath(const QString& key, const QString& library, QString& path) override;

    bool m_cursorHighlight = false;
    QString m_sessionName;
    QString m_helpRootPath;
    QString m_languageId;
};
