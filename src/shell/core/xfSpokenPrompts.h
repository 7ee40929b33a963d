#pragma once

#include <QChar>
#include <QString>

class xfFieldModel;

// The front end of spoken feedback: field texts, their descriptions and
// typed characters turned into texts for the speaker, only while
// "EnableSpeak" is on.

// How a field is spoken: 0 not at all, 1 its text alone, 2 its
// description (column title in a subfile, else the nearest output field
// to its left on its row) before its text.
int xfFieldSpeechKind(xfFieldModel& field);

// Speaks `text` of `field` by the field's kind. The speaker's append flag
// takes `append` for the first text said; the field's own text always
// joins the queue after its description.
void xfSpeakFieldText(const QString& text, xfFieldModel* field, int append, int withDescription);
// One typed character, with the description, replacing what waits.
void xfSpeakTypedCharacter(QChar character, xfFieldModel* field);
// The description spoken before a field's text (kind 2).
QString xfSpokenFieldDescription(xfFieldModel& field);
