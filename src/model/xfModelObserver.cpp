/*
 * Links models and observers in both directions: one process-wide table maps each observed model
 * to its observers, and each observer lists its models in m_models. Attaching, detaching and
 * either side's destructor update both ends, so neither keeps a pointer to the other. m_observed
 * mirrors whether the model has a table entry, which lets unobserved models return without taking
 * the mutex. Observer callbacks run with the mutex released.
 */
#include "model/xfModelObserver.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

// The observer lists of the observed models. Made once and never destroyed,
// so that a model destroyed late at exit still finds it.
struct ObserverTable
{
    QMutex mutex;
    QHash<const xfObservedModel*, QList<xfModelObserver*>> lists;
};

ObserverTable& observerTable()
{
    static ObserverTable* const table = new ObserverTable;
    return *table;
}

} // namespace

xfModelObserver::~xfModelObserver()
{
    ObserverTable& table = observerTable();
    for (xfObservedModel* model : std::as_const(m_models)) {
        QMutexLocker lock(&table.mutex);
        const auto it = table.lists.find(model);
        if (it == table.lists.end())
            continue;
        it->removeAll(this);
        // An emptied list is erased together with the flag, so a set flag keeps meaning that the
        // table has an entry.
        if (it->isEmpty()) {
            table.lists.erase(it);
            model->m_observed = false;
        }
    }
}

xfObservedModel::~xfObservedModel()
{
    // The derived part of the model is already destroyed here, so OnModelDetached may compare the
    // pointer but not use it as the derived type.
    RemoveAllObservers();
}

qsizetype xfObservedModel::GetObserverCount() const
{
    if (!m_observed)
        return 0;
    ObserverTable& table = observerTable();
    QMutexLocker lock(&table.mutex);
    return table.lists.value(this).size();
}

void xfObservedModel::AddObserver(xfModelObserver* observer)
{
    if (!observer)
        return;
    {
        ObserverTable& table = observerTable();
        QMutexLocker lock(&table.mutex);
        // operator[] creates the entry when it is missing, hence the flag is set before the
        // duplicate check.
        QList<xfModelObserver*>& list = table.lists[this];
        m_observed = true;
        if (list.contains(observer))
            return;
        list.append(observer);
    }
    observer->m_models.append(this);
}

void xfObservedModel::RemoveObserver(xfModelObserver* observer)
{
    if (!observer || !m_observed)
        return;
    {
        ObserverTable& table = observerTable();
        QMutexLocker lock(&table.mutex);
        const auto it = table.lists.find(this);
        // removeAll answers the number removed; 0 means the observer was not attached, and its
        // m_models needs no change.
        if (it == table.lists.end() || !it->removeAll(observer))
            return;
        if (it->isEmpty()) {
            table.lists.erase(it);
            m_observed = false;
        }
    }
    observer->m_models.removeAll(this);
}

void xfObservedModel::RemoveAllObservers()
{
    if (!m_observed)
        return;
    QList<xfModelObserver*> observers;
    {
        ObserverTable& table = observerTable();
        QMutexLocker lock(&table.mutex);
        observers = table.lists.take(this);
        m_observed = false;
    }
    // Every back link is cut before the first callback, so an observer that deletes itself there
    // no longer looks up this model.
    for (xfModelObserver* observer : observers)
        observer->m_models.removeAll(this);
    for (xfModelObserver* observer : observers)
        observer->OnModelDetached(this);
}

void xfObservedModel::UpdateAllObservers(xfModelObserver* sender, xfModelMessage* message)
{
    if (!m_observed)
        return;
    ObserverTable& table = observerTable();
    QList<xfModelObserver*> snapshot;
    {
        QMutexLocker lock(&table.mutex);
        // The loop walks a copy, so observers attached during it first hear the next message.
        snapshot = table.lists.value(this);
    }
    for (xfModelObserver* observer : snapshot) {
        if (observer == sender)
            continue;
        // An observer an earlier one took out is not told any more.
        {
            // The lock covers the lookup only: QMutex is not recursive, and an OnUpdate that
            // attaches or detaches would deadlock.
            QMutexLocker lock(&table.mutex);
            const auto it = table.lists.constFind(this);
            if (it == table.lists.cend() || !it->contains(observer))
                continue;
        }
        observer->OnUpdate(this, message);
    }
}
