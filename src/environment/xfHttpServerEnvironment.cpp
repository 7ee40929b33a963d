/*
 * Copies the header of the gateway's answer into the members and then adjusts the environment to
 * the gateway found. Two tables tie each header element to a text or a number member, so one loop
 * serves them all. The answer must be in m_answer before the call; without a header the members
 * keep their values, and the environment is still adjusted from them.
 */
#include "environment/xfHttpServerEnvironment.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "host/xfXmlHelpers.h"

#include <QDir>

#include <libxml/tree.h>

bool xfHttpServerEnvironment::LoadHeaderValues()
{
    // A new header value needs a member and one row here; the rows point straight at the members
    // of this object.
    struct Text { const char* name; QString* member; };
    struct Number { const char* name; int* member; };
    const Text texts[] = {
        {"QUOVANE_VERSION", &m_gatewayVersion}, {"QUOVANE_LIBRARY", &m_gatewayLibrary},
        {"QUOVANE_CGI_BUILD", &m_gatewayBuild}, {"REMOTE_USER", &m_remoteUser},
        {"REMOTE_IDENT", &m_remoteIdentity}, {"REMOTE_ADDR", &m_remoteAddress},
        {"HTTP_USER_AGENT", &m_userAgent}, {"AUTH_TYPE", &m_authType},
        {"GATEWAY_INTERFACE", &m_gatewayInterface}, {"SERVER_NAME", &m_serverName},
        {"SERVER_PROTOCOL", &m_serverProtocol}, {"SERVER_SOFTWARE", &m_serverSoftware},
        {"CGI_MODE", &m_cgiMode}, {"HTTP_ACCEPT", &m_accept}, {"PATH_INFO", &m_pathInfo},
        {"PATH_TRANSLATED", &m_pathTranslated}, {"SCRIPT_NAME", &m_scriptName},
    };
    const Number numbers[] = {
        {"SERVER_PORT", &m_serverPort}, {"CGI_EBCDIC_CCSID", &m_cgiEbcdicCcsid},
        {"CGI_ASCII_CCSID", &m_cgiAsciiCcsid}, {"IBM_CCSID_VALUE", &m_ibmCcsid},
    };

    if (const xmlNode* head = m_answer.m_headElement) {
        for (const xmlNode* e = head->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            // libxml2 allocates this copy, so it is released with xmlFree as soon as the QString
            // has its own.
            xmlChar* content = xmlNodeGetContent(e);
            if (!content)
                continue;
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
            const char* name = reinterpret_cast<const char*>(e->name);
            // Names are compared exactly, case included. An unknown element matches no row, and of
            // a repeated one the last value stays.
            for (const Text& t : texts)
                if (qstrcmp(name, t.name) == 0)
                    *t.member = value;
            for (const Number& n : numbers)
                if (qstrcmp(name, n.name) == 0)
                    *n.member = xfResponseDecimal(value);
        }
    }

    xf400EnvironmentControl* environment = xfGetEnvironment();
    environment->SetGatewayLibrary(m_gatewayLibrary);
    // Only this exact library name clears the integrated look; for others the setting stays as it
    // was.
    if (m_gatewayLibrary == QLatin1String("QUOV4R0450"))
        environment->m_integratedLook = 0;
    if (environment->IsReleaseVersionRequired()) {
        // The library names a local folder: only a valid IBM i name may.
        // The release folder goes below a known installation only: an
        // empty or relative install folder would place it wherever the
        // process happens to run.
        const QString install = environment->GetInstallDirectory();
        if (!xfIsValidIbmiName(m_gatewayLibrary))
            xfTrace(QStringLiteral("LoadHeaderValues: gateway library is not a valid name"));
        else if (QDir::isAbsolutePath(install))
            environment->EnsureDirectory(QDir(install).filePath(m_gatewayLibrary));
    }
    // A result of 0, the same build, does not count as older. The mode is only ever cleared here,
    // never switched on.
    const bool older = xfCompareVersions(m_gatewayBuild, QLatin1String(xfHostTextModeBuild)) < 0;
    if (older)
        environment->m_hostTextMode = 0;
    return older;
}
