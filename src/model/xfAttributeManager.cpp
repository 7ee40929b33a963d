/*
 * Sends a user's screen customisations to the host by two routes. Rule writes and deletes go
 * through postRule, which posts the pairs built by RuleFields and decodes the answer body;
 * placement changes and bulk rule deletes are SQL texts handed to runSql, which wraps each in a
 * CALL command. SetSession and SetModel must come first, and the public key fields are read when
 * an operation runs, so they must be filled before it. Operations that cover several formats run
 * one statement per answer format, so a failure can leave some formats changed and others not.
 */
#include "model/xfAttributeManager.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfGatewayNames.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "model/xfModelServices.h"

#include <memory>

namespace {

constexpr int kStatementLength = 2048;

QString doubleQuotes(const QString& text)
{
    return xfQuoteLiteralText(text);
}

// Cut or pad to `width`, never leaving half of a doubled apostrophe at the
// end: the pairs are counted from the start.
QString fitDoubled(const QString& doubled, int width)
{
    // Text that fits is only padded. Longer text is walked in steps of one character or one
    // apostrophe pair: with width 4, abc'' keeps abc, because the pair would make 5, and one blank
    // fills the gap.
    if (doubled.size() <= width)
        return doubled.leftJustified(width, QLatin1Char(' '));
    qsizetype i = 0;
    qsizetype kept = 0;
    while (i < doubled.size()) {
        const bool pair = doubled.at(i) == QLatin1Char('\'') && i + 1 < doubled.size()
            && doubled.at(i + 1) == QLatin1Char('\'');
        const qsizetype step = pair ? 2 : 1;
        if (kept + step > width)
            break;
        kept += step;
        i += step;
    }
    return doubled.left(kept).leftJustified(width, QLatin1Char(' '));
}

// Goes up one level only: the parent format when there is one, else the model itself, and null for
// null.
xfFormatModel* rootOf(xfFormatModel* model)
{
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    return parent ? parent : model;
}

} // namespace

// Removes one prefix and compares case-sensitively: QVHEAD1 becomes HEAD1, and QVQVA becomes QVA.
QString xfStripQvPrefix(const QString& name)
{
    return name.startsWith(QLatin1String("QV")) ? name.mid(2) : name;
}

QString xfSqlName(const QString& name, int width)
{
    // Cutting and padding come before the doubling, so the width counts the characters of the
    // value and not those of the literal. Callers rely on this when they join two names into one
    // key of fixed columns.
    return doubleQuotes(name.left(width).leftJustified(width, QLatin1Char(' ')));
}

QString xfBuildSqlRunnerCommand(const QString& program, const QString& statement)
{
    // Both values go in through one arg call, so a percent sign followed by a digit inside the
    // statement is not taken for a placeholder.
    return QStringLiteral("CALL PGM(%1) PARM('%2')").arg(program, fitDoubled(doubleQuotes(statement), kStatementLength));
}

QString xfSqlRunnerProgram()
{
    const QString name = xfGetProfileString(xfGetEnvironment()->GetSettingsSection(), QStringLiteral("SqlRunnerProgram"),
                                            QStringLiteral("QVRUNSQLR"))
                             .trimmed()
                             .toUpper();
    // Only a program name (optionally qualified by a library) goes into the
    // command.
    const QStringList parts = name.split(QLatin1Char('/'));
    // One or two parts pass, each a valid name: MYLIB/RUNSQL is accepted, while A/B/C falls back
    // to the default program.
    for (const QString& part : parts)
        if (!xfIsValidIbmiName(part) || parts.size() > 2)
            return QStringLiteral("QVRUNSQLR");
    return name;
}

bool xfAttributeManager::bound() const
{
    // The library is checked at each operation because m_library is a public field and goes into
    // the SQL text without quotes; the other names go in as quoted literals.
    return m_session && m_model && xfIsValidIbmiName(m_library);
}

void xfAttributeManager::SetModel(xfFormatModel* model)
{
    m_model = model;
    if (!model) {
        m_library.clear();
        m_displayFile.clear();
        m_format.clear();
        return;
    }
    // Library and display file come from the root, but the format name comes from the model
    // itself, its second name first. These are copies: a later change in the model shows only
    // after another SetModel.
    const xfFormatModel* root = rootOf(model);
    m_library = root->m_header[xfFormatModel::DisplayFileLibrary];
    m_displayFile = root->m_header[xfFormatModel::DisplayFileName];
    m_format = xfStripQvPrefix(model->m_SecondName.isEmpty() ? model->m_Name : model->m_SecondName);
}

xfRequestPairs xfAttributeManager::RuleFields(const QString& action, int identifier, const QString* rule,
                                              const QString& sequence) const
{
    // The owner keys are sent only for the two company actions, ahead of the common fields.
    const bool owners = action == QLatin1String("QVWRTCATR") || action == QLatin1String("QVDELCATR");
    xfRequestPairs fields{{QStringLiteral("ACTION"), action}};
    if (owners)
        fields << xfRequestPairs{{QStringLiteral("XFCOMP"), m_company},
                                 {QStringLiteral("XFLANG"), m_language},
                                 {QStringLiteral("XFUSER"), m_user},
                                 {QStringLiteral("XFGRP"), m_group},
                                 {QStringLiteral("DSPFLIB"), m_library}};
    fields << xfRequestPairs{{QStringLiteral("DSPFLIB"), m_library},
                             {QStringLiteral("XDSPFN"), m_displayFile},
                             {QStringLiteral("XFFMTN"), m_format},
                             {QStringLiteral("XFFLDN"), m_field},
                             {QStringLiteral("XFATYP"), QString::number(identifier)},
                             {QStringLiteral("XFSEQA"), sequence}};
    // A null pointer leaves XFRULE out, as the deletes need; an empty rule is still sent as an
    // empty value.
    if (rule)
        fields.append({QStringLiteral("XFRULE"), *rule});
    return fields;
}

QByteArray xfAttributeManager::BuildRuleDocument(const QString& action, int identifier, const QString* rule,
                                                 const QString& sequence) const
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    // Needs no session and does not check bound(). The buffer is cut to the length the builder
    // reports, and a failed build gives an empty array.
    if (request.BuildHeadRequest(buffer, length, RuleFields(action, identifier, rule, sequence)) <= 0)
        return {};
    return buffer.left(length);
}

int xfAttributeManager::postRule(const QString& action, int identifier, const QString* rule, const QString& sequence)
{
    if (!bound())
        return 0;
    // Two things must succeed: the post itself, and then the action decoded from the body. Both
    // failures give 0, so the caller cannot tell them apart.
    if (m_session->PostHeadRequest(RuleFields(action, identifier, rule, sequence)) <= 0)
        return 0;
    const QByteArray answer = m_session->GetBody();
    xfQuovane400Response response;
    return response.DecodeHostResponseBuffer(answer.constData(), answer.size()) == xfActionProceed ? 1 : 0;
}

int xfAttributeManager::WriteAttribute(int identifier, const QString& rule, const QString& sequence)
{
    return postRule(QStringLiteral("QVWRTATR"), identifier, &rule, sequence);
}

int xfAttributeManager::DeleteAttribute(int identifier, const QString& sequence)
{
    return postRule(QStringLiteral("QVDELATR"), identifier, nullptr, sequence);
}

int xfAttributeManager::WriteCompanyAttribute(int identifier, const QString& rule, const QString& sequence)
{
    return postRule(QStringLiteral("QVWRTCATR"), identifier, &rule, sequence);
}

int xfAttributeManager::DeleteCompanyAttribute(int identifier, const QString& sequence)
{
    return postRule(QStringLiteral("QVDELCATR"), identifier, nullptr, sequence);
}

QStringList xfAttributeManager::answerFormats() const
{
    const xfFormatModel* root = rootOf(m_model);
    return root ? root->m_answerFormats : QStringList();
}

int xfAttributeManager::SetFormatPosition(int row)
{
    if (!bound())
        return 0;
    // For a window the parent key is the owner format's name, or the model's own when its owner is
    // not a format model; otherwise it is the display file.
    const xfFormatModel* owner = dynamic_cast<const xfFormatModel*>(m_model->GetOwnerModel());
    const xfFormatModel* windowFormat = owner ? owner : m_model;
    const QString parent = m_model->m_isWindow ? xfStripQvPrefix(windowFormat->m_Name) : m_displayFile;
    const QString statement = QStringLiteral("UPDATE %1/QVFDB SET XFIMPD = 'N', XFPOSY = %2 "
                                             "WHERE XFCHIN = '%3%4' AND XFFATN = '%5'")
                                  .arg(m_library)
                                  .arg(row)
                                  .arg(xfSqlName(m_displayFile), xfSqlName(m_format), xfSqlName(parent));
    return runSql(statement);
}

int xfAttributeManager::ClearFieldCustomization()
{
    if (!bound())
        return 0;
    int result = 1;
    for (const QString& name : answerFormats()) {
        const QString statement = QStringLiteral("UPDATE %1/QVFDB SET XFIMPD = ' ', XFPOSY = XDPOSY "
                                                 "WHERE XFCHIN = '%2%3' AND XFFATN = '%4'")
                                      .arg(m_library, xfSqlName(m_displayFile), xfSqlName(xfStripQvPrefix(name)),
                                           xfSqlName(m_displayFile));
        // runSql stands on the left of && so that it runs for each format even after one has
        // failed; swapped, the first failure would skip the rest. Without answer formats the
        // result stays 1.
        result = runSql(statement) && result;
    }
    return result;
}

int xfAttributeManager::deleteRules(int identifier)
{
    if (!bound())
        return 0;
    int result = 1;
    for (const QString& name : answerFormats()) {
        // The file and format names form one key of two ten-column halves: ORDERS and QVHEAD1 give
        // ORDERS, four blanks, HEAD1, five blanks. Only rows marked 'N' in XFIMPD are deleted.
        const QString statement = QStringLiteral("DELETE FROM %1/QVATR WHERE XFFATN = '%2%3' AND XFATYP = %4 "
                                                 "AND XFIMPD = 'N'")
                                      .arg(m_library, xfSqlName(m_displayFile), xfSqlName(xfStripQvPrefix(name)))
                                      .arg(identifier);
        result = runSql(statement) && result;
    }
    return result;
}
