#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The speech engine the speaker talks through. Speak returns when the text
// has been spoken (or the engine gave up on it); it runs on the speaker's
// worker thread only.
class xfVoice
{
public:
    virtual ~xfVoice() = default;
    virtual void Speak(const QString& text) = 0;
    // The worker ends: what the engine made in its thread goes.
    virtual void Finish() {}
};

// The one speech service of the process: callers hand it finished texts, it
// queues them, and a worker thread speaks them one after the other, so that
// the user-interface thread never waits for speech.
class xfTextSpeaker
{
public:
    static constexpr int kMaxQueued = 1000;
    static constexpr int kMaxText = 65536 - 1;

    // Without a voice (no engine on the machine) voice-available is 0 and
    // Say answers 0; the worker still runs, idle.
    explicit xfTextSpeaker(std::unique_ptr<xfVoice> voice);
    ~xfTextSpeaker();

    xfTextSpeaker(const xfTextSpeaker&) = delete;
    xfTextSpeaker& operator=(const xfTextSpeaker&) = delete;

    // Queues `text` (a finished text, cut to 65,535 characters). With append
    // 0 it replaces whatever still waits. 0 without a voice; else 1, also
    // when the text is dropped because 1000 texts wait or the speaker stops.
    int Say(const QString& text);

    int IsVoiceAvailable() const { return m_voiceAvailable; }
    // The texts waiting (not the one being spoken).
    QStringList Queued() const;

    // 1: new texts join the queue; 0: a new text replaces the queue.
    int m_append = 1;
    // The last text spoken by the callers that skip repeating themselves.
    QString m_lastSpoken;

private:
    void SpeakThread();

    std::unique_ptr<xfVoice> m_voice;
    QStringList m_queue;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_signalled = false;
    bool m_stopping = false;
    int m_voiceAvailable = 0;
    std::thread m_worker;
};

// The voice the process-wide speaker is made with (the shell installs its
// engine at start-up); with none the speaker has no voice.
void xfSetVoiceFactory(std::function<std::unique_ptr<xfVoice>()> factory);
// The process-wide speaker, made on first use, destroyed at process end.
xfTextSpeaker* xfGetTextSpeaker();
// Empties the process-wide speaker's last text (when there is a speaker).
void xfForgetSpokenText();
// Destroys the process-wide speaker (the next use makes a new one).
void xfResetTextSpeaker();

// Speaks `text` when "EnableSpeak" is on. Unless forced, the same text
// asked twice in a row is spoken once (the second request clears the
// memory, so a third is spoken again).
void xfSpeakText(const QString& text, int force);
