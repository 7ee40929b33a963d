#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

// The 99 indicators (01-99) of a record format or subfile row, with a set
// mark per indicator that records what the client changed since the last
// load, and the evaluation of indicator conditions ("01", "N99", "01A02",
// "03O04", "01 N02 O 05").
class xfInd99Model
{
public:
    static constexpr int kCount = 99;
    static constexpr int kPackedLength = 25;

    xfInd99Model();

    bool IsOn(int n) const;
    // For n 1-99 sets the value and the set mark; other n are ignored.
    void SetIndicator(int n, bool on);

    // Raw form (99 characters "0"/"1") or packed form (25 lowercase
    // hexadecimal digits, indicator 4k+1 in the lowest bit of digit k).
    QByteArray PackValues(bool packed) const { return pack(QByteArrayView(bits(), kCount), packed); }
    QByteArray PackSetMarks(bool packed) const { return pack(QByteArrayView(bits() + kCount, kCount), packed); }
    // C-style form: writes the text and a terminating zero into `out`, which
    // must hold at least 100 characters (nothing is written when null).
    void PackValues(char* out, bool packed) const;
    void PackSetMarks(char* out, bool packed) const;

    // Loads the values from an answer and clears every set mark. A text of
    // 24 characters or fewer changes nothing and its length is returned;
    // otherwise 0.
    int LoadIndicators(const QByteArray& text, bool packed);

    bool EvaluateCondition(const QString& condition) const;
    bool EvaluateExpression(const QString& group) const;
    bool EvaluateTerm(const QString& term) const;

    // The logical or of two conditions for the same purpose.
    static QString CombineConditions(const QString& older, const QString& newer);

private:
    static QByteArray pack(QByteArrayView bits, bool packed);
    // Keeps the 99 values read, sharing the all-off text when they are.
    void keepValues(const char* values);

    // The 99 values, then the 99 set marks, each '0' or '1': one block,
    // shared by copies until one writes it; none while every indicator is
    // off and unset, as in most rows of a subfile.
    struct State : public QSharedData
    {
        char bits[2 * kCount];
    };
    const char* bits() const;
    char* writeBits();
    QSharedDataPointer<State> m_state;
};
