#pragma once

#include "bars/xfBaseDialog.h"
#include "views/xfDefaultsDialogs.h"

#include <libxml/tree.h>

#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class xfFieldModel;
class xfFormatModel;
class xfQuovane400Session;
class xfSubfileControl;
class xfSubfileModel;

// "Impostazione Estremi Di Personalizzazione": the customisation key of a
// screen (language, company, group, user and record format of the display
// file) and one job done for it, chosen by the kind: the host's maintenance
// programs (1 languages, 2 object attributes, 3 SQL tabs, 5 added columns),
// a named set of the screen's field values (4), or, in the subclasses, the
// size of a subfile (6) and a column heading (7).
class xfVideoCustomizationDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdFormat = 7170, IdLibrary = 7247, IdGroup = 7235, IdLanguage = 7245, IdUser = 7246, IdCompany = 7234,
        IdDisplayFile = 7248, IdCompanyCheck = 7056, IdFormatCheck = 7067, IdGroupCheck = 7058,
        IdLanguageCheck = 7050, IdUserCheck = 7061, IdKeysBox = 7145, IdOptionsBox = 7288, IdInfoBox = 7338,
        IdLibraryLabel = 7362, IdDisplayFileLabel = 7363, IdDelete = 7187
    };
    enum Kind { Language = 1, ObjectAttributes = 2, SqlTabs = 3, SaveDefault = 4, AddColumn = 5, SubfileSize = 6,
                ColumnHeading = 7 };

    explicit xfVideoCustomizationDlg(QWidget* parent = nullptr, int templateId = 2210);
    ~xfVideoCustomizationDlg() override;

    // The caller's part: the keys of the signed-on user and session, the
    // library and display file of `root`, the format list and the kind.
    void FillKeys(xfFormatModel* root, const QStringList& formats, int kind);

    int OnInitDialog() override;
    // OK of kinds 1 to 5.
    void accept() override;

    // Controls to members (`save`) or members to controls.
    void UpdateData(bool save);
    // Language, company, group, user, library, display file and record
    // format blank-padded or cut to 10 characters.
    void PadKeysTo10();
    // The host command of kinds 1, 2, 3 and 5 from the padded members; empty
    // (and the reason shown) when none can be built.
    QString BuildCommand();

    // Kind 4: the screen's values as a named set of field defaults.
    void SaveDefaults();
    // The defaults document of the screen `root`: QVDOC, then each active
    // format that is neither a subfile nor a window with its values.
    void BuildDefaultsDocument(xmlDocPtr document, xfFormatModel* root);
    void AddFormatDefaults(xfFormatModel* format, xmlNodePtr parent);
    void AddFieldDefault(xfFieldModel* field, xmlNodePtr element);

    QString m_recordFormat;
    QStringList m_formats;
    xfFormatModel* m_formatModel = nullptr; // borrowed: the screen's root
    QString m_library;
    QString m_group;
    QString m_language;
    QString m_user;
    QString m_company;
    QString m_displayFile;
    bool m_companyOn = false;
    bool m_formatOn = true;
    bool m_groupOn = false;
    bool m_languageOn = false;
    bool m_userOn = false;
    int m_kind = 0;
    std::vector<xfDefaultsDateEntry> m_dateFields;


protected:
    // Language, keys and the record-format combo; the heading dialog keeps
    // only the language.
    void buildKeyControls(bool languageOnly);
    QCheckBox* check(int id) const;
    QLineEdit* edit(int id) const;
    QComboBox* formatBox() const;
    // The job session of the screen's root format.
    xfQuovane400Session* session() const;
};

// "Personalizza Dimensione Subfile": how many rows of a subfile the host
// program writes, kept on the host as attribute 661 of the field "QVVVSFS"
// (attribute 660 holds the most it may be) and handed to the program through
// the job's environment variable QVSFLSIZ.
class xfSubfileSizeCustomizationDlg : public xfVideoCustomizationDlg
{
    Q_OBJECT
public:
    enum { IdNewSize = 7448, IdCurrentSize = 7449, IdPersistent = 7446, IdSizeLabel = 7447 };

    explicit xfSubfileSizeCustomizationDlg(QWidget* parent = nullptr);
    // The grid's subfile: its parent format is the screen's root.
    void SetSubfile(xfSubfileModel* model);
    int OnInitDialog() override;
    void accept() override;
    void OnDelete();

    int m_newSize = 0;
    int m_currentSize = 0;
    bool m_persistent = true;
    int m_maxSize = 0;
    xfSubfileModel* m_subfileModel = nullptr; // borrowed
    xfFormatModel* m_sizeFormat = nullptr;    // the format holding the field
    xfFieldModel* m_sizeField = nullptr;      // "QVVVSFS"
    bool m_deleted = false;

private:
    void readSizeControls();
    // Stales the local copy of the display file and asks the host to renew
    // its description.
    void refreshDescription(xfQuovane400Session& session);
    void putEnvironment(xfQuovane400Session& session, int size);
    void setSizeAttribute(int size);
};

// "Imposta Intestazione": the heading of a subfile column, kept on the host
// as attribute 2321 of the column's field.
class xfSubfileHeaderCustomizationDlg : public xfVideoCustomizationDlg
{
    Q_OBJECT
public:
    enum { IdHeading = 7450 };

    explicit xfSubfileHeaderCustomizationDlg(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void accept() override;
    void OnDelete();

    QString m_heading;
    xfFormatModel* m_format = nullptr;  // the field's record format
    xfFieldModel* m_field = nullptr;

private:
    bool namesAreIbmi() const;
};

// The rule text of a number kept as an attribute ("T();R(%07d);E();").
QString xfSizeRule(int size);
// The value part of `field`'s attribute `id` read as a number; -1 without
// the attribute.
int xfAttributeNumber(xfFieldModel* field, int id);
// A value between single quotes inside a host command, every quote doubled.
QString xfQuoteCommandValue(const QString& value);

// Opens the size dialog of `grid`'s subfile (command 9242); when the size was
// deleted a timer event of kind 6 goes to the subfile's parent format. The
// dialog runs window-modal and deletes itself; it is answered.
xfSubfileSizeCustomizationDlg* xfOpenSubfileSizeDialog(xfSubfileControl& grid);
// Opens the heading dialog of `field` (a column of `grid`); the headers are
// built again when it closes.
xfSubfileHeaderCustomizationDlg* xfOpenSubfileHeadingDialog(xfSubfileControl& grid, xfFieldModel* field,
                                                           const QString& heading);
