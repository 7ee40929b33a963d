#include "model/xfModelObserver.h"

void xfObservedModel::AddObserver(xfModelObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void xfObservedModel::RemoveObserver(xfModelObserver* observer)
{
    m_observers.removeAll(observer);
}

void xfObservedModel::UpdateAllObservers(xfModelObserver* sender, xfModelMessage* message)
{
    const QList<xfModelObserver*> snapshot = m_observers;
    for (xfModelObserver* observer : snapshot) {
        if (observer == sender || !m_observers.contains(observer))
            continue;
        observer->OnUpdate(this, message);
    }
}
