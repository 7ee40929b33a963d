#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The request document that carries a local file to a host program:
// root QVDOC, QVHEAD with USER, COMPANYID, QVGRPID, QVLANGID, ACTION, the
// further text children `extra` in order, and ENCODEDXML with the file's
// content in Base64 (attribute encoding="base64"; empty when the file is
// missing or empty). Empty when the document cannot be built.
QByteArray xfBuildEncodedFileRequest(const QString& user, const QString& company, const QString& group,
                                     const QString& language, const QString& action,
                                     const QList<QPair<QString, QString>>& extra, const QString& localFile);
