#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class xfQuovane400Session;

// Starts `program` with `arguments` (a list: blanks stay inside their
// argument), writes `input` on its standard input and closes it, and waits
// while the event loop runs (the client repaints, its timers fire) until
// the program ends or `limitMs` has passed. 1 when it started, 0 when not;
// a program still running at the limit is left running.
int xfRunAndWait(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
                 int limitMs = 20 * 60 * 1000);

// One run of the outside signer for the attachments dialog: it takes the
// signer's certificate files from the IFS, builds its switches, runs it and
// finds its output files. The PIN goes on the signer's standard input,
// never on its command line ("/G" stays empty), and is cleared when the
// object goes.
class xfDigitalSigner
{
public:
    enum Operation { Sign = 0, Timestamp = 1, SignAndTimestamp = 2, Verify = 3 };

    explicit xfDigitalSigner(xfQuovane400Session* session = nullptr);
    ~xfDigitalSigner();
    xfDigitalSigner(const xfDigitalSigner&) = delete;
    xfDigitalSigner& operator=(const xfDigitalSigner&) = delete;

    // The certificate files the session configuration names (QVPFCE,
    // QVPKPR, QVPPFX, IFS paths) into the download folder, under their
    // base names; a name that is no plain file name is not fetched. Always 1.
    int FetchCertificateFiles();
    // Runs the signer on `input` with `workFolder` for its outputs; 1 when
    // it was started, 0 when there is no input or program or it did not
    // start (the out texts are left as they were then).
    int Run(const QString& input, const QString& workFolder, QString& signedFile, QString& timestampFile,
            QString& resultFile);
    // The switches Run passes (tests read them).
    QStringList Arguments(const QString& input, const QString& workFolder) const;

    QString m_program;
    QByteArray m_pin;
    QString m_tokenLibrary;
    QString m_downloadFolder;
    QString m_certificateFile1;
    QString m_rootCAFolder;
    QString m_certificateFile2;
    QString m_certificateFile3;
    QString m_tokenCertificatesFolder;
    QString m_signedExtension = QStringLiteral(".p7m");
    QString m_inboundFolder;
    QString m_outboundFolder;
    int m_operation = Sign;
    xfQuovane400Session* m_session = nullptr;
};

// The outcome of a signer run as the result file tells it: on failure the
// code shown in "Error Signing File. Code %s"
// ("-997" … "-991" or the signer's own ESITO); `trace` the failure's trace
// text (empty for a signer's ESITO).
struct xfSignerJudgement
{
    bool failed = false;
    QString code;
    QString trace;
    bool ok() const { return !failed; }
};
xfSignerJudgement xfJudgeSignerRun(int runResult, const QString& resultFile, int operation, const QString& signedFile);
