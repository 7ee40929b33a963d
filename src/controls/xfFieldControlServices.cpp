/*
 * Holds the installed services object and passes speech on to it, after dropping whatever belongs
 * to a null field or one that is not displayed. The object is looked up at each call, so a change
 * takes effect at once.
 */
#include "controls/xfFieldControlServices.h"

#include "model/xfFieldModel.h"

namespace {
xfFieldControlServices* g_services = nullptr;
} // namespace

xfFieldControlServices& xfGetFieldControlServices()
{
    static xfFieldControlServices quiet;
    return g_services ? *g_services : quiet;
}

void xfSetFieldControlServices(xfFieldControlServices* services)
{
    // Only the pointer is kept: its owner must install null or another object before destroying
    // it.
    g_services = services;
}

void xfSpeakCharacter(QChar character, xfFieldModel* field)
{
    if (!field || !field->IsDisplayed())
        return;
    xfGetFieldControlServices().SpeakCharacter(character, field);
}

void xfSpeakFieldContents(const QString& text, xfFieldModel* field)
{
    if (!field || !field->IsDisplayed())
        return;
    xfGetFieldControlServices().SpeakFieldContents(text, field);
}

QString xfSpokenFieldText(const QString& text, const xfFieldModel& field)
{
    if (!text.isEmpty())
        return text;
    return field.Def().m_DataType == QLatin1Char('N') ? QStringLiteral("0") : QStringLiteral("NULL");
}
