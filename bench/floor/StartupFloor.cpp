// The floor of the start-up benchmark: a bare Qt Widgets program that opens
// one window and makes one plain HTTP request with libcurl (as the client
// talks to its gateway). When the answer is in and the window has been
// painted it writes the monotonic clock (CLOCK_MONOTONIC, nanoseconds) as
// "painted=N" into the file named by its first argument, and ends.
// Usage: qv-startup-floor MARKFILE URL
#include <QApplication>
#include <QEvent>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <curl/curl.h>

#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

size_t keep(char* data, size_t size, size_t count, void* into)
{
    static_cast<QByteArray*>(into)->append(data, qsizetype(size * count));
    return size * count;
}

bool fetch(const QByteArray& url)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    long status = 0;
    const bool ok = curl_easy_perform(curl) == CURLE_OK
                    && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_easy_cleanup(curl);
    return ok && !body.isEmpty();
}

class Window : public QWidget
{
public:
    explicit Window(QString mark) : m_mark(std::move(mark)) {}

protected:
    bool event(QEvent* e) override
    {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::Paint && !m_written) {
            m_written = true;
            QTimer::singleShot(0, this, [this] {
                QSaveFile file(m_mark);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(QByteArray("painted=") + QByteArray::number(monotonicNs()) + '\n');
                    file.commit();
                }
                QApplication::quit();
            });
        }
        return done;
    }

private:
    QString m_mark;
    bool m_written = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv-startup-floor MARKFILE URL\n");
        return 2;
    }
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (!fetch(argv[2])) {
        std::fprintf(stderr, "qv-startup-floor: no answer from %s\n", argv[2]);
        return 1;
    }
    Window window(QString::fromLocal8Bit(argv[1]));
    window.resize(800, 600);
    window.show();
    const int code = app.exec();
    curl_global_cleanup();
    return code;
}
