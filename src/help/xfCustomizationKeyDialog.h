#pragma once

#include "bars/xfBaseDialog.h"
#include "environment/xfCustomKeys.h"

class QCheckBox;
class QLineEdit;

// Changes the customisation key of a help link: the objects it names, the
// standard flag and the owners it holds for. It works on a copy of the
// editor's key and marks it changed when the user touches a box or a text.
class xfCustomizationKeyDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdFunctionGroup = 7124, IdDisplayFile = 7204, IdRecordFormat = 7205, IdField = 7206, IdFunctionKey = 7207,
        IdOption = 7208, IdMenuFunction = 7209, IdDisplayFileName = 7055, IdRecordFormatName = 7063,
        IdFieldName = 7065, IdFunctionKeyName = 7068, IdOptionName = 7073, IdMenuFunctionName = 7066,
        IdLibrary = 7080, IdOwnerGroup = 7145, IdStandard = 7210, IdCompany = 7199, IdLanguage = 7201,
        IdGroup = 7200, IdUser = 7202, IdCompanyName = 7076, IdLanguageName = 7020, IdGroupName = 7078,
        IdUserName = 7014, IdOperations = 7211
    };

    explicit xfCustomizationKeyDialog(QWidget* parent = nullptr);
    ~xfCustomizationKeyDialog() override;

    int OnInitDialog() override;
    // Reads the boxes into the key (`save`) or shows the key in them.
    void UpdateData(bool save);
    void OnOK();
    void OnKeyBoxClicked();
    void OnObjectBoxClicked();
    void OnStandardClicked();

    xfCustomKeys m_keys;

private:
    QCheckBox* box(int id) const;
    QLineEdit* edit(int id) const;
};
