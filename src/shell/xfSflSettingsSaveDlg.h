#pragma once

#include "bars/xfBaseDialog.h"
#include "environment/xfCustomKeys.h"

#include <QChar>
#include <QString>

// "Impostazione Estremi Di Personalizzazione": the description of a saved
// customisation and whom it belongs to (information system, language,
// group, user), whether it is a standard function and the default. The
// caller sets the keys, the user's customisation level and the hide-default
// flag before showing it and reads them back after OK. Description and key
// values come back as typed: whoever puts them into a host command quotes
// them there.
class xfSflSettingsSaveDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdDescription = 7426, IdStandard = 7210, IdDefault = 7428,
        IdInfoSystemKey = 7199, IdInfoSystem = 7076, IdLanguageKey = 7201, IdLanguage = 7020,
        IdGroupKey = 7200, IdGroup = 7078, IdUserKey = 7202, IdUser = 7014,
        IdKeysBox = 7425, IdKeysBox2 = 7145, IdOperationsBox = 7211, IdDefaultBox = 7427
    };
    explicit xfSflSettingsSaveDlg(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void accept() override;

    xfCustomKeys m_keys;
    int m_default = 0;
    int m_hideDefault = 0;
    QString m_description;
    QChar m_level = QLatin1Char(' ');
};
