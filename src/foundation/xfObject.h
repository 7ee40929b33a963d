#pragma once

// Base of the objects that the owning object arrays hold: anything that can
// be destroyed through a pointer to this base.
class xfObject
{
public:
    xfObject() = default;
    virtual ~xfObject() = default;

    xfObject(const xfObject&) = default;
    xfObject& operator=(const xfObject&) = default;
};
