/*
 * Speaks queued texts on a worker thread and keeps the one speaker of the process. Say() adds to
 * m_queue under m_lock and wakes SpeakThread(), which takes texts out in order and speaks them
 * with the lock released. The free functions create the speaker on first use and share its
 * m_lastSpoken.
 */
#include "shell/core/xfTextSpeaker.h"

#include "environment/xf400EnvironmentControl.h"

xfTextSpeaker::xfTextSpeaker(std::unique_ptr<xfVoice> voice)
    : m_voice(std::move(voice))
{
    m_voiceAvailable = m_voice ? 1 : 0;
    m_append = 1;
    // Started last, so that the worker finds the voice and its flag already set.
    m_worker = std::thread([this] { SpeakThread(); });
}

xfTextSpeaker::~xfTextSpeaker()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        m_queue.clear();
        // Makes the wait's condition true; without it a sleeping worker would never see m_stopping
        // and join() would hang.
        m_signalled = true;
    }
    m_wake.notify_all();
    // A text being spoken is finished first.
    if (m_worker.joinable())
        m_worker.join();
    m_voice.reset();
}

int xfTextSpeaker::Say(const QString& text)
{
    if (!m_voice || !m_voiceAvailable)
        return 0;
    // A finished text, never a format: it is only cut to the buffer's size.
    const QString spoken = text.left(kMaxText);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_stopping && m_queue.size() < kMaxQueued) {
            if (!m_append)
                m_queue.clear();
            m_queue.append(spoken);
            m_signalled = true;
        }
    }
    m_wake.notify_one();
    return 1;
}

QStringList xfTextSpeaker::Queued() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue;
}

void xfTextSpeaker::SpeakThread()
{
    for (;;) {
        QString text;
        bool idle = false;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_queue.isEmpty()) {
                // Cleared under the same lock that found the queue empty, so a leftover signal
                // causes no extra round and a new one cannot slip in between.
                m_signalled = false;
                idle = true;
                if (m_stopping)
                    break;
                // A signal that came while a text was spoken is not lost:
                // the queue is looked at again before waiting.
                m_wake.wait(lock, [this] { return m_signalled; });
                m_signalled = false;
            } else {
                text = m_queue.takeFirst();
            }
        }
        if (idle)
            continue;
        // Empty texts are skipped; the lock is never held while speaking.
        if (!text.isEmpty() && m_voiceAvailable && m_voice)
            m_voice->Speak(text);
    }
    if (m_voice)
        m_voice->Finish();
}

namespace {

std::function<std::unique_ptr<xfVoice>()>& voiceFactory()
{
    static std::function<std::unique_ptr<xfVoice>()> factory;
    return factory;
}

std::unique_ptr<xfTextSpeaker>& speaker()
{
    static std::unique_ptr<xfTextSpeaker> s;
    return s;
}

} // namespace

void xfSetVoiceFactory(std::function<std::unique_ptr<xfVoice>()> factory)
{
    // Consulted only when a speaker is made; an existing one keeps its voice until
    // xfResetTextSpeaker().
    voiceFactory() = std::move(factory);
}

xfTextSpeaker* xfGetTextSpeaker()
{
    if (!speaker())
        speaker() = std::make_unique<xfTextSpeaker>(voiceFactory() ? voiceFactory()() : nullptr);
    return speaker().get();
}

void xfForgetSpokenText()
{
    if (speaker())
        speaker()->m_lastSpoken.clear();
}

void xfResetTextSpeaker()
{
    // Blocks until the text being spoken ends; pointers from xfGetTextSpeaker() are invalid
    // afterwards.
    speaker().reset();
}

void xfSpeakText(const QString& text, int force)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->m_EnableSpeak)
        return;
    xfTextSpeaker* s = xfGetTextSpeaker();
    // The prompts in xfSpokenPrompts.cpp set m_lastSpoken too, so a text they just spoke is
    // skipped here once.
    if (!force && text == s->m_lastSpoken) {
        s->m_lastSpoken.clear();
        return;
    }
    s->Say(text);
    s->m_lastSpoken = text;
}
