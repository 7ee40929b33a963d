#pragma once

#include <QList>

class xfObservedModel;
class xfModelMessage;

// An observer of a model (a view, a frame, a bar): told of every change the
// model announces. Model and observer know of each other, so whichever goes
// first takes itself out of the other's list: no notification ever reaches
// a destroyed observer.
class xfModelObserver
{
public:
    xfModelObserver() = default;
    xfModelObserver(const xfModelObserver&) = delete;
    xfModelObserver& operator=(const xfModelObserver&) = delete;
    virtual ~xfModelObserver();

    virtual void OnUpdate(xfObservedModel* model, xfModelMessage* message) = 0;
    // The model dropped all its observers (it is being destroyed, or its
    // owner detached everyone): a view that keeps a pointer to it lets go.
    virtual void OnModelDetached(xfObservedModel* model) { (void)model; }

private:
    friend class xfObservedModel;
    QList<xfObservedModel*> m_models;
};

// The observer list of a model. Observers are not owned.
class xfObservedModel
{
public:
    xfObservedModel() = default;
    xfObservedModel(const xfObservedModel&) = delete;
    xfObservedModel& operator=(const xfObservedModel&) = delete;
    virtual ~xfObservedModel();

    // Attaching an observer twice keeps one entry.
    void AddObserver(xfModelObserver* observer);
    void RemoveObserver(xfModelObserver* observer);
    void RemoveAllObservers();
    qsizetype GetObserverCount() const;

    // Tells every observer except `sender` of `message`. Observers may attach
    // or detach observers while being told; one detached meanwhile is skipped.
    void UpdateAllObservers(xfModelObserver* sender, xfModelMessage* message);

private:
    friend class xfModelObserver;
    // Made with the first observer: most models (the cells of subfile rows)
    // never have one.
    // Set while the model has observers. Their lists are kept in one table
    // beside the models: most models (every cell of every subfile row is
    // one) never have any, and a flag costs them no word of their own.
    bool m_observed = false;
};
