// Filter conditions typed in a subfile's filter row, as the query document
// sends them to the host: split at AND/OR, each rewritten into the host's
// grammar, written as FLDCOND/TEST elements. Any text goes through without
// fault; a text without apostrophes never yields an unbalanced literal; the
// written document reads back as XML.
#include "FuzzSupport.h"

#include "foundation/ZXMLWriter.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldRule.h"
#include "model/xfFiltersGridField.h"
#include "model/xfSflSettingsManager.h"

#include <QString>

using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QChar type = QLatin1Char("ANSPZLT"[data[0] % 7]);
    const bool advanced = data[0] & 0x80;
    const QString typed = QString::fromUtf8(qv::fuzz::bytes(data + 1, size - 1));

    xfFiltersGridField field(QStringLiteral("CUSNAM"), type);
    field.m_advanced = advanced ? 1 : 0;
    field.SetValue(typed, false);
    xfSflSettingsManager manager;

    QString normal = QStringLiteral("stale");
    manager.NormalizeCondition(typed, normal, &field);
    if (!typed.contains(QLatin1Char('\'')))
        check(normal.count(QLatin1Char('\'')) % 2 == 0, "literals stay balanced",
              typed + QStringLiteral(" -> ") + normal);
    (void)xfIsQuantifiedCondition(normal);

    xfFieldRuleList rules;
    const int count = manager.SplitConditions(&field, rules);
    check(count == int(rules.size()), "one rule per split condition");
    for (const auto& rule : rules)
        if (!typed.contains(QLatin1Char('\'')))
            check(rule->m_condition.count(QLatin1Char('\'')) % 2 == 0, "split literals stay balanced",
                  typed + QStringLiteral(" -> ") + rule->m_condition);

    const QString path = qv::fuzz::scratchFolder(QStringLiteral("filter")) + QStringLiteral("/query.xml");
    ZXMLWriter writer;
    if (writer.Open(path, "UTF-8")) {
        writer.WriteStartElement(QStringLiteral("QVDOC"));
        manager.WriteFieldConditions(writer, &field);
        writer.WriteEndElement(QStringLiteral("QVDOC"));
        check(writer.Close() == 0, "the query document is written");
        xmlDocPtr doc = xfXmlParseFile(path);
        check(doc != nullptr, "the query document is well-formed", typed);
        xmlFreeDoc(doc);
    }
    return 0;
}
