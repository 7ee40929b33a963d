#pragma once

// The gateway session as a record-format model holds it. The host
// connection's session class derives from it; the format model only keeps
// the pointer and, when it owns the session, deletes it.
class xfModelSession
{
public:
    virtual ~xfModelSession() = default;
};
