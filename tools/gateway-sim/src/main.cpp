// qv-gateway-sim: the gateway's side of the HTTP protocol on 127.0.0.1.
#include "actions/IfsTree.h"
#include "DemoCustomers.h"
#include "FaultPlan.h"
#include "SimServer.h"
#include "TestCa.h"
#include "UserStore.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>


namespace {

// Turns the command line into server options, prepares the process and runs the server until a
// stop signal arrives. Most options are only collected, but the IFS root and the customer count
// take effect while the arguments are being read, and the help, test CA and password hash options
// end the program on the spot. After parsing, the order matters: the IFS root is settled and the
// stop signals are blocked before the server is built, and the port is printed only once the
// server has started. Errors leave through one helper with exit code 2.
const char* kUsage =
    "usage: qv-gateway-sim [options]\n"
    "  --port N            port on 127.0.0.1 (0, the default: any free port)\n"
    "  --data DIR          data folder (users, serverenv.conf, profiles/, applet/)\n"
    "  --users FILE        users file instead of DIR/users\n"
    "  --log FILE          request log, one JSON line per request\n"
    "  --tls-cert FILE     serve HTTPS with this certificate (PEM) ...\n"
    "  --tls-key FILE      ... and this key (PEM)\n"
    "  --tsa-cert FILE     answer RFC 3161 time-stamp queries at /tsa, signed\n"
    "                      with this certificate (PEM) ...\n"
    "  --tsa-key FILE      ... and this key (PEM)\n"
    "  --ifs-root DIR      root of the simulated IFS (default DIR/ifs of --data;\n"
    "                      without --data a private temporary folder, removed\n"
    "                      when the simulator ends)\n"
    "  --applet-auth       ask credentials for the applet folder too\n"
    "  --demo-customers N  customers of the demo's list, 1..300000 (default 300)\n"
    "  --fault SETTING        fault for the next requests, e.g. \"count=2&status=503\"\n"
    "                      keys: count status type packing delay cut path action\n"
    "  --make-test-ca DIR  write a test CA and a server certificate for\n"
    "                      127.0.0.1/localhost into DIR, then exit\n"
    "  --hash-password     read a password line from standard input, print the\n"
    "                      SHA-256 the users file wants, then exit\n"
    "The chosen port is the first line written to standard output.\n";

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString& text)
{
    std::fprintf(stderr, "qv-gateway-sim: %s\n", text.toLocal8Bit().constData());
    return 2;
}

} // namespace

namespace qvsim {
}

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    qvsim::SimOptions options;
    options.dataFolder = qvsim::defaultDataFolder();
    // The data folder already holds a default, so its value can't show whether the user named one;
    // these two flags decide later whether a private IFS folder is used.
    bool dataGiven = false;
    bool ifsGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves the loop index only when a value follows; otherwise it returns false and leaves
        // the target untouched. The value is taken as it stands, even if it begins with dashes.
        auto next = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            // The comma expression stores the number first and then yields !ok, so "abc" fails on
            // the conversion and 65536 on the range check.
            if (!next(&v) || (options.port = v.toInt(&ok), !ok) || options.port < 0 || options.port > 65535)
                return fail(QStringLiteral("--port needs a number 0..65535"));
        } else if (a == QLatin1String("--data")) {
            if (!next(&options.dataFolder))
                return fail(QStringLiteral("--data needs a folder"));
            dataGiven = true;
        } else if (a == QLatin1String("--users")) {
            if (!next(&options.usersFile))
                return fail(QStringLiteral("--users needs a file"));
        } else if (a == QLatin1String("--log")) {
            if (!next(&options.logFile))
                return fail(QStringLiteral("--log needs a file"));
        } else if (a == QLatin1String("--tls-cert")) {
            if (!next(&options.tlsCert))
                return fail(QStringLiteral("--tls-cert needs a file"));
        } else if (a == QLatin1String("--tls-key")) {
            if (!next(&options.tlsKey))
                return fail(QStringLiteral("--tls-key needs a file"));
        } else if (a == QLatin1String("--tsa-cert")) {
            if (!next(&options.tsaCert))
                return fail(QStringLiteral("--tsa-cert needs a file"));
        } else if (a == QLatin1String("--tsa-key")) {
            if (!next(&options.tsaKey))
                return fail(QStringLiteral("--tsa-key needs a file"));
        } else if (a == QLatin1String("--ifs-root")) {
            if (!next(&v))
                return fail(QStringLiteral("--ifs-root needs a folder"));
            qvsim::setIfsRoot(v);
            ifsGiven = true;
        } else if (a == QLatin1String("--applet-auth")) {
            options.appletAuth = true;
        } else if (a == QLatin1String("--demo-customers")) {
            bool ok = false;
            QString error;
            if (!next(&v))
                return fail(QStringLiteral("--demo-customers needs a number"));
            // Anything but a whole number in range gets the range as its answer.
            const int count = v.trimmed().toInt(&ok);
            if (!qvsim::setDemoCustomerCount(ok ? count : 0, &error))
                return fail(QStringLiteral("--demo-customers %1: %2").arg(v, error));
        } else if (a == QLatin1String("--fault")) {
            qvsim::Fault f;
            QString error;
            // With no value the parser is not called and the error stays empty, which selects the
            // general text below.
            if (!next(&v) || !qvsim::parseFault(v, &f, &error))
                return fail(error.isEmpty() ? QStringLiteral("--fault needs a setting") : error);
            // The option may be repeated; the faults are kept in the order given.
            options.faults.append(f);
        } else if (a == QLatin1String("--make-test-ca")) {
            QString error;
            if (!next(&v))
                return fail(QStringLiteral("--make-test-ca needs a folder"));
            // Runs as soon as it is met, so options further along the command line are not read.
            if (!qvsim::makeTestCa(v, &error))
                return fail(error);
            return 0;
        } else if (a == QLatin1String("--hash-password")) {
            std::string line;
            // The line end is not part of what getline stores, so the hash covers the password
            // alone. If the input is empty, an empty line is hashed.
            std::getline(std::cin, line);
            std::printf("%s\n", qvsim::UserStore::hashPassword(QByteArray::fromStdString(line)).constData());
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return fail(QStringLiteral("unknown option %1").arg(a));
        }
    }

    // The demo's own data stays as it is in the source tree: a run that
    // names no data folder keeps its IFS (uploads, settings, work files) in
    // a private folder of its own, gone when the simulator ends, so that no
    // run sees another's files.
    QTemporaryDir privateIfs(QDir::tempPath() + QStringLiteral("/qv-gateway-sim-ifs.XXXXXX"));
    // Naming either folder is enough to switch the private one off.
    if (!dataGiven && !ifsGiven) {
        if (!privateIfs.isValid())
            return fail(QStringLiteral("no private folder for the IFS: %1").arg(privateIfs.errorString()));
        QFile::setPermissions(privateIfs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qvsim::setIfsRoot(privateIfs.path());
    } else {
        // The constructor has already made the folder on disk, so an unneeded one is removed now
        // instead of lying empty during the run.
        privateIfs.remove();
    }

    // A client that goes away mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // INT and TERM are taken by one thread that stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that starts them, so this has to come before the
    // server and the waiting thread exist. A thread with these signals unblocked could receive one
    // with its default action, which ends the process without running destructors, and the private
    // folder would stay behind.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qvsim::SimServer server(options);
    QString error;
    if (!server.start(&error))
        return fail(error);

    std::printf("%d\n", server.port());
    // Output to a pipe is buffered, and without the flush a program waiting for the port could see
    // nothing while the server runs.
    std::fflush(stdout);

    // The signal set is copied into the thread, the server is referenced. One signal is taken and
    // then the thread ends; a further INT or TERM stays blocked and has no effect.
    std::thread([&server, stopSignals]() {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    }).detach();

    server.run();
    // Leaving by a normal return destroys the locals, which is what removes the private IFS
    // folder.
    return 0;
}
