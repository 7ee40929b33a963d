#pragma once

#include "host/xfQuovane400Response.h"

#include <QString>

// What the gateway tells of itself in the header of its "GETSRVENV"
// answer: version, build and library of the gateway, the CGI layer's
// character sets and the usual CGI variables. Filled after sign-on and kept
// for the run; a second load overwrites only the values its header names.
class xfHttpServerEnvironment
{
public:
    xfHttpServerEnvironment() = default;

    // Fills the members from the answer's header and applies the
    // gateway-dependent adjustments to the environment. True when the
    // gateway build is older than "5.0.0.6" (the host-text mode was then
    // cleared).
    bool LoadHeaderValues();

    xfQuovane400Response m_answer;

    QString m_gatewayVersion;   // QUOVANE_VERSION
    QString m_gatewayLibrary;   // QUOVANE_LIBRARY
    QString m_gatewayBuild;     // QUOVANE_CGI_BUILD
    QString m_remoteUser;       // REMOTE_USER
    QString m_remoteIdentity;   // REMOTE_IDENT
    QString m_remoteAddress;    // REMOTE_ADDR
    QString m_userAgent;        // HTTP_USER_AGENT
    QString m_authType;         // AUTH_TYPE
    QString m_gatewayInterface; // GATEWAY_INTERFACE
    QString m_serverName;       // SERVER_NAME
    int m_serverPort = 4400;    // SERVER_PORT
    QString m_serverProtocol;   // SERVER_PROTOCOL
    QString m_serverSoftware;   // SERVER_SOFTWARE
    QString m_cgiMode;          // CGI_MODE
    int m_cgiEbcdicCcsid = 280; // CGI_EBCDIC_CCSID
    int m_cgiAsciiCcsid = 819;  // CGI_ASCII_CCSID
    int m_ibmCcsid = 280;       // IBM_CCSID_VALUE
    QString m_accept;           // HTTP_ACCEPT
    QString m_pathInfo;         // PATH_INFO
    QString m_pathTranslated;   // PATH_TRANSLATED
    QString m_scriptName;       // SCRIPT_NAME
};

// The first gateway build whose user profiles may switch the host-text mode on.
inline constexpr const char* xfHostTextModeBuild = "5.0.0.6";
