/*
 * Finds the handler for a request by program and action, reads request parameters and hands a
 * handler's log note on to whoever takes it. Program names are lowercased when stored and when
 * looked up, while action names must match in case. The note is kept per thread, so setLogNote and
 * takeLogNote must run on the same one.
 */
#include "ActionTable.h"

#include <QStringList>

namespace qvsim {

namespace {
// A worker serves one request at a time: the note lives with its thread.
thread_local QString t_logNote;
} // namespace

void setLogNote(const QString& note)
{
    t_logNote = note;
}

QString takeLogNote()
{
    QString note = t_logNote;
    // Without this the note would also appear with the next request on this thread.
    t_logNote.clear();
    return note;
}

QString requestChildNames(const ActionContext& c)
{
    QStringList names;
    if (c.document)
        for (const auto& p : c.document->head)
            names << p.first;
    return names.join(QLatin1Char(','));
}

QString ActionContext::param(const QString& name) const
{
    if (document)
        return document->value(name);
    for (const auto& p : query)
        if (p.first == name)
            return p.second;
    return QString();
}

void ActionTable::add(const QString& program, const QString& action, ActionHandler handler)
{
    m_table[program.toLower()].insert(action, std::move(handler));
}

void ActionTable::setFallback(const QString& program, ActionHandler handler)
{
    // Creates an empty entry if there is none: find gives up on a program missing from m_table
    // before it looks at the fallbacks.
    m_table[program.toLower()];
    m_fallbacks.insert(program.toLower(), std::move(handler));
}

const ActionHandler* ActionTable::find(const QString& program, const QString& action) const
{
    const auto prog = m_table.constFind(program.toLower());
    if (prog == m_table.constEnd())
        return nullptr;
    const auto it = prog->constFind(action);
    if (it != prog->constEnd())
        return &it.value();
    const auto fb = m_fallbacks.constFind(program.toLower());
    return fb == m_fallbacks.constEnd() ? nullptr : &fb.value();
}

bool ActionTable::hasProgram(const QString& program) const
{
    return m_table.contains(program.toLower());
}

QStringList ActionTable::actions(const QString& program) const
{
    QStringList names = m_table.value(program.toLower()).keys();
    names.sort();
    return names;
}

} // namespace qvsim
