#pragma once

#include <QList>

class xfObservedModel;
class xfModelMessage;

// An observer of a model (a view, a frame, a bar): told of every change the
// model announces. An observer detaches itself before it is destroyed.
class xfModelObserver
{
public:
    virtual ~xfModelObserver() = default;
    virtual void OnUpdate(xfObservedModel* model, xfModelMessage* message) = 0;
};

// The observer list of a model. Observers are not owned.
class xfObservedModel
{
public:
    xfObservedModel() = default;
    xfObservedModel(const xfObservedModel&) = delete;
    xfObservedModel& operator=(const xfObservedModel&) = delete;
    virtual ~xfObservedModel() = default;

    // Attaching an observer twice keeps one entry.
    void AddObserver(xfModelObserver* observer);
    void RemoveObserver(xfModelObserver* observer);
    void RemoveAllObservers() { m_observers.clear(); }
    qsizetype GetObserverCount() const { return m_observers.size(); }

    // Tells every observer except `sender` of `message`. Observers may attach
    // or detach observers while being told; one detached meanwhile is skipped.
    void UpdateAllObservers(xfModelObserver* sender, xfModelMessage* message);

private:
    QList<xfModelObserver*> m_observers;
};
