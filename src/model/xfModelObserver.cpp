#include "model/xfModelObserver.h"

#include <utility>

xfModelObserver::~xfModelObserver()
{
    for (xfObservedModel* model : std::as_const(m_models))
        if (model->m_observers)
            model->m_observers->removeAll(this);
}

xfObservedModel::~xfObservedModel()
{
    RemoveAllObservers();
}

void xfObservedModel::AddObserver(xfModelObserver* observer)
{
    if (!observer)
        return;
    if (!m_observers)
        m_observers = std::make_unique<QList<xfModelObserver*>>();
    if (m_observers->contains(observer))
        return;
    m_observers->append(observer);
    observer->m_models.append(this);
}

void xfObservedModel::RemoveObserver(xfModelObserver* observer)
{
    if (!observer || !m_observers || !m_observers->removeAll(observer))
        return;
    observer->m_models.removeAll(this);
}

void xfObservedModel::RemoveAllObservers()
{
    if (!m_observers)
        return;
    const QList<xfModelObserver*> observers = std::exchange(*m_observers, {});
    for (xfModelObserver* observer : observers)
        observer->m_models.removeAll(this);
    for (xfModelObserver* observer : observers)
        observer->OnModelDetached(this);
}

void xfObservedModel::UpdateAllObservers(xfModelObserver* sender, xfModelMessage* message)
{
    if (!m_observers || m_observers->isEmpty())
        return;
    const QList<xfModelObserver*> snapshot = *m_observers;
    for (xfModelObserver* observer : snapshot) {
        if (observer == sender || !m_observers || !m_observers->contains(observer))
            continue;
        observer->OnUpdate(this, message);
    }
}
