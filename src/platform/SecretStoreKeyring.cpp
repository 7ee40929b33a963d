// The desktop keyring back end of the secret store, on libsecret.
//
// GLib's headers name struct members "signals", which Qt defines as a
// keyword: the macro is set aside while they are read.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "platform/SecretStore.h"

#include "platform/Seams.h"

#include <QByteArray>
#include <QFileInfo>

namespace qv::platform {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = {
        "org.quovane400.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

const char* const kServiceName = "org.freedesktop.secrets";

// Logs a libsecret failure (never a value) and frees it.
void traceError(const char* what, GError* error)
{
    if (!error)
        return;
    trace(QStringLiteral("Secret Service: %1: %2").arg(QLatin1String(what), QString::fromUtf8(error->message)));
    g_error_free(error);
}

// True when the session bus has a name owner for `name`, or can start it.
bool busAnswersFor(GDBusConnection* bus, const char* name)
{
    GError* error = nullptr;
    GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    bool answers = false;
    if (owned) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        answers = has;
    } else {
        traceError("NameHasOwner", error);
    }
    if (answers)
        return true;
    error = nullptr;
    GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  &error);
    if (!names) {
        traceError("ListActivatableNames", error);
        return false;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(names, "(as)", &iter);
    const gchar* each = nullptr;
    while (!answers && g_variant_iter_next(iter, "&s", &each))
        answers = g_strcmp0(each, name) == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return answers;
}

// Stores one item in the default collection; false when the keyring
// refused it.
bool storeItem(const QString& name, const QString& value)
{
    const QByteArray key = name.toUtf8();
    QByteArray secret = value.toUtf8();
    const QByteArray label = QStringLiteral("Quovane400: %1").arg(name).toUtf8();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secret.constData(), nullptr, &error, "name", key.constData(),
                                                       nullptr);
    secret.fill('\0');
    traceError("store", error);
    return stored;
}

} // namespace

bool secretServiceAvailable()
{
    // Without a session bus address (and no bus at the runtime folder's
    // standard place) there is nothing to ask; GLib would otherwise try to
    // launch a bus of its own.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus")))
            return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        traceError("session bus", error);
        return false;
    }
    // A session bus that goes away must not end the client with it.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    const bool answers = !g_dbus_connection_is_closed(bus) && busAnswersFor(bus, kServiceName);
    g_object_unref(bus);
    return answers;
}

KeyringSecretStore::KeyringSecretStore(FileSecretStore* fallback) : m_fallback(fallback) {}

std::optional<QString> KeyringSecretStore::readKeyring(const QString& name)
{
    const QByteArray key = name.toUtf8();
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (!value) {
        traceError("lookup", error);
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(value);
    secret_password_free(value);
    return text;
}

std::optional<QString> KeyringSecretStore::read(const QString& name)
{
    if (auto value = readKeyring(name))
        return value;
    // A secret still in the file moves into the keyring as it is read.
    if (!m_fallback)
        return std::nullopt;
    const auto old = m_fallback->read(name);
    if (old && storeItem(name, *old) && readKeyring(name) == old)
        m_fallback->remove(name);
    return old;
}

bool KeyringSecretStore::write(const QString& name, const QString& value)
{
    if (storeItem(name, value)) {
        // The keyring holds it now: no copy stays in the file.
        if (m_fallback)
            m_fallback->remove(name);
        return true;
    }
    // A keyring that will not take it (locked, no one to unlock it): the
    // owner-only file keeps the secret rather than losing it.
    return m_fallback && m_fallback->write(name, value);
}

bool KeyringSecretStore::remove(const QString& name)
{
    const QByteArray key = name.toUtf8();
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "name", key.constData(), nullptr);
    const bool cleared = error == nullptr;
    traceError("clear", error);
    const bool fileCleared = !m_fallback || m_fallback->remove(name);
    return cleared && fileCleared;
}

int KeyringSecretStore::migrate()
{
    if (!m_fallback)
        return 0;
    int moved = 0;
    const QMap<QString, QString> left = m_fallback->entries();
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        // Only what the keyring gives back whole leaves the file.
        if (storeItem(it.key(), it.value()) && readKeyring(it.key()) == it.value() && m_fallback->remove(it.key()))
            ++moved;
    }
    return moved;
}

} // namespace qv::platform
