#pragma once

#include <QSharedDataPointer>

// A part of a model kept out of line and shared with the model's copies
// until one of them writes it. No part at all stands for a part whose
// members all have their initial values.

// The part for reading: the shared one, or one with the initial values.
// Read for every cell of an answer: kept inline.
template <class Part>
[[gnu::always_inline]] inline const Part& xfReadPart(const QSharedDataPointer<Part>& part)
{
    static const Part initial;
    return part ? *part.constData() : initial;
}

// The part for writing: made when there is none, copied first when shared.
template <class Part>
Part& xfWritePart(QSharedDataPointer<Part>& part)
{
    if (!part)
        part = new Part;
    return *part.data();
}
