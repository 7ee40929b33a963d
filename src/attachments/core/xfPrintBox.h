#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// One spool document of the host's print box.
class xfPrintBox
{
public:
    QString m_description; // DSXPRTXT
    QString m_name;        // DSXUSRDT
    QString m_date;        // DSXPDATA
    QString m_time;        // DSXPTIME
    QString m_spoolNumber; // DSXSPLNB
    QString m_jobName;     // DSXJOBNA
    QString m_jobNumber;   // DSXJOBNU
    QString m_status;      // DSXPSTAT
    QString m_image1;      // DSXPIMG1: "EXEI://" host command or IFS path
    QString m_image2;      // DSXPIMG2
    QString m_localFile;   // set once the document is fetched
};

using xfPrintBoxList = std::vector<std::unique_ptr<xfPrintBox>>;

// Appends the entries of a print-box list file (QVDOC whose first child,
// blank text passed over, is PRINT; that child and every following sibling
// is one entry). A document that is not such a list appends nothing.
// Returns the number of entries in `list`.
int xfReadPrintBoxList(const QByteArray& document, xfPrintBoxList& list);

// The link a document is fetched through: the first link naming the PDF
// form ("*PDF"), else the second when it is set, else the first.
QString xfChoosePrintBoxLink(const xfPrintBox& entry);

// The host command that writes `user`'s list for the job `jobKey`; empty
// when `user` is no IBM i name (nothing is asked then).
QString xfPrintBoxListCommand(const QString& user, const QString& jobKey);
// Where the host leaves that list.
QString xfPrintBoxListPath(const QString& jobKey);
