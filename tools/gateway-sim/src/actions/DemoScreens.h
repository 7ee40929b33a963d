#pragma once

#include "DemoCustomers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace qvsim {

struct ActionContext;
struct SubfileQuery;

// One job of the demo application: started by START, driven by display
// requests, found again by its job key K18 (and only by its own user).
struct DemoJob {
    enum class Screen { Menu, List, Confirm, Detail, Attach, Choice, Sql, SqlCity, News, Info, Documents, Cards };
    QString user;
    QString jobName;
    QString jobNumber;
    QString jobKey;       // K18, 18 characters
    QString programKey;   // KPGM18, 18 characters, the job number first
    Screen screen = Screen::Menu;
    int top = 1;          // first record of the customer page shown
    // The window formats over the list: the customer record and the option
    // that the confirmation window (and its detail window) are about.
    int windowRecord = 0;
    QString windowOption;
    // The values of the choices screen DEMOCHOICE as its program keeps
    // them: a request carries only the fields the user changed.
    QHash<QString, QString> choiceValues;
    // A job started on the attachment display file ends when it is left.
    bool startedOnAttach = false;
    // The software notice shown (1 to 3) of DEMONEWS.
    int notice = 0;
    bool startedOnNews = false;
    // The text file of DEMODOCS's large-object field as its program keeps
    // it: the bytes the last request brought back (empty: the demo's own).
    QByteArray documentNote;
    // DEMODOCS's file fields as its program keeps them: the host path of
    // the last upload, the chosen local file and the chosen IFS file.
    QString documentUpload;
    QString documentLocal;
    QString documentHostFile;
    // The customers (indexes into demoCustomers()) the list's subfile holds,
    // record 1 first, as the last READSUBFILE selected and sorted them; empty
    // while it holds every customer in code order (as the program writes it).
    // The records of the rows a request sends are these.
    QList<int> subfileOrder;
    // The customer cards grouped by city (F8 switches): the program then
    // writes them in city order and asks the list to group them.
    bool cardsByCity = false;
};

constexpr int kDemoPageSize = 15;
// The rows of a page of the customer list: kDemoPageSize until the job's
// environment variable QVSFLSIZ of the list's subfile (a batch QVPUTENV)
// gives another number; 0 restores the program's own.
int demoListPageSize();
void setDemoListPageSize(int rows);
// Customers on a page of the customer cards (two lines each).
constexpr int kDemoCardPageSize = 8;
inline const QString kDemoLibrary = QStringLiteral("QVDEMO");

// Starts a demo job for the request's user and answers its menu (the
// command DEMOBATCH answers PROCEED without a display file instead).
void startDemoJob(ActionContext& c);

// The job of this key for the requesting user; false when there is none.
bool findDemoJob(const ActionContext& c, const QString& jobKey, DemoJob* out);
// Keeps `job` under its key, for the job's next request.
void storeDemoJob(const DemoJob& job);

// Format data of answers.
// 99 indicators packed: 25 lower-case hexadecimal digits, indicator 4k+1 in
// the lowest bit of digit k.
QByteArray packedIndicators(const QSet<int>& on);
// <NAME O="NAME">value</NAME>
QByteArray fieldElement(const QString& name, const QString& value);
// A field of record format `format`: the element keeps the field's full
// name, its "O" names the field as the client's definition reader does
// (without the leading format name).
QByteArray formatFieldElement(const QString& format, const QString& name, const QString& value);
// QVROW elements of customers, numbered from `firstRecord`.
QByteArray customerRows(const QList<DemoCustomer>& customers, int firstRecord);
// The subfile values and the end-of-file mark of a page of `sent` rows from
// `firstRecord` out of `total`.
QByteArray subfileValues(int firstRecord, int sent, int total,
                         const QString& subfile = QStringLiteral("QVCUSTSFL"), int pageSize = kDemoPageSize);

} // namespace qvsim
