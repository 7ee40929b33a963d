/*
 * Speaks one text at a time through Qt and holds the calling thread until the engine has finished.
 * Speak makes the engine on its first call and Finish destroys it, so both belong on the same
 * thread. State changes are collected in m_states under m_lock, from which States hands out a
 * copy. The installed factory makes such a voice only when an engine is there.
 */
#include "shell/xfQtTextToSpeechVoice.h"

#include "environment/xfTrace.h"

#include <QEventLoop>
#include <QTimer>

xfQtTextToSpeechVoice::xfQtTextToSpeechVoice(const QString& engine)
    : m_engine(engine)
{
}

xfQtTextToSpeechVoice::~xfQtTextToSpeechVoice() = default;

bool xfQtTextToSpeechVoice::Available(const QString& engine)
{
    const QStringList engines = QTextToSpeech::availableEngines();
    return engine.isEmpty() ? !engines.isEmpty() : engines.contains(engine);
}

QList<QTextToSpeech::State> xfQtTextToSpeechVoice::States() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_states;
}

void xfQtTextToSpeechVoice::Speak(const QString& text)
{
    if (!m_speech) {
        // A QObject belongs to the thread that creates it, which is why the engine is made here
        // and not in the constructor.
        m_speech = m_engine.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(m_engine);
        QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, m_speech.get(),
                         [this](QTextToSpeech::State state) {
                             std::lock_guard<std::mutex> lock(m_lock);
                             m_states.append(state);
                         });
    }
    if (m_speech->state() == QTextToSpeech::Error) {
        xfTrace(QStringLiteral("Speech: the engine %1 is in error").arg(m_engine));
        return;
    }
    // Spoken synchronously: the loop runs until the engine is done with the
    // text, or gives up on it (a generous limit by its length).
    QEventLoop loop;
    bool started = false;
    // Ready ends the wait only after Speaking was seen, since an engine may also report Ready
    // before it begins.
    const auto connection = QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, &loop,
                                             [&](QTextToSpeech::State state) {
                                                 if (state == QTextToSpeech::Speaking)
                                                     started = true;
                                                 else if (state == QTextToSpeech::Error
                                                          || (started && state == QTextToSpeech::Ready))
                                                     loop.quit();
                                             });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Ten seconds plus 200 ms a character: 50 characters give 20000 ms. The cap of 100000
    // characters keeps the product within an int.
    limit.start(10000 + int(qMin<qsizetype>(text.size(), 100000)) * 200);
    m_speech->say(text);
    if (m_speech->state() == QTextToSpeech::Speaking)
        started = true;
    // An error may already be reported inside say(). A quit() before exec() has no effect, so
    // entering the loop then would wait for the whole time limit.
    if (m_speech->state() != QTextToSpeech::Error)
        loop.exec();
    QObject::disconnect(connection);
}

void xfQtTextToSpeechVoice::Finish()
{
    // A later Speak makes a fresh engine; the recorded states remain.
    m_speech.reset();
}

void xfInstallSystemVoice()
{
    // Availability is asked each time the factory runs, not once at installation.
    xfSetVoiceFactory([]() -> std::unique_ptr<xfVoice> {
        if (!xfQtTextToSpeechVoice::Available())
            return nullptr;
        return std::make_unique<xfQtTextToSpeechVoice>();
    });
}
