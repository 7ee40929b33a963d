// The host menu of the signed-on user: the menu header (GETMNUINF), an
// XFMDOC whose elements name the menu library, the menu name, the company
// and the time stamp of the menu, and the menu document itself (GETUMNU).
// Both come from menu/ of the data folder (else of the simulator's own):
// menu.conf holds the header values, <MNUNAME>.xml the document. The
// document's root carries the USEMNUTRE the request sent (attribute
// QVSIMUSEMNUTRE) so that a test can see which form was asked for.
#include "ActionTable.h"
#include "SimData.h"

#include <QFile>
#include <QFileInfo>


namespace qvsim {

namespace {

const char* const kHeaderNames[] = {"MNULIB", "MNUNAME", "COMPID", "MNUFDATE", "MNUFTIME", "USEMNUTREE"};

QString menuFolder(const ActionContext& c)
{
    const QString own = c.data->folder() + QStringLiteral("/menu");
    if (QFileInfo(own).isDir())
        return own;
    return defaultDataFolder() + QStringLiteral("/menu");
}

QList<QPair<QString, QString>> menuHeader(const ActionContext& c)
{
    QList<QPair<QString, QString>> values;
    QFile f(menuFolder(c) + QStringLiteral("/menu.conf"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return values;
}

void menuInfo(ActionContext& c)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XFMDOC>";
    for (const auto& v : menuHeader(c))
        for (const char* name : kHeaderNames)
            if (v.first == QLatin1String(name))
                x += "<" + QByteArray(name) + ">" + AnswerDocument::escape(v.second) + "</" + QByteArray(name) + ">";
    x += "</XFMDOC>\n";
    c.rawBody = true;
    c.body = x;
}

void userMenu(ActionContext& c)
{
    QString name;
    for (const auto& v : menuHeader(c))
        if (v.first == QLatin1String("MNUNAME"))
            name = v.second;
    QFile f(menuFolder(c) + QLatin1Char('/') + name + QStringLiteral(".xml"));
    if (!SimData::isIbmiName(name.toUpper()) || !f.open(QIODevice::ReadOnly)) {
        c.answer.setProgramError(QStringLiteral("QVS0404"), QStringLiteral("Menu %1 is not available.").arg(name));
        return;
    }
    QByteArray document = f.readAll();
    const QString useTree = c.param(QStringLiteral("USEMNUTRE"));
    document.replace("<XFMDOC", "<XFMDOC QVSIMUSEMNUTRE=\"" + AnswerDocument::escape(useTree.isNull() ? QStringLiteral("*NONE") : useTree) + "\"");
    c.rawBody = true;
    c.body = document;
}

} // namespace

void registerMenuActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("GETMNUINF"), menuInfo);
    t.add(program::Display, QStringLiteral("GETUMNU"), userMenu);
}

} // namespace qvsim
