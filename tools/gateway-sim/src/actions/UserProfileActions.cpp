// The user-profile program: profile of a user before sign-on ("1") and the
// password change ("2", parameters P1 user, P2 current and P3 new password).
#include "ActionTable.h"
#include "SimData.h"

namespace qvsim {

namespace {

// Two handlers and a fallback are entered in the action table; each takes its input from the
// context and leaves its outcome in the context's answer. The profile lookup reports failures as
// action codes, while the password change and the fallback report them as program errors with a
// message id. Both handlers trim and upper-case the user name before asking the store, so " smith
// " and "SMITH" name the same user. A failed check returns at once, so later steps can rely on the
// earlier ones.
void userProfile(ActionContext& c)
{
    const QString name = c.param(QStringLiteral("U")).trimmed().toUpper();
    UserStore::User u;
    // An empty name counts as not found without the store being asked.
    if (name.isEmpty() || !c.data->users().find(name, &u)) {
        c.answer.setAction(QLatin1String(action::NoEntry));
        c.answer.addMessage(0, 30, QStringLiteral("User profile %1 not found.").arg(name));
        return;
    }
    if (u.disabled) {
        c.answer.setAction(QLatin1String(action::Disabled));
        c.answer.addMessage(0, 30, QStringLiteral("User profile %1 is disabled.").arg(name));
        return;
    }
    QByteArray profile;
    if (!c.data->userProfileXml(name, c.localPort, c.tls, &profile)) {
        c.answer.setAction(QLatin1String(action::NoRecord));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    // A negative value means there is nothing to report and leaves the header out; 0 is still
    // sent.
    if (u.pwdExpDays >= 0)
        c.answer.setHeader(QStringLiteral("PWDEXPDAYS"), QString::number(u.pwdExpDays));
    c.answer.setUserDataXml(profile);
}

void changePassword(ActionContext& c)
{
    const QString name = c.param(QStringLiteral("P1")).trimmed().toUpper();
    const QByteArray current = c.param(QStringLiteral("P2")).toUtf8();
    const QByteArray next = c.param(QStringLiteral("P3")).toUtf8();
    // The current password is checked before the new one is looked at, so a wrong current password
    // is reported even when the new one is also unacceptable.
    switch (c.data->users().check(name, current)) {
    case UserStore::Check::Unknown:
        c.answer.setProgramError(QStringLiteral("CPF2204"), QStringLiteral("User profile %1 not found.").arg(name));
        return;
    case UserStore::Check::BadPassword:
        c.answer.setProgramError(QStringLiteral("CPF22E2"), QStringLiteral("Password not correct for user profile %1.").arg(name));
        return;
    case UserStore::Check::Disabled:
        c.answer.setProgramError(QStringLiteral("CPF22E3"), QStringLiteral("User profile %1 is disabled.").arg(name));
        return;
    case UserStore::Check::Ok:
        break;
    }
    // The limit counts UTF-8 bytes, not characters: 64 two-byte letters make 128 and pass, 65 make
    // 130 and fail.
    if (next.isEmpty() || next.size() > 128) {
        c.answer.setProgramError(QStringLiteral("CPF2395"), QStringLiteral("The new password is not valid."));
        return;
    }
    if (next == current) {
        c.answer.setProgramError(QStringLiteral("CPD2361"), QStringLiteral("The new password is the same as the current one."));
        return;
    }
    c.data->users().setPassword(name, next);
    c.answer.setAction(QLatin1String(action::Proceed));
}

void unknownAction(ActionContext& c)
{
    c.answer.setProgramError(QStringLiteral("QVS0001"),
                             QStringLiteral("Action %1 is not known to the user-profile program.").arg(c.action));
}

} // namespace

void registerUserProfileActions(ActionTable& t)
{
    t.add(program::UserProfile, QStringLiteral("1"), userProfile);
    t.add(program::UserProfile, QStringLiteral("2"), changePassword);
    t.setFallback(program::UserProfile, unknownAction);
}

} // namespace qvsim
