#pragma once

#include "host/xfHostResponse.h"
#include "host/xfQuovane400Message.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

class xfFormatModel;

// The action the client is to take after an answer, from its ACTION text.
enum xfQuovane400Action {
    xfActionNone = 0,
    xfActionProceed = 1,
    xfActionNewFormat = 2,
    xfActionRewind = 3,
    xfActionRetry = 4,
    xfActionProgramError = 5,
    xfActionQuit = 6,
    xfActionNoEntry = 7,
    xfActionDisabledUser = 8,
    xfActionNoRecord = 9,
    xfActionChangePassword = 10,
};

// The action code of an ACTION text (exact, case-sensitive); 0 for any
// other text.
int xfActionCodeOf(const QString& action);

// The tree decoder of gateway answers (root QVDOC, header QVHEAD): keeps
// every header value, maps ACTION to an action code and sorts the host
// messages into the message list and the action-message list. Callers read
// the members directly after a decode.
class xfQuovane400Response : public xfHostResponse
{
public:
    xfQuovane400Response();
    ~xfQuovane400Response() override = default;

    // Reset, load the file and walk it; the action code (0 on any failure).
    virtual int DecodeHostResponse(const QString& path);
    // The same over the answer body kept in memory. The model is not used by
    // this decoder.
    virtual int DecodeHostResponseBuffer(const char* bytes, qsizetype length,
                                         xfFormatModel* model = nullptr);
    // Clears the action code, the numbers, the name lists, the element
    // references, MESSAGE and ERRORCODE. Other header texts keep their
    // values until an answer names them again; the message lists are kept.
    virtual void Reset();


    // Header texts.
    QString m_serverDate;          // SVRDATE
    QString m_serverTime;          // SVRTIME
    QString m_serverSystemName;    // SVRSYSNAME
    QString m_serverUser;          // SVRUSER
    QString m_action;              // ACTION
    QString m_jobKey;              // K18
    QString m_programKey;          // KPGM18
    QString m_displayFileName;     // DSPFNAME
    QString m_displayFileLibrary;  // QVDSPFLIB
    QString m_masterFormatName;    // MSTFMTN
    QString m_subfileRoll;         // QVSFLROLL
    QString m_subfileRollTop;      // QVSFLROLLTOP
    QString m_message;             // MESSAGE
    QString m_exceptionId;         // EXCEPTION_ID
    QString m_exceptionMessage;    // EXCEPTION_MESSAGE
    QString m_errorCodeText;       // ERRORCODE
    QString m_jobNumber;           // JOBNUMBER
    QString m_jobName;             // JOBNAME
    QString m_objectName;          // OBJNAME
    QString m_status;              // STATUS
    QString m_commandResult;       // CMDRES
    QString m_savePath;            // SAVEPATH
    QString m_readyPath;           // RDYPATH
    QString m_workingLibrary;      // WRKGLIB
    QString m_workingSubsystem;    // WRKGSBS
    QString m_wtdbLibrary;         // WTDBLIB
    QString m_query;               // QVQUERY

    // QVIND24: 24 indicator characters and a NUL behind them.
    char m_indicators[25] = {};
    int m_isWindow = 0;            // FMTISWIN begins with "Y"
    int m_hasSubfile = 0;          // DSPHAVESFL begins with "Y"
    QStringList m_formatNames;     // QVHEAD/QVFMTS
    QStringList m_stack;           // QVHEAD/STACK
    int m_passwordExpiryDays = -1; // PWDEXPDAYS
    qint64 m_passwordChangeDate = 0;    // PWDCHGDATE, local time
    qint64 m_displayFileTimeStamp = -1; // DSPFDATE + DSPFTIME, local time
    int m_displayFileCcsid = 0;    // DSPFCCSID
    int m_errorCode = 0;           // filled by the streaming decoder only

    // Elements of the document, valid until the next load.
    xmlNodePtr m_docElement = nullptr;     // QVDOC
    xmlNodePtr m_headElement = nullptr;    // QVHEAD
    xmlNodePtr m_dataElement = nullptr;    // QVDATA
    xmlNodePtr m_formatsElement = nullptr; // QVFMTS beside QVHEAD
    xmlNodePtr m_lastMessageElement = nullptr; // the last QVMSG
    xmlNodePtr m_userDataElement = nullptr;    // QVUSRDTA

    int m_actionCode = xfActionNone;
    xfQuovane400MessageList m_messages;
    xfQuovane400MessageList m_actionMessages;
    double m_decodeTime = 0;       // seconds the last decode took here
    double m_hostTime = 0;         // QVDCT

    // --- Format data of answers ---
    // Loads one format element (a child of the answer's QVFMTS) into the
    // format model the caller found for it: fields, indicators, subfile
    // values and, for a subfile, its rows. Answers the number of element
    // children handled (0 for a null element or model).
    int DecodeFormatData(xmlNodePtr formatElement, xfFormatModel* model);
    // The attributes "O", "E", "M", "B" (decimal), "name" and "encoding" of
    // a field element; an absent attribute leaves its output unchanged.
    static void GetFieldAttributes(const xmlNode* element, QString& o, QString& e, QString& m, int& b,
                                   QString& name, QString& encoding);
    // Reads the leading children of a QVROW: record number ("...RRN",
    // default 1), indicator text ("...D99", 8-bit) and change mark ("...ADC",
    // which ends the scan). Answers the row's first field element (or null).
    static xmlNodePtr DecodeSpecialFields(const xmlNode* row, int& recordNumber, QByteArray& indicators,
                                          QChar& changeMark);

protected:
    // Walks the loaded document into the members.
    void DecodeDocument();
    void WriteTimes(qint64 elapsedMs);
    // Stores one header value by its element name; false for a name the
    // header does not hold (the two lists are not among them).
    bool StoreHeaderText(const char* name, const QString& text, QString& dspfDate, QString& dspfTime,
                         bool& haveDate, bool& haveTime);

private:
    void StoreHeaderValue(const xmlNode* element, QString& dspfDate, QString& dspfTime,
                          bool& haveDate, bool& haveTime);
    void AddMessageElement(const xmlNode* element);
};

// The text of an answer element: the text of its first child that is not
// blank white space; empty when there is none or it is not text.
QString xfResponseElementText(const xmlNode* element);

// Decimal value of a text as the C run-time's atoi reads it (leading blanks,
// a sign, digits); 0 when it does not start with a number.
int xfResponseDecimal(const QString& text);
// The same over UTF-8 bytes (an element's characters as they arrived).
int xfResponseDecimal(QByteArrayView bytes);
// The text as a C-locale number with a point (leading blanks skipped, the
// longest number at its start); 0 when it is not a number.
double xfResponseDouble(const QString& text);

// The local time of a YYMMDD date (the client's two-digit year window:
// 00-69 is 20xx, 70-99 is 19xx) and HHMMSS time, or -1
// when they do not make a valid date and time.
qint64 xfDisplayFileTimeStamp(const QString& date, const QString& time);
