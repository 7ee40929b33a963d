#pragma once

#include "shell/core/xfTextSpeaker.h"

#include <QList>
#include <QString>
#include <QTextToSpeech>

#include <memory>
#include <mutex>

// The speaker's voice through Qt TextToSpeech. Its engine object lives in
// the speaker's worker thread (made at its first text, gone when the
// worker ends), so a text is spoken there synchronously without ever
// waiting for the user-interface thread.
class xfQtTextToSpeechVoice : public xfVoice
{
public:
    // `engine` empty: the desktop's default engine.
    explicit xfQtTextToSpeechVoice(const QString& engine = QString());
    ~xfQtTextToSpeechVoice() override;

    void Speak(const QString& text) override;
    void Finish() override;

    // Whether the engine can be used on this machine.
    static bool Available(const QString& engine = QString());
    // The states the engine went through, for diagnosis and tests.
    QList<QTextToSpeech::State> States() const;

private:
    QString m_engine;
    std::unique_ptr<QTextToSpeech> m_speech;
    mutable std::mutex m_lock;
    QList<QTextToSpeech::State> m_states;
};

// The process-wide speaker speaks through the desktop's engine when there
// is one; without one it has no voice.
void xfInstallSystemVoice();
