#include "shell/core/xfSpokenPrompts.h"

#include "environment/xf400EnvironmentControl.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/core/xfTextSpeaker.h"

namespace {

bool speechOn()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_EnableSpeak;
}

void say(xfTextSpeaker& speaker, const QString& text)
{
    speaker.Say(text);
    speaker.m_lastSpoken = text;
}

} // namespace

int xfFieldSpeechKind(xfFieldModel& field)
{
    // Every shown field is read with what it is about; a hidden or
    // non-display one never. A subfile's column fields are never shown
    // themselves: the grid hands over their cells (a non-display cell
    // already as "NULL").
    auto* format = dynamic_cast<xfFormatModel*>(field.GetOwnerModel());
    if (format && format->m_Type == 2)
        return 2;
    return field.IsDisplayed() ? 2 : 0;
}

QString xfSpokenFieldDescription(xfFieldModel& field)
{
    auto* format = dynamic_cast<xfFormatModel*>(field.GetOwnerModel());
    if (!format)
        return QString();
    if (format->m_Type == 2)
        return field.GetColumnTitle().trimmed();
    // The nearest displayed output field to its left on the same row.
    xfFieldModel* nearest = nullptr;
    for (xfBaseModel* member : format->GetMembers()) {
        auto* other = dynamic_cast<xfFieldModel*>(member);
        if (!other || other == &field || !other->IsDisplayed() || other->GetControlType() == 1)
            continue;
        if (other->GetYPos() != field.GetYPos() || other->GetXPos() >= field.GetXPos())
            continue;
        if (!nearest || other->GetXPos() > nearest->GetXPos())
            nearest = other;
    }
    return nearest ? nearest->GetValue().trimmed() : QString();
}

void xfSpeakFieldText(const QString& text, xfFieldModel* field, int append, int withDescription)
{
    if (!speechOn() || !field)
        return;
    const int kind = xfFieldSpeechKind(*field);
    if (kind == 0)
        return;
    xfTextSpeaker& speaker = *xfGetTextSpeaker();
    speaker.m_append = append;
    if (kind == 1) {
        say(speaker, text);
        return;
    }
    if (kind != 2)
        return;
    if (withDescription) {
        const QString description = xfSpokenFieldDescription(*field);
        if (!description.isEmpty()) {
            say(speaker, description);
            speaker.m_append = 1;
        }
    }
    // The text follows its description, never in its place.
    say(speaker, text);
    speaker.m_append = 1;
}

void xfSpeakTypedCharacter(QChar character, xfFieldModel* field)
{
    if (field)
        xfSpeakFieldText(QString(character), field, 0, 1);
}
