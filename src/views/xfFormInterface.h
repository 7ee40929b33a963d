#pragma once

class QWidget;

// What a field viewport asks of the top-level form that hosts its format
// (the session's form view, a popup form): moving the focus on and back
// and the form's window. A plain format viewport has none; the form
// installs itself on its root viewport and field viewports reach it
// through their master.
class xfFormInterface
{
public:
    virtual ~xfFormInterface() = default;
    virtual void MoveToNextControl() {}
    virtual void MoveToPreviousControl() {}
    virtual QWidget* GetFormWindow() const { return nullptr; }
    // Builds the title of the session document the form shows again (a
    // page roll may have changed the values it is made of).
    virtual void RefreshDocumentTitle() {}
    // A picture is painted behind the form: its static controls leave
    // their background unpainted so that the picture shows through them.
    virtual bool HasBackgroundPicture() const { return false; }
};
