#pragma once

#include <QString>

#include <memory>

class QProcess;

// One run of the external query program: the client hands the connection
// data and the statement to the program in a parameter file (root
// QVCMDLINE, one QVARG per value: CGIURL, USER, PWD, K18, KPGM18, APPNAME,
// JOB, QUERY, OUTFILE) and the program writes the query answer document to
// the result file. The owner fills the statement and the job, adds the run
// to the manager (xfSQLThreadManager), which starts it on the frames' timer,
// polls IsFinished and then loads the result file.
//
// The parameter file carries the password: it is a 0600 file in the
// client's private temporary folder, named to the program by its path only,
// and deleted when the run is (the program deletes it once read).
class xfSQLThread
{
public:
    xfSQLThread();
    ~xfSQLThread();
    xfSQLThread(const xfSQLThread&) = delete;
    xfSQLThread& operator=(const xfSQLThread&) = delete;

    // Takes the gateway URL, user, password and application from the
    // environment and gives the run a new result file ("@SQ").
    void LoadConnectionSettings();
    // Starts the program (component code 2) with the one argument
    // "/F<parameter file>". Without a program the run counts as started and
    // finished; a program that cannot be started gives the run up. 1 or 0.
    int Start();
    // 1 when the run was started and its process is no longer running (or
    // none was made); else 0.
    int IsFinished();

    QString m_query;
    QString m_job;
    QString m_k18;
    QString m_kpgm18;
    QString m_resultFile;
    QString m_gatewayUrl;
    QString m_user;
    QString m_password;
    QString m_application;
    int m_started = 0;
    int m_givenUp = 0;
    int m_done = 0;
    qint64 m_processId = 0;
    // The parameter file of the started run (empty before).
    QString m_parameterFile;

private:
    bool writeParameterFile();
    std::unique_ptr<QProcess> m_process;
};
