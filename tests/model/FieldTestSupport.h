/*
 * Gives tests control over the services that models ask for dates, separators, cursor format and
 * host commands, and builds ready-made attributes and fields. Each service object registers itself
 * when constructed and registers null when destroyed, so it has to be declared before the model
 * code that needs it runs. Two objects of the same kind should not overlap, because the first one
 * destroyed leaves null installed, not the other object.
 */
#pragma once

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfModelServices.h"

#include <memory>

// Field services and separators that a test sets as it needs; installed for
// the lifetime of the object.
class TestFieldServices : public xfFieldServices
{
public:
    TestFieldServices() { xfSetFieldServices(this); }
    ~TestFieldServices() override { xfSetFieldServices(nullptr); }

    int DateOrder() const override { return dateOrder; }
    bool IsProfileMode() const override { return profileMode; }
    bool IsRZAttribute() const override { return rzAttribute; }
    QString GetInformationSystem() const override { return QStringLiteral("IS1"); }
    QDateTime CurrentDateTime() const override { return now; }
    int GetLegendFirstLine(const xfFormatModel*) const override { return legendLine; }
    // The format is ignored here and in the getter, so one legend line serves all formats of a
    // test.
    void SetLegendFirstLine(xfFormatModel*, int row) override { legendLine = row; }
    xfFormatModel* GetCursorFormat(xfBaseModel*) const override { return cursorFormat; }
    bool HasCommandKey(const QString& key) const override { return key == QLatin1String("WRKSPLF"); }
    std::vector<const xfHostCommand*> GetCommands(const QString& category) const override
    {
        // The list points at the member, so a test can fill in the command beforehand, and the
        // pointer lasts only as long as this object.
        if (category == QLatin1String("5"))
            return {&command};
        return {};
    }

    int dateOrder = -1;
    bool profileMode = false;
    bool rzAttribute = false;
    int legendLine = 99;
    // A fixed moment keeps results that depend on the current date repeatable.
    QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    xfHostCommand command;
    xfFormatModel* cursorFormat = nullptr;
};

class TestModelServices : public xfModelServices
{
public:
    TestModelServices() { xfSetModelServices(this); }
    ~TestModelServices() override { xfSetModelServices(nullptr); }
    QChar DecimalSeparator() const override { return decimal; }
    QChar ThousandsSeparator() const override { return thousands; }
    QChar DateSeparator() const override { return date; }
    QChar decimal = QLatin1Char('.');
    QChar thousands = QLatin1Char(',');
    QChar date = QLatin1Char('/');
};

inline std::unique_ptr<xfAttribute> makeAttribute(int id, const QString& rule)
{
    auto a = std::make_unique<xfAttribute>(id, rule);
    a->ParseRule();
    return a;
}

// A field of the given type, length and decimals.
inline std::unique_ptr<xfFieldModel> makeField(const QString& name, char type, int length, int decimals = 0)
{
    auto f = std::make_unique<xfFieldModel>(name, QLatin1Char(type));
    f->DefW().m_Length = length;
    f->DefW().m_Decimals = decimals;
    return f;
}
