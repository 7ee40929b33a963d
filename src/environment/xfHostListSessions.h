#pragma once

#include <memory>

class xfQuovane400Session;

// A gateway session of its own for a list that fetches outside the
// sign-on's session: the environment's base URL, user and password,
// connected; none when it does not connect.
std::unique_ptr<xfQuovane400Session> xfOpenEnvironmentSession();

// The host lists of the dictionary loading at sign-on, with the current
// session configuration's library and application and the signed-on user:
// "qvcmd.xml", then "qsfqrte.xml", then "imgtext.xml", none forced.
void xfLoadHostDictionaries(xfQuovane400Session& session);
